/*
 * Exercises the small helpers shared by the program: popup lookup, splitting of paths, shell
 * quoting, time texts, multiples, identifiers and folder upkeep. Most cases are tables of inputs
 * with exact results, edge cases included. Where a helper touches the disk, the test works in the
 * temporary home and checks what must stay untouched as well as what must change. Quoting is
 * proved by sending the text through a real shell, and the multiples by comparison with a slow but
 * obvious loop.
 */
#include "core/helpers.h"
#include "faketools.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "support/temphome.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using TestSupport::TempHomeTest;

namespace {

class Helpers : public TempHomeTest {};

TEST_F(Helpers, GetIndexFindsTheLastRowIgnoringCase) {
    QComboBox popup;
    popup.addItems({QStringLiteral("Automatique"), QStringLiteral("MP4"), QStringLiteral("mp4"), QStringLiteral("AVI")});
    // Rows 1 and 2 both match when case is ignored, and the later one is returned.
    EXPECT_EQ(Module1::get_index(&popup, QStringLiteral("Mp4")), 2);
    EXPECT_EQ(Module1::get_index(&popup, QStringLiteral("avi")), 3);
    // A text that is not found gives 0, the same as a match on the first row, so the caller cannot
    // tell the two apart.
    EXPECT_EQ(Module1::get_index(&popup, QStringLiteral("MKV")), 0);
    EXPECT_EQ(Module1::get_index(&popup, QStringLiteral("automatique")), 0);
    EXPECT_EQ(Module1::get_index(static_cast<QComboBox *>(nullptr), QStringLiteral("MP4")), 0);
}

TEST_F(Helpers, ExtensionsComeFromTheLastPathComponentOnly) {
    // Without a dot in the last component both parts are empty: sans_extension("clip") gives "",
    // not "clip". A caller that wants the name back must handle this itself. Only the last dot
    // splits, so "clip.part1.mov" keeps "clip.part1".
    struct Case {
        const char *text, *without, *extension;
    } cases[] = {
        {"clip.mov", "clip", "mov"},
        {"clip.part1.mov", "clip.part1", "mov"},
        {"clip.MOV", "clip", "MOV"},
        {"clip", "", ""},
        {"clip.", "clip", ""},
        {".hidden", "", "hidden"},
        {"", "", ""},
        {"/Films/a.b/clip.mov", "/Films/a.b/clip", "mov"},
        {"/Films/a.b/clip", "", ""},
        {"/Films/a.b/", "", ""},
        {"/Cam/MOV001.MOD", "/Cam/MOV001", "MOD"},
        {"/Films/my\\ clip.m2ts", "/Films/my\\ clip", "m2ts"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Module1::sans_extension(text), QString::fromUtf8(c.without)) << c.text;
        EXPECT_EQ(Module1::get_extension(text), QString::fromUtf8(c.extension)) << c.text;
        EXPECT_EQ(Module1::getextension(text), QString::fromUtf8(c.extension)) << c.text;
    }
}

TEST_F(Helpers, SansCheminGivesThePlainLastComponent) {
    const QString folder = home().path(QStringLiteral("Films d'été"));
    QDir().mkpath(folder);
    const QString file = TestSupport::writeFile(folder + QStringLiteral("/mon clip.mov"), "x");
    EXPECT_EQ(Module1::sans_chemin(Framework::ShellPath(file)), QStringLiteral("mon clip.mov"));
    // For a folder that exists the closing slash is ignored and its name is returned, unlike
    // "a/b/" below, which names nothing and gives an empty text.
    EXPECT_EQ(Module1::sans_chemin(Framework::ShellPath(folder) + QLatin1Char('/')), QStringLiteral("Films d'été"));
    // Paths that name nothing are split at "/".
    EXPECT_EQ(Module1::sans_chemin(QStringLiteral("a/b/c.mov")), QStringLiteral("c.mov"));
    EXPECT_EQ(Module1::sans_chemin(QStringLiteral("a/b/")), QString());
    // The backslash of the shell path is removed even though the file does not exist.
    EXPECT_EQ(Module1::sans_chemin(QStringLiteral("/nulle/part/un\\ film.mov")), QStringLiteral("un film.mov"));
    EXPECT_EQ(Module1::sans_chemin(QStringLiteral("seul.mov")), QStringLiteral("seul.mov"));
}

TEST_F(Helpers, QuoteMakesOneInertShellWord) {
    EXPECT_EQ(Module1::Quote(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(Module1::Quote(QStringLiteral("bt709")), QStringLiteral("\"bt709\""));
    EXPECT_EQ(Module1::Quote(QStringLiteral("a\"b")), QStringLiteral("\"a\\\"b\""));
    // Mixes the characters that keep a meaning inside double quotes (the quote itself, the dollar,
    // the backquote, the backslash) with an apostrophe and a blank. The shell must give the text
    // back unchanged, and no "pwned" file may appear from the two touch commands.
    const QString hostile = QStringLiteral("a\"$(touch pwned)`touch pwned`b'\\ $HOME.mov");
    const QString echoed = Framework::Shell::Run(QStringLiteral("printf '%s' ") + Module1::Quote(hostile));
    EXPECT_EQ(echoed, hostile);
    EXPECT_TRUE(CoreTest::pwnedFiles().isEmpty()) << CoreTest::pwnedFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(Helpers, VideoTimeIsPlainArithmetic) {
    // The value is rounded to the millisecond before it is split, so 59.9996 carries over to
    // 00:01:00.000 rather than showing 60 seconds. Hours run past 24 without wrapping to a day,
    // and a negative time counts as zero.
    struct Case {
        double seconds;
        const char *expected;
    } cases[] = {
        {0, "00:00:00.000"},        {0.05, "00:00:00.050"},     {75.5, "00:01:15.500"},
        {3725.25, "01:02:05.250"},  {3599.999, "00:59:59.999"}, {86400.0, "24:00:00.000"},
        {90000.0, "25:00:00.000"},  {59.9996, "00:01:00.000"},  {1.99999, "00:00:02.000"},
        {43200.5, "12:00:00.500"},  {46800.0, "13:00:00.000"},  {-5, "00:00:00.000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Module1::s2videotime(c.seconds), QString::fromLatin1(c.expected)) << c.seconds;
}

// The walk of one unit at a time that the step functions stand for.
int walk(int value, int step, int direction) {
    // The move comes before the test, so a value that is already a multiple goes on to its
    // neighbour: 16 with step 16 going down gives 0. With step 0 the loop ends only on reaching 0,
    // so the value must lie on the right side of it.
    do
        value += direction;
    while ((step == 0 ? value : value % step) != 0);
    return value;
}

TEST_F(Helpers, PreviousAndNextMultiples) {
    EXPECT_EQ(Module1::GetPreviousMod(17, 10), 10);
    EXPECT_EQ(Module1::GetNextMod(17, 10), 20);
    EXPECT_EQ(Module1::GetNextMod(20, 10), 30);
    EXPECT_EQ(Module1::GetPreviousMod(16, 16), 0);
    EXPECT_EQ(Module1::GetNextMod(16, 16), 32);
    EXPECT_EQ(Module1::GetPreviousMod(0, 16), -16);
    EXPECT_EQ(Module1::GetPreviousMod(-3, 4), -4);
    EXPECT_EQ(Module1::GetNextMod(-3, 4), 0);
    // Negative values are included because the C++ remainder keeps the sign of the dividend, which
    // is where a formula without a loop easily slips.
    for (int step = 1; step <= 50; ++step)
        for (int value = -120; value <= 120; ++value) {
            ASSERT_EQ(Module1::GetPreviousMod(value, step), walk(value, step, -1)) << value << " " << step;
            ASSERT_EQ(Module1::GetNextMod(value, step), walk(value, step, +1)) << value << " " << step;
        }
    // A step of 0 has 0 as its only multiple, and never walks forever.
    EXPECT_EQ(Module1::GetPreviousMod(5, 0), 0);
    EXPECT_EQ(Module1::GetNextMod(-5, 0), 0);
    // When 0 does not lie in the direction asked for, the value comes back unchanged.
    EXPECT_EQ(Module1::GetNextMod(5, 0), 5);
    EXPECT_EQ(Module1::GetPreviousMod(-5, 0), -5);
}

TEST_F(Helpers, UUIDsAreNewUpperCaseTexts) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString id = Module1::UUID();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A set keeps equal texts once, so a size of 20 proves that all the identifiers differ.
    EXPECT_EQ(seen.size(), 20);
}

TEST_F(Helpers, PosixPathsHaveOneLeadingSlash) {
    const QString file = TestSupport::writeFile(home().path(QStringLiteral("Films/clip.mov")), "x");
    EXPECT_EQ(Module1::POSIXPath(QFileInfo(QStringLiteral("/"))), QStringLiteral("/"));
    EXPECT_EQ(Module1::POSIXPath(QFileInfo(file)), file);
    // The detour through ".." is resolved, so two spellings of one path compare equal.
    EXPECT_EQ(Module1::POSIXPath(QFileInfo(home().home() + QStringLiteral("/Films/../Films/clip.mov"))), file);
    EXPECT_FALSE(Module1::GetFSRefFromFolderItem(QFileInfo(QStringLiteral("/"))).isNull());
    // An existing file gives a null result, so null here does not mean that the file is missing.
    EXPECT_TRUE(Module1::GetFSRefFromFolderItem(QFileInfo(file)).isNull());
}

TEST_F(Helpers, MakeSubdirCreatesTheFoldersOfAnOutputPath) {
    const QString root = home().home() + QStringLiteral("/Sorties");
    Module1::Make_subdir(root + QStringLiteral("/A/B C/out.mp4"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/A/B C")).isDir());
    // The last component is taken as the file's name and is not created. With a closing slash, as
    // further down, there is no file name and the last folder is made too.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/A/B C/out.mp4")));
    Module1::Make_subdir(root + QStringLiteral("/A/B C/out.mp4")); // again: nothing changes
    EXPECT_EQ(QDir(root + QStringLiteral("/A/B C")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
    Module1::Make_subdir(root + QStringLiteral("/D/E/"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/D/E")).isDir());
    // A relative path creates nothing where the program happens to run.
    Module1::Make_subdir(QStringLiteral("Relatif/out.mp4"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Relatif")));
}

TEST_F(Helpers, DeleteFilesFromFolderEmptiesItAndSparesLinkTargets) {
    const QString folder = home().home() + QStringLiteral("/Aperçu");
    const QString outside = home().home() + QStringLiteral("/Garder");
    TestSupport::writeFile(outside + QStringLiteral("/precieux.mov"), "x");
    TestSupport::writeFile(folder + QStringLiteral("/thumb001.jpeg"), "x");
    TestSupport::writeFile(folder + QStringLiteral("/.cache"), "x");
    TestSupport::writeFile(folder + QStringLiteral("/sous dossier/plus bas/film.mov"), "x");
    // The link leads to a folder outside. Deletion has to remove the link itself; following it
    // would destroy precieux.mov, which is checked at the end.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/lien")));
    Module1::DeleteFilesFromFolder(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden and System are needed to see everything: without them ".cache" or a dangling link
    // could remain and the list would still look empty.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precieux.mov")));
}

} // namespace
