/*
 * Covers the special folders and the text helpers. The folder tests run in a temporary home and
 * change the environment or the disk between calls, so they also show that SpecialFolder looks at
 * the current state each time it is asked. The text tests need no fixture: they fix the one-based
 * positions, the case rules and what comes back when nothing matches.
 */
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "support/temphome.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using namespace Framework;
using TestSupport::TempHomeTest;

// Adds nothing to the base; it gives these tests their own suite name.
class SpecialFolderTest : public TempHomeTest {};

TEST_F(SpecialFolderTest, PreferencesFollowXdgConfigHomeAndAreCreated) {
    const QString prefs = SpecialFolder::Preferences();
    EXPECT_EQ(prefs, home().config() + QStringLiteral("/Vantrelo"));
    EXPECT_TRUE(QFileInfo(prefs).isDir());

    // The second call must notice the change, so the folder cannot be remembered from the first
    // one. Without the variable, .config in the home takes its place.
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SpecialFolder::Preferences(), home().home() + QStringLiteral("/.config/Vantrelo"));
    EXPECT_TRUE(QFileInfo(home().home() + QStringLiteral("/.config/Vantrelo")).isDir());
}

TEST_F(SpecialFolderTest, TemporaryIsPrivateToTheUser) {
    const QString tmp = SpecialFolder::Temporary();
    EXPECT_TRUE(tmp.startsWith(home().tmp())) << tmp.toStdString();
    // The struct keyword is required, since stat is also the name of the function called below.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tmp).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: 0700 means the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(SpecialFolder::Temporary(), tmp); // stable within a run

    // A loosened folder is made private again.
    ::chmod(QFile::encodeName(tmp).constData(), 0777);
    // Called only for its effect: asking for the folder again is what resets the mode.
    SpecialFolder::Temporary();
    ASSERT_EQ(::stat(QFile::encodeName(tmp).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SpecialFolderTest, TemporaryRefusesASymlinkPlantedInItsPlace) {
    // For user 1000 the usual name would be vantrelo-1000. The link has to be in place before the
    // first call, or Temporary would create a real folder there.
    const QString expected = home().tmp() + QStringLiteral("/vantrelo-") + QString::number(::getuid());
    const QString elsewhere = home().path(QStringLiteral("elsewhere/"));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(expected).constData()), 0);
    const QString tmp = SpecialFolder::Temporary();
    // The planted link is neither followed nor returned: another folder, a real one, is given.
    EXPECT_NE(tmp, expected);
    EXPECT_FALSE(QFileInfo(tmp).isSymLink());
    EXPECT_TRUE(QFileInfo(tmp).isDir());
}

TEST_F(SpecialFolderTest, MoviesDocumentsAndTrashLiveInTheHome) {
    EXPECT_TRUE(SpecialFolder::Movies().startsWith(home().home()));
    EXPECT_TRUE(SpecialFolder::Documents().startsWith(home().home()));
    const QString victim = TestSupport::writeFile(home().path(QStringLiteral("Documents/jeter.txt")), "x");
    EXPECT_TRUE(SpecialFolder::MoveToTrash(victim));
    EXPECT_FALSE(QFileInfo::exists(victim));
}

TEST(Text, OneBasedHelpersIgnoreCase) {
    using namespace Framework::Text;
    EXPECT_EQ(InStr(QStringLiteral("Video: h264"), QStringLiteral("VIDEO:")), 1);
    // The search starts at position 4 but the result still counts from the start of the text: the
    // second c is the sixth character.
    EXPECT_EQ(InStr(QStringLiteral("abcabc"), QStringLiteral("c"), 4), 6);
    EXPECT_EQ(InStr(QStringLiteral("abc"), QStringLiteral("z")), 0);
    // InStrB does respect case: it passes the small a at 1 and stops at the capital at 4.
    EXPECT_EQ(InStrB(QStringLiteral("abcABC"), QStringLiteral("A")), 4);
    EXPECT_EQ(Mid(QStringLiteral("frame=  125"), 7, 5), QStringLiteral("  125"));
    // A length past the end is cut to what is there, and a start past the end gives an empty text.
    EXPECT_EQ(Mid(QStringLiteral("abc"), 3, 10), QStringLiteral("c"));
    EXPECT_EQ(Mid(QStringLiteral("abc"), 4), QString());
    EXPECT_EQ(NthField(QStringLiteral("HD720 ou HD READY*1280*720"), QStringLiteral("*"), 1), QStringLiteral("HD720 ou HD READY"));
    EXPECT_EQ(NthField(QStringLiteral("a*b*c"), QStringLiteral("*"), 3), QStringLiteral("c"));
    EXPECT_EQ(NthField(QStringLiteral("a*b*c"), QStringLiteral("*"), 4), QString());
    // Empty fields count: a, b and the two empty ones after the last stars make 4.
    EXPECT_EQ(CountFields(QStringLiteral("a*b**"), QStringLiteral("*")), 4);
    EXPECT_EQ(ReplaceAll(QStringLiteral("Ab ab AB"), QStringLiteral("ab"), QStringLiteral("x")), QStringLiteral("x x x"));
    // Replace changes the first match only, still ignoring case, where ReplaceAll changes them
    // all.
    EXPECT_EQ(Replace(QStringLiteral("Ab ab"), QStringLiteral("ab"), QStringLiteral("x")), QStringLiteral("x ab"));
}

TEST(Text, NumbersAndBooleans) {
    using namespace Framework::Text;
    // Val reads the longest number at the start after any blanks and ignores the rest. A comma
    // ends the number, so 2,5 gives 2, and an exponent without digits is dropped, so 1e gives 1.
    struct { const char *text; double value; } vals[] = {
        {"", 0}, {"12", 12}, {"  7.5 kb", 7.5}, {"-3", -3}, {"abc", 0}, {"1e3", 1000}, {"2,5", 2}, {"1e", 1},
    };
    for (const auto &v : vals)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(v.text)), v.value) << v.text;
    // The leading zero does not make the number octal.
    EXPECT_EQ(ToInteger(QStringLiteral("070700")), 70700);
    EXPECT_EQ(ToInteger(QStringLiteral("x")), 0);
    EXPECT_TRUE(TextBool(BoolText(true)));
    EXPECT_FALSE(TextBool(BoolText(false)));
    EXPECT_FALSE(TextBool(QString()));
    EXPECT_TRUE(TextBool(QStringLiteral("true")));
}
