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
    auto separator = [](const char *submenu) { return MenuEntry{QString::fromUtf8(submenu), QString(), QString()}; };
    return {
        Item("Dimension PAL", "704 4/3", "-s 704x512"),
        Item("Dimension PAL", "720 4/3", "-s 720x528"),
        Item("Dimension PAL", "704 16/9", "-s 720x384"),
        Item("Dimension PAL", "720 16/9", "-s 720x404"),
        Item("Dimension", "QCIF", "-s 176x144"),
        Item("Dimension", "CIF", "-s 352x288"),
        Item("Dimension", "QVGA", "-s 320x240"),
        Item("Dimension", "VGA", "-s 640x480"),
        Item("Dimension", "SD 480", filter("scale=-1:480")),
        Item("Dimension", "SD 576", filter("scale=-1:576")),
        separator("Dimension"),
        Item("Dimension", "HD 720", "-s 1280x720"),
        Item("Dimension", "HD 720p", filter("yadif=0:-1:0,scale=-1:720")),
        separator("Dimension"),
        Item("Dimension", "HDV 1080", "-s 1440x1080"),
        Item("Dimension", "HD 1080", "-s 1920x1080"),
        Item("Dimension", "HD 1080p", filter("yadif=0:-1:0,scale=-1:1080")),
        Item("Calculer débit vidéo", "Vimeo", "Vimeo"),
        Item("Calculer débit vidéo", "Youtube", "Youtube"),
        Item("Calculer débit vidéo", "Libre", "Libre"),
        Item("Video", "Débit vidéo en kbps", "-b:v 1000k"),
        separator("Video"),
        Item("Video", "Standard PAL", "-r 25"),
        Item("Video", "Standard NTSC", "-r 30000/1001"),
        separator("Video"),
        Item("Video", "Aspect Ratio 4/3", "-aspect 4:3"),
        Item("Video", "Aspect Ratio 16/9", "-aspect 16:9"),
        Item("Video/Désentrelacement", "Simple", "-deinterlace"),
        Item("Video/Désentrelacement", "Auto", filter("yadif=0:-1")),
        // yadif's parity: 0 is top field first, 1 bottom field first.
        Item("Video/Désentrelacement", "TFF", filter("yadif=0:0")),
        Item("Video/Désentrelacement", "BFF", filter("yadif=0:1")),
        separator("Video"),
        Item("Video", "Désactive encodage vidéo", "-vn"),
        Item("Video", "Copie vidéo sans encodage", "-c:v copy"),
        Item("Audio", "Débit audio en kbps", "-b:a 128k"),
        Item("Audio", "Stéréo", "-ac 2"),
        Item("Audio", "Mono", "-ac 1"),
        Item("Audio", "Fréquence 44.1 KHz", "-ar 44100"),
        Item("Audio", "Fréquence 48.0 KHz", "-ar 48000"),
        separator("Audio"),
        Item("Audio", "Désactive encodage audio", "-an"),
        Item("Audio", "Copie audio sans encodage", "-c:a copy"),
        Item("Sous-Titre", "Désactiver", "-sn"),
        Item("Traitement", "Ré-écrire PTS", "-fflags genpts"),
        Item("Traitement", "Utiliser qualité de la source", "-sameq"),
        separator("Traitement"),
        Item("Traitement", "Synchroniser video", "-vsync 0"),
        Item("Traitement", "Synchroniser audio n images", "-async 24"),
        Item("", "Effacer paramètres", "REINIT"),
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
