// The join's title: the template field's menu of placeholders, the colour
// swatch and the sliders' help tags.

#include "panels/presetmenu.h"

#include "app/custombutton.h"
#include "app/window1.h"
#include "framework/seams.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>

namespace Panels {

QList<MenuEntry> TitleMenu() {
    auto item = [](const char *submenu, const char *caption, const char *tag) {
        return MenuEntry{QString::fromUtf8(submenu), QString::fromUtf8(caption), QString::fromUtf8(tag)};
    };
    return {
        item("Horodatage", "Année", "%A"),
        item("Horodatage", "Mois", "%M"),
        item("Horodatage", "Jour", "%J"),
        item("Horodatage", "Heure", "%H"),
        item("Horodatage", "Minute", "%N"),
        item("General", "Nom", "%S"),
        item("General", "Nom sans extension", "%B"),
        item("General", "Nom complet", "{General;%CompleteName%}"),
        item("General", "Format", "{General;%Format%}"),
        item("General", "Taille du fichier", "{General;%FileSize/String%}"),
        item("General", "Durée", "{General;%Duration/String%}"),
        item("Video", "Format", "{Video;%Format%}"),
        item("Video", "Profile", "{Video;%Format_Profile%}"),
        item("Video", "CodecID", "{Video;%CodecID%}"),
        item("Video", "Bitrate Mode", "{Video;%BitRate_Mode%}"),
        item("Video", "Largeur", "{Video;%Width%}"),
        item("Video", "Hauteur", "{Video;%Height%}"),
        item("Video", "Bitrate", "{Video;%BitRate/String%}"),
        item("Video", "PAR", "{Video;%PixelAspectRatio%}"),
        item("Video", "DAR", "{Video;%DisplayAspectRatio%}"),
        item("Video", "Standard", "{Video;%Standard%}"),
        item("Video", "Nombre d'images", "{Video;%FrameCount%}"),
        item("Audio", "Format", "{Audio;%Format%}"),
        item("Audio", "Profile", "{Audio;%Format_Profile%}"),
        item("Audio", "CodecID", "{Audio;%CodecID%}"),
        item("Audio", "Bitrate Mode", "{Audio;%BitRate_Mode%}"),
        item("Audio", "Bitrate", "{Audio;%BitRate/String%}"),
        item("Audio", "Fréquence", "{Audio;%SamplingRate%}"),
        item("", "Ré-initialiser", "REINIT"),
    };
}

} // namespace Panels

using namespace Panels;

bool Window1::Quicktitle_ConstructContextualMenu(QMenu *base, int, int) {
    BuildMenu(base, TitleMenu());
    return false;
}

bool Window1::Quicktitle_ContextualMenuAction(QAction *hitItem) {
    const QString tag = MenuTag(hitItem);
    if (tag == QLatin1String("REINIT")) {
        Quicktitle->clear();
        Quicktitle->setCursorPosition(0);
    } else {
        InsertInField(Quicktitle, tag);
    }
    return false;
}

bool Window1::CustomButton1_MouseDown(int, int) {
    QColor chosen = CustomButton1->buttoncolor;
    if (Framework::SelectColor(chosen, QStringLiteral("Choisir une couleur de police"), this)) {
        CustomButton1->buttoncolor = chosen;
        CustomButton1->update();
    }
    return false;
}

void Window1::Title_size_ValueChanged() { Title_size->setToolTip(QString::number(Title_size->value())); }
void Window1::Title_PosHz_ValueChanged() { Title_PosHz->setToolTip(QString::number(Title_PosHz->value())); }
void Window1::Title_PosVl_ValueChanged() { Title_PosVl->setToolTip(QString::number(Title_PosVl->value())); }
