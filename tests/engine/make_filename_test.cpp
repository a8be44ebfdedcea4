/*
 * Checks the path that Module1::Make_filename builds from a mask, a source file, a destination
 * whose extension is reused, and an output folder. Most tests first put a real clip with a chosen
 * creation date in a temporary home, because the codes draw on the file's name, date and media
 * details. Source paths go in through ShellPath where the file exists, and results are mostly
 * turned back with FromShellPath before they are compared. The last test uses the form without a
 * mask argument, which takes the mask from the main window.
 */
#include "engine/make_filename.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>

using TestSupport::TempHomeTest;

namespace {

class MakeFilename : public TempHomeTest {
protected:
    // A real clip under a name of our choosing, created at the given local time.
    QString source(const QString &name, const QDateTime &created) {
        const QString path = home().path(QStringLiteral("films/") + name);
        TestSupport::copyClipTo(TestSupport::makeClip(), path);
        // The date can only be set once the copy exists. A failure here is reported but does not
        // stop the test, so date codes may then fail as well.
        EXPECT_TRUE(Framework::SetCreationDate(path, created));
        return path;
    }
    // The default time, 09:07:03, has single-digit parts on purpose: "%H%N%Z" must give 090703,
    // with its zeros.
    static QDateTime at(int y, int mo, int d, int h = 9, int mi = 7, int s = 3) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    }
};

TEST_F(MakeFilename, CodesOfTheTableFromNameAndCreationDate) {
    const QString folder = home().path(QStringLiteral("sortie"));
    // Each row is one mask and the name expected from it. For %T-%Q, July gives 3-2 and December
    // 4-2, the quarter and then the half of the year. Unknown codes, lowercase %s and a lone %
    // stay as typed, outer blanks are trimmed, and an unknown media field becomes empty text.
    struct Case {
        const char *mask;
        QDateTime created;
        const char *name; // plain name before the extension
    } cases[] = {
        {"%S", at(2011, 3, 5), "Vacances"},
        {"%S_%A%M%J_%H%N%Z", at(2011, 3, 5), "Vacances_20110305_090703"},
        {"%T-%Q", at(2011, 3, 5), "1-1"},
        {"%T-%Q", at(2011, 7, 14), "3-2"},
        {"%T-%Q", at(2011, 12, 31), "4-2"},
        {"%K", at(2011, 3, 6), "dimanche"},
        {"%K", at(2011, 3, 9), "mercredi"},
        {"%A=%Y %J=%D", at(2011, 3, 5), "2011=2011 05=05"},
        {"%W", at(2011, 3, 5), "09"},
        {"%s %B % %S", at(2011, 3, 5), "%s %B % Vacances"},
        {"  a %S b  ", at(2011, 3, 5), "a Vacances b"},
        {"%S%S", at(2011, 3, 5), "VacancesVacances"},
        {"%C {Video;%Width%}x{Video;%Height%} %F", at(2011, 3, 5), "MPEG-4 320x240 50"},
        {"{Video;%NoSuchField%}x", at(2011, 3, 5), "x"},
    };
    for (const Case &c : cases) {
        const QString src = source(QStringLiteral("Vacances.MOV"), c.created);
        // The third argument supplies only the extension: the result ends in .MP4 although the
        // source is .MOV, and /ailleurs appears nowhere in it.
        const QString result = Module1::Make_filename(QString::fromUtf8(c.mask), Framework::ShellPath(src),
                                                      QStringLiteral("/ailleurs/Vacances.MP4"),
                                                      Framework::ShellPath(folder));
        EXPECT_EQ(Framework::FromShellPath(result), folder + QStringLiteral("/") + QString::fromUtf8(c.name) +
                                                        QStringLiteral(".MP4"))
            << c.mask;
        QFile::remove(src);
    }
}

TEST_F(MakeFilename, NameAndExtensionEdges) {
    const QString plain = source(QStringLiteral("sans extension"), at(2011, 3, 5));
    const QString src = Framework::ShellPath(plain);
    // A name without "." gives an empty %S.
    EXPECT_EQ(Module1::Make_filename(QStringLiteral("%S"), src, QStringLiteral("/o/x.mkv"), QStringLiteral("/o")),
              QStringLiteral("/o/.mkv"));
    // A destination without "." gives an empty extension.
    EXPECT_EQ(Module1::Make_filename(QStringLiteral("a"), src, QStringLiteral("/o/x"), QStringLiteral("/o")),
              QStringLiteral("/o/a."));
    // The folder is joined as given.
    EXPECT_EQ(Module1::Make_filename(QStringLiteral("a"), src, QStringLiteral("/o/x.avi"), QStringLiteral("/o/")),
              QStringLiteral("/o//a.avi"));
    // A "/" typed in the mask points into a sub-folder, which nothing creates.
    EXPECT_EQ(Module1::Make_filename(QStringLiteral("sub/a"), src, QStringLiteral("/o/x.avi"), QStringLiteral("/o")),
              QStringLiteral("/o/sub/a.avi"));
    // Building a name must not touch the disk. This relies on the machine having no /o folder of
    // its own.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/o")));
}

// The name literal is split after \x01 because the hex escape would otherwise swallow the "de" of
// "deux".
TEST_F(MakeFilename, InsertedValuesNeverMakeFolders) {
    // Control characters of a name become blanks; the result is one file in
    // the output folder.
    const QString plain = source(QStringLiteral("un\x01" "deux.mov"), at(2011, 3, 5));
    const QString result = Module1::Make_filename(QStringLiteral("%S-{General;%Format%/String}"),
                                                  Framework::ShellPath(plain), QStringLiteral("/o/x.mp4"),
                                                  QStringLiteral("/o"));
    // Drops the three characters of "/o/", so a slash still found in the rest could only come from
    // an inserted value.
    const QString name = Framework::FromShellPath(result).mid(3);
    EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
    EXPECT_TRUE(name.startsWith(QStringLiteral("un deux-"))) << name.toStdString();
}

TEST_F(MakeFilename, TheResultIsNeverTheSourceItself) {
    const QString plain = source(QStringLiteral("Vacances.MOV"), at(2011, 3, 5));
    const QString folder = QFileInfo(plain).path();
    // Source and destination share folder, base name and extension, so %S alone would give back
    // the source path; the result takes the suffix _1 instead.
    const QString result = Module1::Make_filename(QStringLiteral("%S"), Framework::ShellPath(plain),
                                                  folder + QStringLiteral("/Vacances.MOV"), folder);
    EXPECT_EQ(Framework::FromShellPath(result), folder + QStringLiteral("/Vacances_1.MOV"));
}

TEST_F(MakeFilename, AMissingSourceKeepsTheNameAsFarAsItGot) {
    const QString result = Module1::Make_filename(QStringLiteral(" %S_%Y "), QStringLiteral("/nulle/part/Essai.mov"),
                                                  QStringLiteral("/o/Essai.mp4"), QStringLiteral("/o"));
    // %S is filled in from the path alone, but %Y stays, the outer blanks are kept and no
    // extension is added: the work stops before those steps when the file is missing.
    EXPECT_EQ(Framework::FromShellPath(result), QStringLiteral("/o/ Essai_%Y "));
}

TEST_F(MakeFilename, AHostileNameRunsNothing) {
    const QString hostile = QStringLiteral("a\"$(touch pwned)`touch pwned`b.mov");
    const QString plain = source(hostile, at(2011, 3, 5));
    const QString folder = home().path(QStringLiteral("sortie"));
    const QString cwd = QDir::currentPath();
    // A relative "touch pwned" run by a shell would write into the current folder, so that folder
    // is moved to a place the test can inspect. It belongs to the whole process and is put back
    // right after the call.
    QDir::setCurrent(home().home());
    const QString result = Module1::Make_filename(QStringLiteral("%S {General;%Format%}"),
                                                  Framework::ShellPath(plain), QStringLiteral("/o/x.mp4"),
                                                  Framework::ShellPath(folder));
    QDir::setCurrent(cwd);
    EXPECT_EQ(Framework::FromShellPath(result),
              folder + QStringLiteral("/a\"$(touch pwned)`touch pwned`b MPEG-4.mp4"));
    EXPECT_FALSE(QFileInfo::exists(home().home() + QStringLiteral("/pwned")));
    // Also looks beside the source, in case a command ran with that folder as its current one.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(plain).path() + QStringLiteral("/pwned")));
}

class MakeFilenameWindow : public AppTest {};

TEST_F(MakeFilenameWindow, ReadsTheMaskOfTheMainWindow) {
    Window1 *w = Window1::instance();
    w->WaitForCodecList();
    w->Change_name->setText(QStringLiteral("film-%S"));
    const QString path = home().path(QStringLiteral("films/clip.mov"));
    TestSupport::copyClipTo(TestSupport::makeClip(), path);
    // "film-%S" comes from the Change_name field, and the clip's base name completes it to
    // film-clip.
    EXPECT_EQ(Module1::Make_filename(Framework::ShellPath(path), QStringLiteral("/o/clip.mkv"), QStringLiteral("/o")),
              QStringLiteral("/o/film-clip.mkv"));
}

} // namespace
