/*
 * Runs real commands through Shell in its two forms: Execute and Run block until the end, while
 * Start returns at once and is followed by polling, waiting or stopping. The stop and time limit
 * tests have the shell write its child's process ID to a file, then look in /proc to see whether
 * that child is gone. The quoting tests pass awkward file names through QuoteForShell and
 * ShellPath to real programs. The last ones check the locale that tools are given.
 */
#include "framework/quoting.h"
#include "framework/shell.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>

using namespace Framework;
using TestSupport::TempHomeTest;

class ShellTest : public TempHomeTest {};

// The first output of an asynchronous run, as a caller polling it sees it.
static QString firstRead(Shell &sh) {
    QString text;
    // Waits at most about 2 seconds, 100 turns of 20 ms, and returns an empty text if nothing
    // came, which the caller's comparison then reports.
    for (int i = 0; i < 100 && text.isEmpty(); ++i) {
        QThread::msleep(20);
        // No event loop runs in a test, so pending Qt events are handled by hand between reads.
        QCoreApplication::processEvents();
        text = sh.ReadAll();
    }
    return text;
}

TEST_F(ShellTest, SynchronousRunMergesOutputAndGivesTheExitCode) {
    // The output is compared exactly: error output is merged in the order written, and no line end
    // is added or removed.
    struct Case {
        const char *command;
        const char *output;
        int code;
    } cases[] = {
        {"echo bonjour", "bonjour\n", 0},
        {"echo sortie; echo erreur 1>&2", "sortie\nerreur\n", 0},
        {"printf 'sans fin de ligne'", "sans fin de ligne", 0},
        {"exit 3", "", 3},
        {"printf 'é à ç'", "é à ç", 0},
    };
    for (const auto &c : cases) {
        Shell sh;
        sh.Execute(QString::fromUtf8(c.command));
        EXPECT_EQ(sh.Result().toStdString(), c.output) << c.command;
        EXPECT_EQ(sh.ErrorCode(), c.code) << c.command;
    }
}

TEST_F(ShellTest, MissingProgramGivesAnErrorTextAndCodeWithoutHanging) {
    QElapsedTimer t;
    t.start();
    int code = 0;
    const QString out = Shell::Run(QStringLiteral("/nonexistent/program --version"), &code);
    EXPECT_NE(code, 0);
    // The wording depends on which shell is installed, so either message will do.
    EXPECT_TRUE(out.contains(QStringLiteral("not found")) || out.contains(QStringLiteral("No such file"))) << out.toStdString();
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(ShellTest, RunsFromAWorkerThread) {
    QString out;
    // The thread runs the lambda alone and starts no event loop, so Run has to work without one
    // from its caller.
    QThread *worker = QThread::create([&] { out = Shell::Run(QStringLiteral("echo fil")); });
    worker->start();
    // The wait must come before out is read, as the worker writes to it by reference.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(out, QStringLiteral("fil\n"));
}

TEST_F(ShellTest, AsynchronousRunReadsWhatIsNew) {
    Shell sh;
    sh.Start(QStringLiteral("echo un; sleep 0.3; echo deux"));
    EXPECT_TRUE(sh.IsRunning());
    // The pause in the command keeps the two words apart, so the first read sees only the first.
    EXPECT_EQ(firstRead(sh), QStringLiteral("un\n"));
    ASSERT_TRUE(sh.WaitForFinished(5000));
    EXPECT_FALSE(sh.IsRunning());
    // Output that came before the end is still readable after it, and what was already read is not
    // given again.
    EXPECT_EQ(sh.ReadAll(), QStringLiteral("deux\n"));
    EXPECT_EQ(sh.ExitCode(), 0);
    EXPECT_FALSE(sh.WasStopped());
}

TEST_F(ShellTest, ACharacterSplitBetweenTwoReadsComesOutWhole) {
    Shell sh;
    // "é" is two bytes in UTF-8; the second arrives after a first read.
    sh.Start(QStringLiteral("printf 'caf\\303'; sleep 0.4; printf '\\251'"));
    QString text = firstRead(sh);
    // The lone first byte is held back until its other half arrives, rather than being turned into
    // a replacement character.
    EXPECT_EQ(text, QStringLiteral("caf"));
    ASSERT_TRUE(sh.WaitForFinished(5000));
    text += sh.ReadAll();
    EXPECT_EQ(text, QStringLiteral("café"));
}

TEST_F(ShellTest, StopEndsTheRunAndItsChildrenAtOnce) {
    const QString pidFile = home().path(QStringLiteral("child.pid"));
    Shell sh;
    // The shell starts a child that would outlive a plain kill of the shell.
    sh.Start(QStringLiteral("sleep 60 & echo $! > %1; wait").arg(QuoteForShell(pidFile)));
    // The child's ID is known only once the shell has written it, so the test polls for up to 2
    // seconds. A new QFileInfo on each turn avoids a remembered size.
    for (int i = 0; i < 100 && QFileInfo(pidFile).size() == 0; ++i)
        QThread::msleep(20);
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t child = f.readAll().trimmed().toInt();
    // A child ID of 0 would make the /proc check below pass without proving anything.
    ASSERT_GT(child, 0);
    QElapsedTimer t;
    t.start();
    sh.Stop();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(sh.IsRunning());
    EXPECT_TRUE(sh.WasStopped());
    // A stopped run has a negative exit code, which no normal exit can give.
    EXPECT_LT(sh.ExitCode(), 0);
    // Gone, or a zombie waiting for a reaper: either way no longer running.
    QThread::msleep(100);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
    // The third field of the stat line is the state. Splitting at blanks finds it because the
    // child's name, sleep, contains none.
    const QByteArray state = stat.open(QIODevice::ReadOnly) ? stat.readAll().split(' ').value(2) : QByteArray("gone");
    EXPECT_TRUE(state == "gone" || state == "Z") << "the child survived the stop: " << state.constData();
}

// A synchronous run that never ends is stopped at its limit with its
// children, reported as failed, and what it printed so far is kept.
TEST_F(ShellTest, ASynchronousRunOutlivingItsLimitIsStoppedAsFailed) {
    const QString pidFile = home().path(QStringLiteral("sans-fin.pid"));
    Shell sh;
    QElapsedTimer t;
    t.start();
    sh.Execute(QStringLiteral("echo début; sleep 60 & echo $! > %1; wait").arg(QuoteForShell(pidFile)), 500);
    // The lower bound shows that the run was given its 500 ms, less a little slack, and the upper
    // one that the 60 second sleep was not waited for.
    EXPECT_GE(t.elapsed(), 450);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(sh.TimedOut());
    EXPECT_LT(sh.ErrorCode(), 0);
    EXPECT_EQ(sh.Result(), QStringLiteral("début\n"));
    EXPECT_FALSE(sh.IsRunning());
    // No process of the run is left: the shell nor its child.
    QThread::msleep(100);
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray child = f.readAll().trimmed();
    ASSERT_FALSE(child.isEmpty());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // The listing also holds names that are not process IDs, and a process can end between the
        // listing and the open; both are passed over.
        if (!pid.at(0).isDigit() || !cmd.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        if (stat.readAll().split(' ').value(2) == "Z")
            continue;
        // The shell is recognised by the path of the ID file, which is part of its command text.
        // The sleep does not carry that path, so it is matched by its ID instead.
        EXPECT_FALSE(cmd.readAll().contains(pidFile.toUtf8())) << "the shell " << pid.toStdString() << " is left";
        EXPECT_NE(pid.toUtf8(), child) << "its child is left";
    }
    // A run within its limit is untouched.
    int code = -1;
    EXPECT_EQ(Shell::Run(QStringLiteral("sleep 0.2; echo fin"), &code, 5000), QStringLiteral("fin\n"));
    EXPECT_EQ(code, 0);
}

TEST_F(ShellTest, GracefulStopLetsTheProgramFinishItsWork) {
    const QString done = home().path(QStringLiteral("done.txt"));
    Shell sh;
    // Like ffmpeg, the program answers an interrupt by finishing cleanly.
    sh.Start(QStringLiteral("trap 'echo fini > %1; exit 0' INT; sleep 30 & wait").arg(QuoteForShell(done)));
    // Leaves the shell time to set its trap; an interrupt before that would end it without writing
    // the file.
    QThread::msleep(200);
    sh.Stop(2000);
    EXPECT_FALSE(sh.IsRunning());
    // The file exists only if the trap ran, so the program was interrupted and not simply killed.
    EXPECT_TRUE(QFileInfo::exists(done));
}

// Names that a careless command line would turn into commands.
static const char *hostileNames[] = {
    "a\"$(touch pwned)`touch pwned`b'.mov",
    "with blanks and 'quotes'.mov",
    "dollar $HOME and $(id).mov",
    "back\\slash\\.mov",
    "accents éàü ñ.mov",
    "-leading-dash.mov",
    "semi;colon && pipe | amp &.mov",
    "newline\nname.mov",
};

TEST_F(ShellTest, QuotedHostileNamesStayOneInertWord) {
    const QString dir = home().path(QStringLiteral("hostile/"));
    for (const char *raw : hostileNames) {
        const QString name = QString::fromUtf8(raw);
        const QString path = dir + name;
        TestSupport::writeFile(path, "x");
        int code = -1;
        // Moving into the folder first means that a command hidden in a name would leave its file
        // in a known place.
        const QString out = Shell::Run(QStringLiteral("cd %1 && ls -d -- %2").arg(QuoteForShell(dir), QuoteForShell(path)), &code);
        EXPECT_EQ(code, 0) << raw << " -> " << out.toStdString();
        // When its output is not a terminal, ls prints names as they are, so even the one with a
        // line break compares directly.
        EXPECT_EQ(out, path + QLatin1Char('\n')) << raw;
        // The shell path form stands unquoted as one word too.
        const QString out2 = Shell::Run(QStringLiteral("cd %1 && ls -d -- %2").arg(QuoteForShell(dir), ShellPath(path)), &code);
        EXPECT_EQ(out2, path + QLatin1Char('\n')) << raw;
        // The two conversions must undo each other, because paths are kept in shell form and
        // decoded before file calls.
        EXPECT_EQ(FromShellPath(ShellPath(path)), path);
    }
    for (const QString &where : {dir, home().home(), home().tmp(), QDir::currentPath()})
        EXPECT_FALSE(QFileInfo::exists(where + QStringLiteral("/pwned"))) << where.toStdString();
}

TEST_F(ShellTest, RealFfmpegReadsAHostileName) {
    const QString clip = TestSupport::makeClip({.duration = 1.0, .audioStreams = 0});
    ASSERT_FALSE(clip.isEmpty());
    const QString dir = home().path(QStringLiteral("media/"));
    const QString hostile = TestSupport::copyClipTo(clip, dir + QString::fromUtf8(hostileNames[0]));
    int code = 0;
    const QString out = Shell::Run(QStringLiteral("cd %1 && /usr/bin/ffmpeg -hide_banner -i %2")
                                       .arg(QuoteForShell(dir), QuoteForShell(hostile)), &code);
    // Given no output file, ffmpeg describes its input and exits with an error, so the test goes
    // by the text and not by the code.
    EXPECT_TRUE(out.contains(QStringLiteral("Video: h264"))) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("pwned")));
}

TEST(Quoting, EscapesOnlyWhatStaysSpecialInDoubleQuotes) {
    EXPECT_EQ(QuoteForShell(QStringLiteral("/a b/c.mov")), QStringLiteral("\"/a b/c.mov\""));
    // The double quote, dollar, backtick and backslash each get a backslash, while the single
    // quote means nothing inside double quotes and stays as it is.
    EXPECT_EQ(QuoteForShell(QStringLiteral("a\"b$c`d\\e'f")), QStringLiteral("\"a\\\"b\\$c\\`d\\\\e'f\""));
    // ShellPath adds no quotes around the path; it escapes the blanks and parentheses one by one
    // and leaves accented letters alone.
    EXPECT_EQ(ShellPath(QStringLiteral("/Vidéos/mon film (1).mov")), QStringLiteral("/Vidéos/mon\\ film\\ \\(1\\).mov"));
}

// Tools always get a UTF-8 character set: the user's locale when it has one,
// C.UTF-8 in place of the character set otherwise (LC_ALL itself when set,
// as it overrides the rest).
TEST(ShellLocale, ToolsGetAUtf8CharacterSet) {
    // A null input means the variable is not set, which differs from an empty one. A null wanted
    // value means that the input must come through unchanged.
    struct Case {
        const char *lcAll, *lcCtype, *lang;
        const char *wantAll, *wantCtype;
    };
    // The first variable set and not empty decides, in the order LC_ALL, LC_CTYPE, LANG. With
    // LC_ALL empty and LC_CTYPE at C, for example, LC_CTYPE decides and is replaced, though LANG
    // already names UTF-8.
    const Case cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", nullptr, nullptr},
        {nullptr, nullptr, "de_DE.utf8", nullptr, nullptr},
        {nullptr, nullptr, "C", nullptr, "C.UTF-8"},
        {nullptr, nullptr, nullptr, nullptr, "C.UTF-8"},
        {nullptr, nullptr, "fr_FR.ISO-8859-1", nullptr, "C.UTF-8"},
        {"POSIX", nullptr, "fr_FR.UTF-8", "C.UTF-8", nullptr},
        {"", "C", "fr_FR.UTF-8", nullptr, "C.UTF-8"},
        {nullptr, "fr_FR.UTF-8", "C", nullptr, nullptr},
        {"fr_FR.UTF-8", "C", "C", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // Starts empty, so the locale of the machine running the tests has no influence.
        QProcessEnvironment base;
        base.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        if (c.lcAll)
            base.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.lcAll));
        if (c.lcCtype)
            base.insert(QStringLiteral("LC_CTYPE"), QString::fromLatin1(c.lcCtype));
        if (c.lang)
            base.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        const QProcessEnvironment env = Shell::ToolEnvironment(base);
        const auto value = [&](const char *name) { return env.value(QString::fromLatin1(name)); };
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcCtype ? c.lcCtype : "-") + " " +
                     (c.lang ? c.lang : "-"));
        EXPECT_EQ(value("LC_ALL"), QString::fromLatin1(c.wantAll ? c.wantAll : c.lcAll ? c.lcAll : ""));
        EXPECT_EQ(value("LC_CTYPE"), QString::fromLatin1(c.wantCtype ? c.wantCtype : c.lcCtype ? c.lcCtype : ""));
        // LANG is passed on even when its character set is not UTF-8, as LC_CTYPE alone corrects
        // that.
        EXPECT_EQ(value("LANG"), QString::fromLatin1(c.lang ? c.lang : ""));
        EXPECT_EQ(value("PATH"), QStringLiteral("/usr/bin:/bin"));
    }
}

// Under LANG=C a program started through the shell still sees UTF-8, and
// mediainfo still reads a file whose name has accents.
TEST_F(ShellTest, ToolsUnderACLocaleReadAccentedNames) {
    // These two would override LANG, so they are removed for the C locale to take effect.
    TestSupport::ScopedEnv all("LC_ALL", nullptr);
    TestSupport::ScopedEnv ctype("LC_CTYPE", nullptr);
    TestSupport::ScopedEnv lang("LANG", "C");
    EXPECT_EQ(Shell::Run(QStringLiteral("locale charmap")).trimmed(), QStringLiteral("UTF-8"));
    // Stays in force to the end of the test, so mediainfo below also runs under POSIX.
    TestSupport::ScopedEnv posix("LC_ALL", "POSIX");
    EXPECT_EQ(Shell::Run(QStringLiteral("locale charmap")).trimmed(), QStringLiteral("UTF-8"));

    const QString clip = TestSupport::makeClip({.duration = 1.0, .audioStreams = 0});
    ASSERT_FALSE(clip.isEmpty());
    const QString accented =
        TestSupport::copyClipTo(clip, home().path(QStringLiteral("Vidéos/Été à Noël.mp4")));
    int code = -1;
    const QString out = Shell::Run(QStringLiteral("mediainfo --Inform=\"Video;%Width%x%Height%\" ") +
                                       QuoteForShell(accented), &code);
    EXPECT_EQ(code, 0);
    // A size can only be printed if the accented file was really opened and read.
    EXPECT_EQ(out.trimmed(), QStringLiteral("320x240"));
}
