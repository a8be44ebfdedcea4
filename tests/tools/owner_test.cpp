// The adapter and tsMuxeR end their work with the program that asked for it
// (named by VANTRELO_OWNER): they start nothing once it is gone and kill
// their ffmpeg when it goes during the run.

#include "real_tool.h"
#include "support/clips.h"
#include "support/hostile.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Starts the tools with an owner written as "pid:start time" in their environment. The tests vary
// that owner: one that dies, one that does not match, and one that lives.
class OwnerRun : public TestSupport::TempHomeTest {
protected:
    // The start time is read in the same way as the tools' library reads it, so a mark made for a
    // living process matches. The pid alone could belong to a later process.
    static QString mark(qint64 pid) {
        return QString::number(pid) + QLatin1Char(':') + QString::fromStdString(LegacyFfmpeg::processStartTime(pid));
    }
    // Returns void because ASSERT_TRUE needs it. A failed start leaves only this helper, not the
    // calling test.
    static void start(QProcess &p, const QString &program, const QStringList &args, const QString &owner) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTRELO_OWNER"), owner);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Runs in the child between fork and exec. The tool then leads a process group of its own,
        // so a signal sent to that group does not reach the test program.
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted());
    }
};

TEST_F(OwnerRun, AnOwnerThatGoesDuringTheRunEndsFfmpeg) {
    QProcess owner;
    // Any process that outlasts the test would do as owner; it is killed long before its 60
    // seconds are over.
    owner.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(owner.waitForStarted());
    const QString out = home().path(QStringLiteral("sortie.mp4"));
    QProcess adapter;
    // With -re the 30 seconds of test picture are read at normal speed, so the encode is still
    // running when the owner is killed.
    start(adapter, TestSupport::binDir() + QStringLiteral("/ffmpeg"),
          {QStringLiteral("-y"), QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
           QStringLiteral("testsrc=size=160x120:rate=25"), QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-c:v"),
           QStringLiteral("mpeg4"), out},
          mark(owner.processId()));
    QByteArray log;
    // Waits at most 300 times 50 ms, about 15 seconds. The text is gathered in log, so a progress
    // mark split between two reads is still found.
    for (int i = 0; i < 300 && !log.contains("time=00:00:01"); ++i) {
        adapter.waitForReadyRead(50);
        log += adapter.readAll();
    }
    ASSERT_TRUE(log.contains("time=00:00:01")) << log.toStdString();
    // Linux lists here the children started by the adapter's main thread. It must be read while
    // the adapter lives. With two children the text would hold two numbers, toInt would give 0 and
    // the check below would fail.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(adapter.processId()));
    ASSERT_TRUE(children.open(QIODevice::ReadOnly));
    const pid_t ffmpeg = children.readAll().trimmed().toInt();
    ASSERT_GT(ffmpeg, 0);

    owner.kill();
    // Also reaps the owner, so that its pid is really gone and not left as a zombie.
    ASSERT_TRUE(owner.waitForFinished(5000));
    // Five seconds is far less than what remains of the 30 second encode, so an adapter that
    // merely finished its work cannot pass.
    ASSERT_TRUE(adapter.waitForFinished(5000)) << "the adapter outlived its owner";
    log += adapter.readAll();
    // 137 is 128 + 9, the shell's way of reporting an end by SIGKILL.
    EXPECT_EQ(adapter.exitCode(), 137) << log.toStdString();
    EXPECT_TRUE(log.contains("s'est arrêté")) << log.toStdString();
    EXPECT_FALSE(TestSupport::processRuns(ffmpeg));
}

// A program gone before the run starts (or a number now used by another
// process, told apart by its start time): nothing runs, nothing is written.
TEST_F(OwnerRun, NothingStartsOnceTheOwnerIsGone) {
    const QString folder = home().path(QStringLiteral("films/"));
    TestSupport::ClipSpec spec;
    spec.container = QStringLiteral("m2ts");
    spec.duration = 1.0;
    spec.name = QStringLiteral("owner");
    const QString clip = TestSupport::makeClip(spec);
    const QString meta = TestSupport::writeFile(folder + QStringLiteral("x.meta"),
                                                "MUXOPT --vbr\nV_MPEG4/ISO/AVC, \"" + clip.toUtf8() + "\", track=4113\n");
    // This process is alive, but 1 is not its start time: the number exists and yet names another
    // program.
    const QString reused = QString::number(::getpid()) + QStringLiteral(":1");
    struct Case {
        QString program;
        QStringList args;
        QString output;
    } cases[] = {
        {QStringLiteral("/ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-i"), clip, folder + QStringLiteral("a.mp4")},
         folder + QStringLiteral("a.mp4")},
        {QStringLiteral("/tsMuxeR"), {meta, folder + QStringLiteral("x.ts")}, folder + QStringLiteral("x.ts")},
    };
    for (const Case &c : cases) {
        QProcess p;
        start(p, TestSupport::binDir() + c.program, c.args, reused);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_NE(p.exitCode(), 0) << c.program.toStdString() << p.readAll().toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.output)) << c.program.toStdString();
        // The one file left is x.meta. Hidden files are counted too, so a temporary file left
        // behind under a dotted name would show.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.program.toStdString();
    }
    // The same runs for a living owner write their output.
    for (const Case &c : cases) {
        QProcess p;
        // Same programs and arguments with a matching mark, which shows that the refusals above
        // came from the owner and not from a bad command.
        start(p, TestSupport::binDir() + c.program, c.args, mark(::getpid()));
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        EXPECT_TRUE(QFileInfo(c.output).size() > 0) << c.program.toStdString();
    }
}

} // namespace
