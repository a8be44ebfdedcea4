// The contextual menus of the extra-options, file-name-mask and title
// fields: every entry, what it inserts, and where.

#include "panelfixture.h"

#include "support/clips.h"
#include "support/dialogs.h"

#include "framework/quoting.h"

#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::pair<QString, QString>>; // menu path, inserted text

// The extra-options menu, in menu order. Filter chains are quoted as one word.
const Entries kOtherParam = {
    {"Dimension PAL/704 4/3", "-s 704x512"},
    {"Dimension PAL/720 4/3", "-s 720x528"},
    {"Dimension PAL/704 16/9", "-s 720x384"},
    {"Dimension PAL/720 16/9", "-s 720x404"},
    {"Dimension/QCIF", "-s 176x144"},
    {"Dimension/CIF", "-s 352x288"},
    {"Dimension/QVGA", "-s 320x240"},
    {"Dimension/VGA", "-s 640x480"},
    {"Dimension/SD 480", "-vf \"scale=-1:480\""},
    {"Dimension/SD 576", "-vf \"scale=-1:576\""},
    {"Dimension/HD 720", "-s 1280x720"},
    {"Dimension/HD 720p", "-vf \"yadif=0:-1:0,scale=-1:720\""},
    {"Dimension/HDV 1080", "-s 1440x1080"},
    {"Dimension/HD 1080", "-s 1920x1080"},
    {"Dimension/HD 1080p", "-vf \"yadif=0:-1:0,scale=-1:1080\""},
    {"Calculer débit vidéo/Vimeo", ""},   // nothing to propose without ticked rows
    {"Calculer débit vidéo/Youtube", ""},
    {"Calculer débit vidéo/Libre", "-b:v 1000k"},
    {"Video/Débit vidéo en kbps", "-b:v 1000k"},
    {"Video/Standard PAL", "-r 25"},
    {"Video/Standard NTSC", "-r 30000/1001"},
    {"Video/Aspect Ratio 4/3", "-aspect 4:3"},
    {"Video/Aspect Ratio 16/9", "-aspect 16:9"},
    {"Video/Désentrelacement/Simple", "-deinterlace"},
    {"Video/Désentrelacement/Auto", "-vf \"yadif=0:-1\""},
    {"Video/Désentrelacement/TFF", "-vf \"yadif=0:0\""}, // parity 0: top field first
    {"Video/Désentrelacement/BFF", "-vf \"yadif=0:1\""},
    {"Video/Désactive encodage vidéo", "-vn"},
    {"Video/Copie vidéo sans encodage", "-c:v copy"},
    {"Audio/Débit audio en kbps", "-b:a 128k"},
    {"Audio/Stéréo", "-ac 2"},
    {"Audio/Mono", "-ac 1"},
    {"Audio/Fréquence 44.1 KHz", "-ar 44100"},
    {"Audio/Fréquence 48.0 KHz", "-ar 48000"},
    {"Audio/Désactive encodage audio", "-an"},
    {"Audio/Copie audio sans encodage", "-c:a copy"},
    {"Sous-Titre/Désactiver", "-sn"},
    {"Traitement/Ré-écrire PTS", "-fflags genpts"},
    {"Traitement/Utiliser qualité de la source", "-sameq"},
    {"Traitement/Synchroniser video", "-vsync 0"},
    {"Traitement/Synchroniser audio n images", "-async 24"},
    {"Effacer paramètres", ""},
};

// The placeholders the mask and title menus share, after their time codes.
const Entries kMediaFields = {
    {"General/Format", "{General;%Format%}"},
    {"General/Taille du fichier", "{General;%FileSize/String%}"},
    {"General/Durée", "{General;%Duration/String%}"},
    {"Video/Format", "{Video;%Format%}"},
    {"Video/Profile", "{Video;%Format_Profile%}"},
    {"Video/CodecID", "{Video;%CodecID%}"},
    {"Video/Bitrate Mode", "{Video;%BitRate_Mode%}"},
    {"Video/Largeur", "{Video;%Width%}"},
    {"Video/Hauteur", "{Video;%Height%}"},
    {"Video/Bitrate", "{Video;%BitRate/String%}"},
    {"Video/PAR", "{Video;%PixelAspectRatio%}"},
    {"Video/DAR", "{Video;%DisplayAspectRatio%}"},
    {"Video/Standard", "{Video;%Standard%}"},
    {"Video/Nombre d'images", "{Video;%FrameCount%}"},
    {"Audio/Format", "{Audio;%Format%}"},
    {"Audio/Profile", "{Audio;%Format_Profile%}"},
    {"Audio/CodecID", "{Audio;%CodecID%}"},
    {"Audio/Bitrate Mode", "{Audio;%BitRate_Mode%}"},
    {"Audio/Bitrate", "{Audio;%BitRate/String%}"},
    {"Audio/Fréquence", "{Audio;%SamplingRate%}"},
};

// The order counts as much as the texts, because expectEntries compares the whole list of paths
// with the menu: time codes first, then the shared placeholders, then the reset.
Entries nameMaskEntries() {
    Entries e = {{"Horodatage/Année", "%A"},   {"Horodatage/Semestre", "%Q"}, {"Horodatage/Trimestre", "%T"},
                 {"Horodatage/Semaine", "%W"}, {"Horodatage/Mois", "%M"},     {"Horodatage/Jour", "%J"},
                 {"Horodatage/Nom du jour", "%K"}, {"Horodatage/Heure", "%H"}, {"Horodatage/Minute", "%N"}};
    e.insert(e.end(), kMediaFields.begin(), kMediaFields.end());
    // Resetting the mask writes "%S" rather than emptying the field, unlike the reset of the
    // title.
    e.push_back({"Ré-initialiser", "%S"});
    return e;
}

// Has fewer time codes than the mask (no half-year, quarter, week or day name) and three name
// entries of its own. These stand just before the shared list, whose first entries are also under
// General, so the submenu reads as one run.
Entries titleEntries() {
    Entries e = {{"Horodatage/Année", "%A"},  {"Horodatage/Mois", "%M"},  {"Horodatage/Jour", "%J"},
                 {"Horodatage/Heure", "%H"},  {"Horodatage/Minute", "%N"}, {"General/Nom", "%S"},
                 {"General/Nom sans extension", "%B"}, {"General/Nom complet", "{General;%CompleteName%}"}};
    e.insert(e.end(), kMediaFields.begin(), kMediaFields.end());
    e.push_back({"Ré-initialiser", ""});
    return e;
}

// The three fields differ only in which Window1 methods build their menu and handle a choice. The
// helpers take those methods as member pointers and call them directly, so no menu is ever shown
// and no mouse event is needed.
class MenusTest : public PanelTest {
protected:
    using Build = bool (Window1::*)(QMenu *, int, int);
    using Act = bool (Window1::*)(QAction *);

    // Chooses the entry at a path of the field's menu, built as when the user
    // asks for it.
    void pick(Build build, Act act, const QString &path) {
        // The menu lives only for this call and its actions are looked up in it, so the chosen
        // action must be handed to the handler before the function returns.
        QMenu menu;
        EXPECT_FALSE(std::invoke(build, w, &menu, 0, 0));
        // entries() gives each action with its path, submenu names joined by slashes, as in
        // "Video/Désentrelacement/Auto".
        for (auto &[at, item] : entries(&menu))
            if (at == path) {
                EXPECT_FALSE(std::invoke(act, w, item));
                return;
            }
        // Reached only when no path matched. Without it a misspelt path would leave the field
        // untouched, and a case that expects an unchanged or empty field would pass for nothing.
        ADD_FAILURE() << "no entry " << path.toStdString();
    }

    // Each entry chosen in an empty field leaves its text there alone, and the
    // menu holds exactly the entries given, in their order.
    void expectEntries(QLineEdit *field, Build build, Act act, const Entries &expected) {
        // This menu serves only to list the paths; pick() builds another for each choice, as a
        // user reopening the menu would get.
        QMenu menu;
        std::invoke(build, w, &menu, 0, 0);
        QStringList paths, wanted;
        for (auto &[path, item] : entries(&menu))
            paths << path;
        for (auto &[path, text] : expected)
            wanted << path;
        // One comparison of the full lists catches an entry that is missing, added, renamed or
        // moved. It does not stop the test, so the inserted texts are still checked below.
        EXPECT_EQ(paths, wanted);
        for (auto &[path, text] : expected) {
            // Emptying the field before each choice keeps the previous text out of the result, and
            // also avoids the blank an option puts before itself in a field that holds something.
            field->clear();
            pick(build, act, path);
            EXPECT_EQ(field->text(), text) << path.toStdString();
        }
    }
};

} // namespace

TEST_F(MenusTest, EveryExtraOptionEntryInsertsItsText) {
    // The two video-site entries find no ticked row here and put up a message; the scripted
    // dialogs take it, so the run does not wait for someone to close it.
    TestSupport::ScriptedDialogs dialogs;
    expectEntries(w->otherparam, &Window1::otherparam_ConstructContextualMenu,
                  &Window1::otherparam_ContextualMenuAction, kOtherParam);
}

// Most of these texts lack "%S", and the mask's clean-up would turn them into "%S" when the user
// leaves the field. Nothing here sends a focus-out event, so the inserted text is read as it was
// put in.
TEST_F(MenusTest, EveryNameMaskEntryInsertsItsText) {
    expectEntries(w->Change_name, &Window1::Change_name_ConstructContextualMenu,
                  &Window1::Change_name_ContextualMenuAction, nameMaskEntries());
}

TEST_F(MenusTest, EveryTitleEntryInsertsItsText) {
    expectEntries(w->Quicktitle, &Window1::Quicktitle_ConstructContextualMenu,
                  &Window1::Quicktitle_ContextualMenuAction, titleEntries());
}

// Where an option goes: after one blank in a field that holds something, in
// place of the selection, at the insertion point.
TEST_F(MenusTest, AnOptionTakesTheSelectionsPlaceAfterOneBlank) {
    struct Case {
        const char *text;
        int selectFrom, selectLength; // length 0: the insertion point only
        const char *entry;
        const char *result;
        int cursor;
    };
    // The blank depends on the field holding text, not on what stands beside the insertion point.
    // Replacing "-ac 1" in "-an -ac 1" leaves "-an " and adds " -ac 2", hence two blanks and the
    // cursor at 10; inserting at the start of "-an" gives a leading blank and none after. Clearing
    // ignores the cursor and empties the whole field. An option already present is added again.
    const Case cases[] = {
        {"", 0, 0, "Audio/Mono", "-ac 1", 5},
        {"-an", 3, 0, "Audio/Stéréo", "-an -ac 2", 9},
        {"-an -ac 1", 4, 5, "Audio/Stéréo", "-an  -ac 2", 10},
        {"-an", 0, 0, "Audio/Mono", " -ac 1-an", 6},
        {"-an -ac 1", 2, 0, "Effacer paramètres", "", 0},
        {"-ac 2", 5, 0, "Audio/Stéréo", "-ac 2 -ac 2", 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry + std::string(" in ") + c.text);
        // The text goes in first because setText drops the selection and moves the cursor to the
        // end, which would undo the placing below.
        w->otherparam->setText(QString::fromUtf8(c.text));
        if (c.selectLength > 0)
            w->otherparam->setSelection(c.selectFrom, c.selectLength);
        else
            w->otherparam->setCursorPosition(c.selectFrom);
        pick(&Window1::otherparam_ConstructContextualMenu, &Window1::otherparam_ContextualMenuAction,
             QString::fromUtf8(c.entry));
        EXPECT_EQ(w->otherparam->text(), QString::fromUtf8(c.result));
        EXPECT_EQ(w->otherparam->cursorPosition(), c.cursor);
    }
}

// "Libre" leaves its value selected, so the user types the bitrate over it.
TEST_F(MenusTest, AFreeBitrateIsLeftSelectedToTypeOver) {
    w->otherparam->setText(QStringLiteral("-an"));
    w->otherparam->setCursorPosition(3);
    pick(&Window1::otherparam_ConstructContextualMenu, &Window1::otherparam_ContextualMenuAction,
         QStringLiteral("Calculer débit vidéo/Libre"));
    EXPECT_EQ(w->otherparam->text(), QStringLiteral("-an -b:v 1000k"));
    // Only the digits are selected, not the "k": typing 800 over them gives "-b:v 800k".
    EXPECT_EQ(w->otherparam->selectedText(), QStringLiteral("1000"));
}

// The video sites' bitrate comes from the ticked rows' durations; with
// nothing to propose the field is left alone and the user told why.
TEST_F(MenusTest, TheVideoSitesBitrateFitsTheTickedRows) {
    // Tiny pictures, one a second and no sound: the bitrate needs only a known duration, and this
    // makes two minutes of film cheap to encode.
    TestSupport::ClipSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.rate = QStringLiteral("1");
    spec.duration = 120;
    spec.audioStreams = 0;
    spec.name = QStringLiteral("deux minutes");
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    TestSupport::ScriptedDialogs dialogs;

    const QString vimeo = QStringLiteral("Calculer débit vidéo/Vimeo");
    const QString youtube = QStringLiteral("Calculer débit vidéo/Youtube");
    auto build = &Window1::otherparam_ConstructContextualMenu;
    auto act = &Window1::otherparam_ContextualMenuAction;

    // An empty list, then a row not ticked: nothing to propose.
    w->otherparam->setText(QStringLiteral("-an"));
    w->otherparam->setCursorPosition(3);
    pick(build, act, vimeo);
    // The row has a known duration but is not ticked, so it must count for nothing; the second
    // message and the unchanged "-an" show that.
    addRow(Framework::ShellPath(clip), QStringLiteral("/sortie/a.MP4"), false);
    pick(build, act, youtube);
    EXPECT_EQ(w->otherparam->text(), QStringLiteral("-an"));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages.at(0),
              QStringLiteral("Aucun débit à proposer : cochez des fichiers dont la durée est connue."));

    // 120 s in 512,000 kbit, 64 kbit/s kept for the sound: 4203 kbit/s.
    rows()->SetTicked(0, true);
    // 512,000 / 120 is 4266.7, less 64 is 4202.7, written as 4203. The two-row case below gives
    // 512,000 / 240 - 64 = 2069.3, written as 2069. Together they call for the nearest whole
    // number: cutting off would fail the first, rounding up the second.
    pick(build, act, vimeo);
    EXPECT_EQ(w->otherparam->text(), QStringLiteral("-an -b 4203k"));
    // Two of them: half the time each.
    addRow(Framework::ShellPath(clip), QStringLiteral("/sortie/b.MP4"));
    w->otherparam->clear();
    // The other site's entry is used here and held to the same size and sound allowance. The field
    // was emptied just before, so the option comes without a leading blank.
    pick(build, act, youtube);
    EXPECT_EQ(w->otherparam->text(), QStringLiteral("-b 2069k"));
    // Still the two messages from the start: a bitrate that could be proposed is inserted without
    // a word to the user.
    EXPECT_EQ(dialogs.messages.size(), 2);
}

// The mask and title menus replace the selection with no blank of their own;
// their reset puts the insertion point at the end.
TEST_F(MenusTest, APlaceholderTakesTheSelectionsPlace) {
    // The field is a member pointer too, so one table can cover both line edits; w->*c.field finds
    // the real one once the window is open.
    struct Case {
        QLineEdit *Window1::*field;
        bool (Window1::*build)(QMenu *, int, int);
        bool (Window1::*act)(QAction *);
        const char *text;
        int selectFrom, selectLength;
        const char *entry;
        const char *result;
        int cursor;
    };
    auto mb = &Window1::Change_name_ConstructContextualMenu;
    auto ma = &Window1::Change_name_ContextualMenuAction;
    auto tb = &Window1::Quicktitle_ConstructContextualMenu;
    auto ta = &Window1::Quicktitle_ContextualMenuAction;
    // The cursor ends right behind the inserted text, not at the end of the field:
    // "{Audio;%Format%}" is 16 characters, so 16 in front of "%S", and 7 + 15 = 22 after "Taille
    // ". A reset replaces everything wherever the cursor stood, and on an empty title it does no
    // harm.
    const Case cases[] = {
        {&Window1::Change_name, mb, ma, "%S_", 3, 0, "Horodatage/Jour", "%S_%J", 5},
        {&Window1::Change_name, mb, ma, "%S", 0, 2, "Horodatage/Jour", "%J", 2},
        {&Window1::Change_name, mb, ma, "%S_%A-x", 3, 0, "Ré-initialiser", "%S", 2},
        {&Window1::Change_name, mb, ma, "%S", 0, 0, "Audio/Format", "{Audio;%Format%}%S", 16},
        {&Window1::Quicktitle, tb, ta, "Vacances ", 9, 0, "Horodatage/Année", "Vacances %A", 11},
        {&Window1::Quicktitle, tb, ta, "Taille XXX", 7, 3, "Video/Largeur", "Taille {Video;%Width%}", 22},
        {&Window1::Quicktitle, tb, ta, "Vacances", 3, 0, "Ré-initialiser", "", 0},
        {&Window1::Quicktitle, tb, ta, "", 0, 0, "Ré-initialiser", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry + std::string(" in ") + c.text);
        QLineEdit *field = w->*c.field;
        field->setText(QString::fromUtf8(c.text));
        if (c.selectLength > 0)
            field->setSelection(c.selectFrom, c.selectLength);
        else
            field->setCursorPosition(c.selectFrom);
        pick(c.build, c.act, QString::fromUtf8(c.entry));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.result));
        EXPECT_EQ(field->cursorPosition(), c.cursor);
    }
}
