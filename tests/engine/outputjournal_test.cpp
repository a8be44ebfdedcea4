// A program killed in the middle of a run leaves no process behind, and its
// next start puts back the older output it had set aside.

#include "engine/outputfile.h"
#include "engine/outputjournal.h"
#include "framework/filelock.h"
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
#include <memory>
#include <unistd.h>

namespace {

const QByteArray kOlder = "la version d'hier, à garder";

QString journalFolder() { return Framework::SpecialFolder::Preferences() + QStringLiteral("/sorties en cours"); }

// The journals there (the lock of this program's own stays while it runs).
QStringList journalsLeft() { return QDir(journalFolder()).entryList({QStringLiteral("*.json")}, QDir::Files); }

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

// A child copy of this test program running one of the DISABLED_ cases
// below, in the given home, once it has said it is at work.
std::unique_ptr<QProcess> startChild(const char *test, const TestSupport::TempHome &home,
                                     const QList<QPair<QString, QString>> &values) {
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTRELO_TEST_CONFIG"), home.config());
    for (const auto &[name, value] : values)
        env.insert(name, value);
    program->setProcessEnvironment(env);
    program->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=OutputJournalChild.") + QLatin1String(test),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!program->waitForStarted())
        return nullptr;
    QByteArray said;
    for (int i = 0; i < 200 && !said.contains("en cours"); ++i) {
        program->waitForReadyRead(50);
        said += program->readAllStandardOutput();
    }
    if (!said.contains("en cours")) {
        ADD_FAILURE() << said.toStdString();
        return nullptr;
    }
    return program;
}

void killChild(QProcess &program) {
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished(5000);
}

// Run by the tests below in a child copy: a copy of the program that starts
// writing a movie (half of it written) and is killed before it ends.
TEST(OutputJournalChild, DISABLED_WritesUntilKilled) {
    const QString out = qEnvironmentVariable("VANTRELO_TEST_OUTPUT");
    if (out.isEmpty())
        GTEST_SKIP() << "run by the copies tests";
    qputenv("XDG_CONFIG_HOME", qgetenv("VANTRELO_TEST_CONFIG"));
    Module1::OutputGuard guard(out);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("moitié écrite par A");
    file.close();
    std::printf("en cours\n");
    std::fflush(stdout);
    QThread::sleep(60);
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

        auto program = startChild("DISABLED_ConvertsUntilKilled", home,
                                  {{QStringLiteral("VANTRELO_TEST_OUTPUT"), out}, {QStringLiteral("VANTRELO_TEST_LINE"), line}});
        ASSERT_TRUE(program);
        // ffmpeg is writing the new file.
        for (int i = 0; i < 200 && QFileInfo(out).size() <= kOlder.size(); ++i)
            QThread::msleep(50);
        ASSERT_GT(QFileInfo(out).size(), kOlder.size());
        ASSERT_EQ(hiddenBeside(QFileInfo(out).path()).size(), 1);
        const QList<pid_t> run = descendants(static_cast<pid_t>(program->processId()));
        ASSERT_GE(run.size(), 2) << line.toStdString();  // the shell or the adapter, and ffmpeg

        killChild(*program);
        ASSERT_EQ(program->state(), QProcess::NotRunning);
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
        EXPECT_TRUE(journalsLeft().isEmpty());
    }
}

// Two copies of the program with one home: A is killed while it writes a
// movie, B writes the same movie again and finishes. What A left must not
// undo B's work at the next start, with or without an older movie of that
// name (the user's older one is then kept, hidden, and said where).
TEST(OutputJournal, ACopyKilledMidWriteNeverUndoesAnotherCopysFinishedMovie) {
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "with an older movie" : "a new movie");
        TestSupport::TempHome home;
        const QString out = home.path(QStringLiteral("films/")) + QStringLiteral("mon film.mov");
        if (older)
            TestSupport::writeFile(out, kOlder);
        auto a = startChild("DISABLED_WritesUntilKilled", home, {{QStringLiteral("VANTRELO_TEST_OUTPUT"), out}});
        ASSERT_TRUE(a);
        ASSERT_EQ(TestSupport::readFile(out), QByteArray("moitié écrite par A"));
        killChild(*a);

        // B, this program, runs the same join to the same name.
        {
            Module1::OutputGuard guard(out);
            ASSERT_TRUE(guard.Ready());
            TestSupport::writeFile(out, "le film de B, complet");
            guard.Commit();
        }

        // The next start.
        const QStringList done = Module1::OutputJournal::RecoverAbandoned();
        EXPECT_EQ(TestSupport::readFile(out), QByteArray("le film de B, complet"));
        const QStringList hidden = hiddenBeside(QFileInfo(out).path());
        if (older) {
            ASSERT_EQ(hidden.size(), 1);
            const QString kept = QFileInfo(out).path() + QLatin1Char('/') + hidden.first();
            EXPECT_EQ(TestSupport::readFile(kept), kOlder);
            EXPECT_EQ(done, QStringList{out + QStringLiteral(" a été écrit depuis par un autre programme : laissé tel "
                                                             "quel, l'ancienne version est conservée sous ") +
                                        kept});
        } else {
            EXPECT_TRUE(hidden.isEmpty());
            EXPECT_EQ(done, QStringList{out + QStringLiteral(" a été écrit depuis par un autre programme : laissé tel quel")});
        }
        EXPECT_TRUE(journalsLeft().isEmpty());
    }
}

// A copy that runs where process numbers mean something else (a sandbox, a
// home shared with another machine): its journal's name gives no process
// that runs here, yet it still writes. Its older movie stays aside until it
// is really gone.
TEST(OutputJournal, ACopyStillRunningUnderAnotherViewOfProcessesIsLeftAlone) {
    TestSupport::TempHome home;
    const QString out = home.path(QStringLiteral("films/")) + QStringLiteral("mon film.mov");
    TestSupport::writeFile(out, kOlder);
    auto a = startChild("DISABLED_WritesUntilKilled", home, {{QStringLiteral("VANTRELO_TEST_OUTPUT"), out}});
    ASSERT_TRUE(a);
    // Seen from here, the journal of A names a process that does not run.
    const QDir journals(journalFolder());
    const QStringList files = journals.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files)
        ASSERT_TRUE(QFile::rename(journals.filePath(name),
                                  journals.filePath(QStringLiteral("4194303-1.") + QFileInfo(name).suffix())));

    EXPECT_TRUE(Module1::OutputJournal::RecoverAbandoned().isEmpty());
    EXPECT_EQ(TestSupport::readFile(out), QByteArray("moitié écrite par A"));
    EXPECT_EQ(hiddenBeside(QFileInfo(out).path()).size(), 1);

    killChild(*a);
    EXPECT_EQ(Module1::OutputJournal::RecoverAbandoned(), QStringList{QStringLiteral("remis en place : ") + out});
    EXPECT_EQ(TestSupport::readFile(out), kOlder);
    EXPECT_TRUE(hiddenBeside(QFileInfo(out).path()).isEmpty());
    EXPECT_TRUE(journalsLeft().isEmpty());
}

// The file a journal entry gives for a file it recorded: device, inode,
// size, modification and birth times (nanoseconds), as the program stores them.
QString identity(const QString &path) {
    const auto id = Module1::OutputJournal::FileIdentity::Of(path);
    return id ? QStringLiteral("%1:%2:%3:%4:%5").arg(id->device).arg(id->inode).arg(id->size).arg(id->modified).arg(id->born) : QString();
}

class OutputJournalFiles : public TestSupport::TempHomeTest {
protected:
    struct Left {
        QString path, aside, made, older; // identities as identity() gives them
    };
    // A journal as a program left it, with its lock file, which nobody
    // holds when the program is gone.
    static void leave(const QString &name, const QList<Left> &entries) {
        QJsonArray list;
        for (const Left &e : entries)
            list.append(QJsonObject{{QStringLiteral("sortie"), e.path},
                                    {QStringLiteral("ancienne"), e.aside},
                                    {QStringLiteral("sortie_id"), e.made},
                                    {QStringLiteral("ancienne_id"), e.older}});
        TestSupport::writeFile(journalFolder() + QLatin1Char('/') + name + QStringLiteral(".json"),
                               QJsonDocument(list).toJson());
        TestSupport::writeFile(journalFolder() + QLatin1Char('/') + name + QStringLiteral(".verrou"), QByteArray());
    }
};

TEST_F(OutputJournalFiles, WhatADeadProgramLeftIsPutRightAndALivingOnesIsLeft) {
    const QString f = home().path(QStringLiteral("films/"));
    const auto file = [&f](const char *name, const QByteArray &content) {
        return TestSupport::writeFile(f + QString::fromUtf8(name), content);
    };
    const QString aOld = file(".a.mp4.ancien-1", "ancien a"), a = file("a.mp4", "moitié de a");
    const QString b = file("b.mp4", "moitié de b");                                  // no older file: incomplete
    const QString c = file("c.mp4", "moitié de c"); // its older file removed by hand since: still incomplete
    const QString dOld = file(".d.mp4.ancien-1", "ancien d"), d = f + QStringLiteral("d.mp4"); // the new one not begun
    const QString eOld = file(".e.mp4.ancien-1", "ancien e"), e = file("e.mp4", "e en cours"); // a living program's
    // Written again since by another copy of the program: a new file under the name.
    const QString g = file("g.mp4", "g, première copie");
    const QString gMade = identity(g);
    QFile::remove(g);
    file("g.mp4", "g, terminé par une autre copie");
    const QString hOld = file(".h.mp4.ancien-1", "ancien h"), h = file("h.mp4", "moitié de h");
    const QString hMade = identity(h);
    QFile::remove(h);
    file("h.mp4", "h, terminé par une autre copie");
    // The hidden older file was changed since it was set aside: not ours any more.
    const QString iOld = file(".i.mp4.ancien-1", "ancien i"), i = file("i.mp4", "moitié de i");
    const QString iOlder = identity(iOld);
    QThread::msleep(20);
    file(".i.mp4.ancien-1", "autre chose, plus long");

    leave(QStringLiteral("mort"), {{a, aOld, identity(a), identity(aOld)},
                                   {b, QString(), identity(b), QString()},
                                   {c, f + QStringLiteral(".c.mp4.ancien-1"), identity(c), QStringLiteral("1:2:3:4:5")},
                                   {d, dOld, QString(), identity(dOld)},
                                   {g, QString(), gMade, QString()},
                                   {h, hOld, hMade, identity(hOld)},
                                   {i, iOld, identity(i), iOlder}});
    leave(QStringLiteral("vivant"), {{e, eOld, identity(e), identity(eOld)}});
    Framework::FileLock living;
    ASSERT_EQ(living.Hold(journalFolder() + QStringLiteral("/vivant.verrou")), Framework::FileLock::Taken);

    const QStringList done = Module1::OutputJournal::RecoverAbandoned();
    EXPECT_EQ(TestSupport::readFile(a), "ancien a");
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_EQ(TestSupport::readFile(d), "ancien d");
    EXPECT_EQ(TestSupport::readFile(e), "e en cours");
    EXPECT_EQ(TestSupport::readFile(eOld), "ancien e");
    EXPECT_EQ(TestSupport::readFile(g), "g, terminé par une autre copie");
    EXPECT_EQ(TestSupport::readFile(h), "h, terminé par une autre copie");
    EXPECT_EQ(TestSupport::readFile(hOld), "ancien h");
    EXPECT_EQ(TestSupport::readFile(i), "moitié de i");
    EXPECT_EQ(TestSupport::readFile(iOld), "autre chose, plus long");
    EXPECT_EQ(done, (QStringList{QStringLiteral("remis en place : ") + a,
                                 QStringLiteral("fichier incomplet supprimé : ") + b,
                                 QStringLiteral("fichier incomplet supprimé : ") + c,
                                 QStringLiteral("remis en place : ") + d,
                                 g + QStringLiteral(" a été écrit depuis par un autre programme : laissé tel quel"),
                                 h + QStringLiteral(" a été écrit depuis par un autre programme : laissé tel quel, "
                                                    "l'ancienne version est conservée sous ") + hOld,
                                 iOld + QStringLiteral(" a changé depuis : laissé tel quel")}))
        << done.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QDir(journalFolder()).entryList(QDir::Files),
              (QStringList{QStringLiteral("vivant.json"), QStringLiteral("vivant.verrou")}));
}

// A decided write leaves nothing in the journal, whichever way it went.
TEST_F(OutputJournalFiles, DecidedWritesLeaveNoJournal) {
    const QString out = home().path(QStringLiteral("films/")) + QStringLiteral("sortie.mp4");
    for (bool keep : {true, false}) {
        TestSupport::writeFile(out, kOlder);
        {
            Module1::OutputGuard guard(out);
            EXPECT_EQ(journalsLeft().size(), 1);
            TestSupport::writeFile(out, "nouvelle");
            if (keep)
                guard.Commit();
        }
        EXPECT_TRUE(journalsLeft().isEmpty());
        EXPECT_EQ(TestSupport::readFile(out), keep ? QByteArray("nouvelle") : kOlder);
        EXPECT_TRUE(Module1::OutputJournal::RecoverAbandoned().isEmpty());
    }
}

// A disk that fills while the journal is written keeps it as it last stood:
// what it recorded before is still there to put right.
TEST_F(OutputJournalFiles, AFullDiskKeepsTheJournalAsItLastStood) {
    const QString first = home().path(QStringLiteral("films/")) + QStringLiteral("un.mov");
    const QString second = home().path(QStringLiteral("films/")) + QStringLiteral("deux.mov");
    TestSupport::writeFile(first, kOlder);
    Module1::OutputGuard one(first);
    const QStringList journals = QDir(journalFolder()).entryList({QStringLiteral("*.json")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const QString path = journalFolder() + QLatin1Char('/') + journals.first();
    const QByteArray before = TestSupport::readFile(path);
    ASSERT_TRUE(before.contains("un.mov"));
    {
        TestSupport::FileSizeLimit full(64);
        Module1::OutputGuard two(second);
        EXPECT_EQ(TestSupport::readFile(path), before);
    }
    one.Discard();
    EXPECT_EQ(TestSupport::readFile(first), kOlder);
}

} // namespace
