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
    // Some chains hold several filters parted by commas; quoting keeps the chain together behind
    // its -vf.
    return QStringLiteral("-vf ") + Module1::Quote(QString::fromUtf8(chain));
}

// The bitrate option "Libre" writes; its value is selected for the user to
// type over.
const QString kFreeBitrate = QStringLiteral("1000");

} // namespace

// Each entry pairs a label with a tag. A tag is either the ffmpeg text to insert as it stands, or
// one of the words Vimeo, Youtube, Libre and REINIT, which otherparam_ContextualMenuAction treats
// apart; a new word without a branch there would land in the field literally. In the chains,
// scale=-1:480 lets ffmpeg work out the width that keeps the aspect, so 1280x960 becomes 640x480.
// yadif stands before scale because resizing an interlaced picture first would mix the lines of
// its two fields.
QList<MenuEntry> OtherParamMenu() {
    return Submenu("Dimension PAL", {{"704 4/3", "-s 704x512"},
                                     {"720 4/3", "-s 720x528"},
                                     {"704 16/9", "-s 720x384"},
                                     {"720 16/9", "-s 720x404"}}) +
           Submenu("Dimension", {{"QCIF", "-s 176x144"},
                                 {"CIF", "-s 352x288"},
                                 {"QVGA", "-s 320x240"},
                                 {"VGA", "-s 640x480"},
                                 {"SD 480", filter("scale=-1:480")},
                                 {"SD 576", filter("scale=-1:576")},
                                 {},
                                 {"HD 720", "-s 1280x720"},
                                 {"HD 720p", filter("yadif=0:-1:0,scale=-1:720")},
                                 {},
                                 {"HDV 1080", "-s 1440x1080"},
                                 {"HD 1080", "-s 1920x1080"},
                                 {"HD 1080p", filter("yadif=0:-1:0,scale=-1:1080")}}) +
           Submenu("Calculer débit vidéo", {{"Vimeo", "Vimeo"}, {"Youtube", "Youtube"}, {"Libre", "Libre"}}) +
           Submenu("Video", {{"Débit vidéo en kbps", "-b:v 1000k"},
                             {},
                             {"Standard PAL", "-r 25"},
                             {"Standard NTSC", "-r 30000/1001"},
                             {},
                             {"Aspect Ratio 4/3", "-aspect 4:3"},
                             {"Aspect Ratio 16/9", "-aspect 16:9"}}) +
           // yadif's parity: 0 is top field first, 1 bottom field first.
           Submenu("Video/Désentrelacement", {{"Simple", "-deinterlace"},
                                              {"Auto", filter("yadif=0:-1")},
                                              {"TFF", filter("yadif=0:0")},
                                              {"BFF", filter("yadif=0:1")}}) +
           Submenu("Video", {{}, {"Désactive encodage vidéo", "-vn"}, {"Copie vidéo sans encodage", "-c:v copy"}}) +
           Submenu("Audio", {{"Débit audio en kbps", "-b:a 128k"},
                             {"Stéréo", "-ac 2"},
                             {"Mono", "-ac 1"},
                             {"Fréquence 44.1 KHz", "-ar 44100"},
                             {"Fréquence 48.0 KHz", "-ar 48000"},
                             {},
                             {"Désactive encodage audio", "-an"},
                             {"Copie audio sans encodage", "-c:a copy"}}) +
           Submenu("Sous-Titre", {{"Désactiver", "-sn"}}) +
           Submenu("Traitement", {{"Ré-écrire PTS", "-fflags genpts"},
                                  {"Utiliser qualité de la source", "-sameq"},
                                  {},
                                  {"Synchroniser video", "-vsync 0"},
                                  {"Synchroniser audio n images", "-async 24"}}) +
           Submenu("", {{"Effacer paramètres", "REINIT"}});
}

} // namespace Panels

using namespace Panels;

bool Window1::otherparam_ConstructContextualMenu(QMenu *base, int, int) {
    BuildMenu(base, OtherParamMenu());
    return false;
}

// Works in two stages: the option text is settled first, and the field is touched only afterwards.
// The early return for a missing bitrate therefore leaves the field exactly as it was, without a
// stray space.
bool Window1::otherparam_ContextualMenuAction(QAction *hitItem) {
    // The upper-case form is only for comparing. What gets inserted comes from the tag as written,
    // since ffmpeg's options are case-sensitive.
    const QString tag = MenuTag(hitItem).toUpper();
    if (tag == QLatin1String("REINIT")) {
        // Returns at once, so neither a space nor the word REINIT is added to the emptied field.
        ResetField(otherparam, QString());
        return false;
    }
    QString option;
    if (tag == QLatin1String("VIMEO") || tag == QLatin1String("YOUTUBE")) {
        // The two sites differ only in the budget handed over, 500 for Vimeo and 100 for Youtube.
        // The result is taken as a number of kilobits: 850 becomes "-b 850k".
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
        // Built from kFreeBitrate rather than written out, so that the selection made at the end
        // matches the digits inserted here whatever their length.
        option = QStringLiteral("-b:v ") + kFreeBitrate + QLatin1Char('k');
    } else {
        // Every other tag is already a complete option, such as "-ac 2" or a quoted filter chain.
        option = MenuTag(hitItem);
    }
    // Options stay apart from what the field already holds.
    if (!otherparam->text().isEmpty())
        InsertInField(otherparam, QStringLiteral(" "));
    // Goes in after the separating space, through the same helper, so that an option added to a
    // field holding "-r 25" does not run into it.
    InsertInField(otherparam, option);
    // Counts back from the cursor, which must still stand right after the inserted text: one place
    // for the "k", then the digits. In an empty field "-b:v 1000k" leaves the cursor at 10, so the
    // selection starts at 10 - 1 - 4 = 5 and covers "1000".
    if (tag == QLatin1String("LIBRE"))
        otherparam->setSelection(otherparam->cursorPosition() - 1 - kFreeBitrate.size(), kFreeBitrate.size());
    return false;
}
