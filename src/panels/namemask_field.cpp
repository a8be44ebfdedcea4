// The file-name mask field: its clean-up when the user leaves it, its menu of
// placeholders, and "Appliquer", which renames the ticked rows' outputs.

#include "panels/namemask.h"
#include "panels/presetmenu.h"

#include "app/window1.h"
#include "framework/text.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace Panels {

QString CleanNameMask(const QString &mask) {
    // Every output needs the source's name, or all would get the same one.
    QString cleaned = Framework::Text::InStr(mask, QStringLiteral("%S")) > 0 ? mask : QStringLiteral("%S");
    // Characters that have no place in a file name.
    for (const QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('"')})
        cleaned.remove(c, Qt::CaseSensitive);
    return cleaned;
}

QList<MenuEntry> NameMaskMenu() {
    auto item = [](const char *submenu, const char *caption, const char *tag) {
        return MenuEntry{QString::fromUtf8(submenu), QString::fromUtf8(caption), QString::fromUtf8(tag)};
    };
    return {
        item("Horodatage", "Année", "%A"),
        item("Horodatage", "Semestre", "%Q"),
        item("Horodatage", "Trimestre", "%T"),
        item("Horodatage", "Semaine", "%W"),
        item("Horodatage", "Mois", "%M"),
        item("Horodatage", "Jour", "%J"),
        item("Horodatage", "Nom du jour", "%K"),
        item("Horodatage", "Heure", "%H"),
        item("Horodatage", "Minute", "%N"),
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

void Window1::Change_name_LostFocus() {
    const QString cleaned = CleanNameMask(Change_name->text());
    if (cleaned != Change_name->text())
        Change_name->setText(cleaned);
}

bool Window1::Change_name_ConstructContextualMenu(QMenu *base, int, int) {
    BuildMenu(base, NameMaskMenu());
    return false;
}

bool Window1::Change_name_ContextualMenuAction(QAction *hitItem) {
    const QString tag = MenuTag(hitItem);
    if (tag == QLatin1String("REINIT")) {
        Change_name->setText(QStringLiteral("%S"));
        Change_name->setCursorPosition(Change_name->text().size());
    } else {
        InsertInField(Change_name, tag);
    }
    return false;
}
