/*
 * Turns title and file-name templates into text and compares the result with fixed strings.
 * Find_champ replaces brace fields with what mediainfo answers for a file; Make_Subtitle also
 * fills percent codes from the file's name, date and media, and trims the ends. Most of the tests
 * put a FakeToolFolder in place first, so the answers are known and the calls can be counted. One
 * test runs the real mediainfo on a generated clip instead. Paths go in through
 * Framework::ShellPath.
 */
#include "app/window1.h"
#include "core/placeholders.h"
#include "faketools.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QLineEdit>

using TestSupport::TempHomeTest;

namespace {

class Placeholders : public TempHomeTest {};

TEST_F(Placeholders, MediaFieldsExpandLeftToRightIntoSafeText) {
    CoreTest::FakeToolFolder tools;
    // The answers end in different line ends, which must not reach the result. The two long ones
    // sit on either side of a length limit: 100 characters come through whole, 101 give nothing,
    // so "a{long}b" becomes "ab".
    tools.addMediainfo({
        {QStringLiteral("General;%Format%"), "MPEG-4\r\n"},
        {QStringLiteral("Video;%Width%"), "1920\n"},
        {QStringLiteral("General;%Recorded_Date%"), "2012/03/05\t09:07\n"},
        {QStringLiteral("long"), QByteArray(101, 'a') + "\n"},
        {QStringLiteral("exact"), QByteArray(100, 'b') + "\r\n"},
        {QStringLiteral("self"), "{self}\n"},
        {QString(), "vide\n"},
    });
    const QString file = home().path(QStringLiteral("Films/mon clip.mov"));
    const QString shellPath = Framework::ShellPath(file);
    // runs is the number of tool calls a row should cost. "{self}{self}" costs two because an
    // answer that looks like a field is not expanded again, and an unpaired brace costs none.
    struct Case {
        const char *templ;
        QString expected;
        int runs;
    } cases[] = {
        {"%S_%B", QStringLiteral("%S_%B"), 0},
        {"Clip {General;%Format%}", QStringLiteral("Clip MPEG-4"), 1},
        {"{Video;%Width%}x{General;%Format%}", QStringLiteral("1920xMPEG-4"), 2},
        {"{General;%Recorded_Date%}", QStringLiteral("2012-03-05 09:07"), 1},
        {"a{long}b", QStringLiteral("ab"), 1},
        {"a{exact}b", QStringLiteral("a") + QString(100, QLatin1Char('b')) + QStringLiteral("b"), 1},
        {"}x{General;%Format%", QStringLiteral("}x{General;%Format%"), 0},
        {"{}", QStringLiteral("vide"), 1},
        {"{self}{self}", QStringLiteral("{self}{self}"), 2},
    };
    // The fake tool's log grows over the whole test, so runs keeps the total before each row and
    // the difference is that row's own share.
    int runs = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(Module1::Find_champ(QString::fromUtf8(c.templ), shellPath), c.expected) << c.templ;
        const auto calls = tools.calls();
        EXPECT_EQ(calls.size() - runs, c.runs) << c.templ;
        for (qsizetype i = runs; i < calls.size(); ++i)
            EXPECT_EQ(calls[i].file, file);
        runs = calls.size();
    }
    const auto calls = tools.calls();
    // Calls 1 and 2 both come from "{Video;%Width%}x{General;%Format%}", as the rows before it
    // make one call in all. Their order shows that fields are expanded from left to right.
    EXPECT_EQ(calls[1].templ, QStringLiteral("Video;%Width%"));
    EXPECT_EQ(calls[2].templ, QStringLiteral("General;%Format%"));
}

TEST_F(Placeholders, TitleCodesFromTheFileAndItsDate) {
    CoreTest::FakeToolFolder tools;
    tools.addMediainfo({
        {QStringLiteral("General;%Format%"), "MPEG-4\n"},
        {QStringLiteral("Video;%FrameCount%"), "50\n"},
        {QStringLiteral("Video;%Width%"), "1920\n"},
    });
    const QString file = TestSupport::writeFile(home().path(QStringLiteral("Films/clip.mov")), "x");
    // The codes below read this date back as two-digit local values: 9:07:03 gives 09, 07 and 03.
    ASSERT_TRUE(Framework::SetCreationDate(file, QDateTime(QDate(2012, 3, 5), QTime(9, 7, 3), Qt::LocalTime)));
    const QString shellPath = Framework::ShellPath(file);
    struct Case {
        const char *templ;
        const char *expected;
    } cases[] = {
        {"%B|%J|%M|%A|%H|%N|%Z|%S|%Y|%D", "clip|05|03|2012|09|07|03|clip.mov|2012|05"},
        {"  %C de %F images, {Video;%Width%} px  ", "MPEG-4 de 50 images, 1920 px"},
        {"%s %b %T %Q", "%s %b %T %Q"},
        {"   ", ""},
    };
    for (const Case &c : cases) {
        // The second row also asks for Video;%Width%, hence a lower bound on the calls and not an
        // exact number.
        const int before = tools.calls().size();
        EXPECT_EQ(Module1::Make_Subtitle(shellPath, QString::fromUtf8(c.templ)), QString::fromUtf8(c.expected)) << c.templ;
        // "%C" and "%F" are asked for at every call.
        EXPECT_GE(tools.calls().size() - before, 2);
    }

    // With no dot in the name, "%B" is empty while "%S" still gives the whole name.
    const QString bare = TestSupport::writeFile(home().path(QStringLiteral("Films/sans extension")), "x");
    EXPECT_EQ(Module1::Make_Subtitle(Framework::ShellPath(bare), QStringLiteral("[%B] %S")),
              QStringLiteral("[] sans extension"));
    // A missing file gives empty date codes and no failure.
    EXPECT_EQ(Module1::Make_Subtitle(QStringLiteral("/nulle/part/x.mov"), QStringLiteral("%S le %J/%M/%A")),
              QStringLiteral("x.mov le //"));
}

TEST_F(Placeholders, RealMediainfoFillsAFileNameMask) {
    TestSupport::ClipSpec spec;
    spec.duration = 1.0;
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    // Run unquoted by a shell, this name would create a file called pwned, which the last check
    // looks for beside the copy.
    const QString copy = TestSupport::copyClipTo(clip, home().path(QStringLiteral("Films/a\"$(touch pwned)`b'.mp4")));
    EXPECT_EQ(Module1::Find_champ(QStringLiteral("{General;%Format%}_{Video;%Width%}x{Video;%Height%}"),
                                  Framework::ShellPath(copy)),
              QStringLiteral("MPEG-4_320x240"));
    EXPECT_TRUE(CoreTest::pwnedFiles({QFileInfo(copy).absolutePath()}).isEmpty());
}

TEST_F(Placeholders, TheTitleComesFromTheMainWindowsTitleField) {
    CoreTest::FakeToolFolder tools;
    tools.addMediainfo({{QStringLiteral("General;%Format%"), "MPEG-4\n"}});
    const QString file = TestSupport::writeFile(home().path(QStringLiteral("Films/vacances.mov")), "x");
    // The one-argument form is given no template, so the window must exist with its field filled
    // before the call.
    Window1 window;
    window.Quicktitle->setText(QStringLiteral(" %B (%C) "));
    EXPECT_EQ(Module1::Make_Subtitle(Framework::ShellPath(file)), QStringLiteral("vacances (MPEG-4)"));
}

} // namespace
