// The extra-options field's contextual menu: ready-made ffmpeg options, a
// video bitrate that fits the video sites' upload budget, and a reset.

#include "panels/presetmenu.h"

#include "app/window1.h"
#include "core/bitrate.h"
#include "core/helpers.h"
#include "framework/seams.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace Panels {

namespace {

// A whole filter chain goes to ffmpeg as one argument.
QString filter(const char *chain) {
    return QStringLiteral("-vf ") + Module1::Quote(QString::fromUtf8(chain));
}

// The bitrate option "Libre" writes; its value is selected for the user to
// type over.
const QString kFreeBitrate = QStringLiteral("1000");

} // namespace

QList<MenuEntry> OtherParamMenu() {
    auto item = [](const char *submenu, const char *caption, const QString &tag) {
        return MenuEntry{QString::fromUtf8(submenu), QString::fromUtf8(caption), tag};
    };
    auto text = [](const char *t) { return QString::fromUtf8(t); };
    auto separator = [](const char *submenu) { return MenuEntry{QString::fromUtf8(submenu), QString(), QString()}; };
    return {
        item("Dimension PAL", "704 4/3", text("-s 704x512")),
        item("Dimension PAL", "720 4/3", text("-s 720x528")),
        item("Dimension PAL", "704 16/9", text("-s 720x384")),
        item("Dimension PAL", "720 16/9", text("-s 720x404")),
        item("Dimension", "QCIF", text("-s 176x144")),
        item("Dimension", "CIF", text("-s 352x288")),
        item("Dimension", "QVGA", text("-s 320x240")),
        item("Dimension", "VGA", text("-s 640x480")),
        item("Dimension", "SD 480", filter("scale=-1:480")),
        item("Dimension", "SD 576", filter("scale=-1:576")),
        separator("Dimension"),
        item("Dimension", "HD 720", text("-s 1280x720")),
        item("Dimension", "HD 720p", filter("yadif=0:-1:0,scale=-1:720")),
        separator("Dimension"),
        item("Dimension", "HDV 1080", text("-s 1440x1080")),
        item("Dimension", "HD 1080", text("-s 1920x1080")),
        item("Dimension", "HD 1080p", filter("yadif=0:-1:0,scale=-1:1080")),
        item("Calculer débit vidéo", "Vimeo", text("Vimeo")),
        item("Calculer débit vidéo", "Youtube", text("Youtube")),
        item("Calculer débit vidéo", "Libre", text("Libre")),
        item("Video", "Débit vidéo en kbps", text("-b:v 1000k")),
        separator("Video"),
        item("Video", "Standard PAL", text("-r 25")),
        item("Video", "Standard NTSC", text("-r 30000/1001")),
        separator("Video"),
        item("Video", "Aspect Ratio 4/3", text("-aspect 4:3")),
        item("Video", "Aspect Ratio 16/9", text("-aspect 16:9")),
        item("Video/Désentrelacement", "Simple", text("-deinterlace")),
        item("Video/Désentrelacement", "Auto", filter("yadif=0:-1")),
        // yadif's parity: 0 is top field first, 1 bottom field first.
        item("Video/Désentrelacement", "TFF", filter("yadif=0:0")),
        item("Video/Désentrelacement", "BFF", filter("yadif=0:1")),
        separator("Video"),
        item("Video", "Désactive encodage vidéo", text("-vn")),
        item("Video", "Copie vidéo sans encodage", text("-c:v copy")),
        item("Audio", "Débit audio en kbps", text("-b:a 128k")),
        item("Audio", "Stéréo", text("-ac 2")),
        item("Audio", "Mono", text("-ac 1")),
        item("Audio", "Fréquence 44.1 KHz", text("-ar 44100")),
        item("Audio", "Fréquence 48.0 KHz", text("-ar 48000")),
        separator("Audio"),
        item("Audio", "Désactive encodage audio", text("-an")),
        item("Audio", "Copie audio sans encodage", text("-c:a copy")),
        item("Sous-Titre", "Désactiver", text("-sn")),
        item("Traitement", "Ré-écrire PTS", text("-fflags genpts")),
        item("Traitement", "Utiliser qualité de la source", text("-sameq")),
        separator("Traitement"),
        item("Traitement", "Synchroniser video", text("-vsync 0")),
        item("Traitement", "Synchroniser audio n images", text("-async 24")),
        item("", "Effacer paramètres", text("REINIT")),
    };
}

} // namespace Panels

using namespace Panels;

bool Window1::otherparam_ConstructContextualMenu(QMenu *base, int, int) {
    BuildMenu(base, OtherParamMenu());
    return false;
}

bool Window1::otherparam_ContextualMenuAction(QAction *hitItem) {
    const QString tag = MenuTag(hitItem).toUpper();
    if (tag == QLatin1String("REINIT")) {
        otherparam->clear();
        otherparam->setCursorPosition(0);
        return false;
    }
    QString option;
    if (tag == QLatin1String("VIMEO") || tag == QLatin1String("YOUTUBE")) {
        const int bitrate = Module1::Calculate_bitrate(tag == QLatin1String("VIMEO") ? 500 : 100);
        // Without ticked rows of known duration there is nothing to propose,
        // and a "-b 0k" would make the conversion fail.
        if (bitrate <= 0) {
            Framework::MsgBox(QStringLiteral("Aucun débit à proposer : cochez des fichiers dont la durée est connue."),
                              this);
            return false;
        }
        option = QStringLiteral("-b ") + QString::number(bitrate) + QLatin1Char('k');
    } else if (tag == QLatin1String("LIBRE")) {
        option = QStringLiteral("-b:v ") + kFreeBitrate + QLatin1Char('k');
    } else {
        option = MenuTag(hitItem);
    }
    // Options stay apart from what the field already holds.
    if (!otherparam->text().isEmpty())
        InsertInField(otherparam, QStringLiteral(" "));
    InsertInField(otherparam, option);
    if (tag == QLatin1String("LIBRE"))
        otherparam->setSelection(otherparam->cursorPosition() - 1 - kFreeBitrate.size(), kFreeBitrate.size());
    return false;
}
