// A program killed in the middle of a run leaves no process behind, and its
// next start puts back the older output it had set aside.

#include "engine/outputfile.h"
#include "engine/outputjournal.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"
#include "support/hostile.h"
#include "support/temphome.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QByteArray kOlder = "la version d'hier, à garder";

QString journalFolder() { return Framework::SpecialFolder::Preferences() + QStringLiteral("/sorties en cours"); }

QStringList hiddenBeside(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
}

// The processes whose parent is pid, and theirs, from /proc.
QList<pid_t> descendants(pid_t pid) {
    QList<pid_t> found;
    QDirIterator it(QStringLiteral("/proc/%1/task").arg(pid));
    while (it.hasNext()) {
        QFile children(it.next() + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' '))
            if (const pid_t c = child.trimmed().toInt(); c > 0) {
                found << c;
                found << descendants(c);
            }
    }
    return found;
}

// Run in a child copy of this test program by the test below: writes the
// older file's replacement with ffmpeg, through the shell and the adapter,
// until it is killed.
TEST(OutputJournalChild, DISABLED_ConvertsUntilKilled) {
    const QString out = qEnvironmentVariable("VANTRELO_TEST_OUTPUT");
    if (out.isEmpty())
        GTEST_SKIP() << "run by KillingTheProgramLeavesNoProcessAndTheOlderOutputComesBack";
    qputenv("XDG_CONFIG_HOME", qgetenv("VANTRELO_TEST_CONFIG"));
    Module1::OutputGuard guard(out);
    Framework::Shell run;
    const QString ffmpeg = Framework::QuoteForShell(Framework::SpecialFolder::ExecutableFolder() + QStringLiteral("/ffmpeg"));
    run.Start(qEnvironmentVariable("VANTRELO_TEST_LINE").arg(ffmpeg, Framework::QuoteForShell(out)));
    std::printf("en cours\n");
    std::fflush(stdout);
    run.WaitForFinished(60000);
}

TEST(OutputJournal, KillingTheProgramLeavesNoProcessAndTheOlderOutputComesBack) {
    // The shell replaces itself with a lone command, and stays for a list of them.
    const QString lines[] = {
        QStringLiteral("%1 -y -re -f lavfi -i testsrc=size=160x120:rate=25 -t 30 -c:v mpeg4 -flush_packets 1 %2"),
        QStringLiteral("%1 -y -re -f lavfi -i testsrc=size=160x120:rate=25 -t 30 -c:v mpeg4 -flush_packets 1 %2; sleep 30; echo fini"),
    };
    for (const QString &line : lines) {
        TestSupport::TempHome home;
        const QString out = home.path(QStringLiteral("films/")) + QStringLiteral("sortie.ts");
        TestSupport::writeFile(out, kOlder);

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTRELO_TEST_OUTPUT"), out);
        env.insert(QStringLiteral("VANTRELO_TEST_CONFIG"), home.config());
        env.insert(QStringLiteral("VANTRELO_TEST_LINE"), line);
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=OutputJournalChild.DISABLED_ConvertsUntilKilled"),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(program.waitForStarted());
        QByteArray said;
        for (int i = 0; i < 200 && !said.contains("en cours"); ++i) {
            program.waitForReadyRead(50);
            said += program.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("en cours")) << said.toStdString();
        // ffmpeg is writing the new file.
        for (int i = 0; i < 200 && QFileInfo(out).size() <= kOlder.size(); ++i)
            QThread::msleep(50);
        ASSERT_GT(QFileInfo(out).size(), kOlder.size());
        ASSERT_EQ(hiddenBeside(QFileInfo(out).path()).size(), 1);
        const QList<pid_t> run = descendants(static_cast<pid_t>(program.processId()));
        ASSERT_GE(run.size(), 2) << line.toStdString();  // the shell or the adapter, and ffmpeg

        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        ASSERT_TRUE(program.waitForFinished(5000));
        for (pid_t pid : run)
            for (int i = 0; i < 100 && TestSupport::processRuns(pid); ++i)
                QThread::msleep(50);
        for (pid_t pid : run)
            EXPECT_FALSE(TestSupport::processRuns(pid)) << pid << " outlived the program: " << line.toStdString();
        const qint64 stopped = QFileInfo(out).size();
        QThread::msleep(300);
        EXPECT_EQ(QFileInfo(out).size(), stopped) << "still written";

        // The next start.
        const QStringList done = Module1::OutputJournal::RecoverAbandoned();
        EXPECT_EQ(done, QStringList{QStringLiteral("remis en place : ") + out});
        EXPECT_EQ(TestSupport::readFile(out), kOlder);
        EXPECT_TRUE(hiddenBeside(QFileInfo(out).path()).isEmpty());
        EXPECT_TRUE(QDir(journalFolder()).entryList(QDir::Files).isEmpty());
    }
}

class OutputJournalFiles : public TestSupport::TempHomeTest {
protected:
    // A journal as a program that no longer runs left it (its number and a start time no process has).
    static void leave(const QString &name, const QList<QPair<QString, QString>> &entries) {
        QJsonArray list;
        for (const auto &[path, aside] : entries)
            list.append(QJsonObject{{QStringLiteral("sortie"), path}, {QStringLiteral("ancienne"), aside}});
        TestSupport::writeFile(journalFolder() + QLatin1Char('/') + name, QJsonDocument(list).toJson());
    }
};

TEST_F(OutputJournalFiles, WhatADeadProgramLeftIsPutRightAndALivingOnesIsLeft) {
    const QString f = home().path(QStringLiteral("films/"));
    TestSupport::writeFile(f + QStringLiteral(".a.mp4.ancien-1"), "ancien a");
    TestSupport::writeFile(f + QStringLiteral("a.mp4"), "moitié de a");
    TestSupport::writeFile(f + QStringLiteral("b.mp4"), "moitié de b");           // no older file: incomplete
    TestSupport::writeFile(f + QStringLiteral("c.mp4"), "c, terminé");             // older already removed: committed
    TestSupport::writeFile(f + QStringLiteral(".d.mp4.ancien-1"), "ancien d");    // the new one not begun
    TestSupport::writeFile(f + QStringLiteral(".e.mp4.ancien-1"), "ancien e");    // a living program's
    TestSupport::writeFile(f + QStringLiteral("e.mp4"), "e en cours");
    leave(QString::number(::getpid()) + QStringLiteral("-1.json"),
          {{f + QStringLiteral("a.mp4"), f + QStringLiteral(".a.mp4.ancien-1")},
           {f + QStringLiteral("b.mp4"), QString()},
           {f + QStringLiteral("c.mp4"), f + QStringLiteral(".c.mp4.ancien-1")},
           {f + QStringLiteral("d.mp4"), f + QStringLiteral(".d.mp4.ancien-1")}});
    const QString living = QString::number(::getppid()) + QLatin1Char('-') + Framework::ProcessStartTime(::getppid()) + QStringLiteral(".json");
    leave(living, {{f + QStringLiteral("e.mp4"), f + QStringLiteral(".e.mp4.ancien-1")}});

    const QStringList done = Module1::OutputJournal::RecoverAbandoned();
    EXPECT_EQ(done.size(), 3) << done.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TestSupport::readFile(f + QStringLiteral("a.mp4")), "ancien a");
    EXPECT_FALSE(QFileInfo::exists(f + QStringLiteral("b.mp4")));
    EXPECT_EQ(TestSupport::readFile(f + QStringLiteral("c.mp4")), "c, terminé");
    EXPECT_EQ(TestSupport::readFile(f + QStringLiteral("d.mp4")), "ancien d");
    EXPECT_EQ(TestSupport::readFile(f + QStringLiteral("e.mp4")), "e en cours");
    EXPECT_EQ(QDir(journalFolder()).entryList(QDir::Files), QStringList{living});
}

// A decided write leaves nothing in the journal, whichever way it went.
TEST_F(OutputJournalFiles, DecidedWritesLeaveNoJournal) {
    const QString out = home().path(QStringLiteral("films/")) + QStringLiteral("sortie.mp4");
    for (bool keep : {true, false}) {
        TestSupport::writeFile(out, kOlder);
        {
            Module1::OutputGuard guard(out);
            EXPECT_EQ(QDir(journalFolder()).entryList(QDir::Files).size(), 1);
            TestSupport::writeFile(out, "nouvelle");
            if (keep)
                guard.Commit();
        }
        EXPECT_TRUE(QDir(journalFolder()).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(TestSupport::readFile(out), keep ? QByteArray("nouvelle") : kOlder);
        EXPECT_TRUE(Module1::OutputJournal::RecoverAbandoned().isEmpty());
    }
}

} // namespace
