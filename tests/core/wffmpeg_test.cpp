#include "core/trace.h"
#include "core/wffmpeg.h"
#include "framework/quoting.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <sys/resource.h>
#include <fcntl.h>
#include <cerrno>
#include <cstdio>

using TestSupport::TempHomeTest;

namespace {

QString ffmpegPath() {
    const QString adapter = TestSupport::binDir() + QStringLiteral("/ffmpeg");
    return QFileInfo(adapter).isExecutable() ? adapter : QStringLiteral("/usr/bin/ffmpeg");
}

// A conversion paced at real time, so it lasts about `seconds`.
QString pacedConversion(double seconds, const QString &output) {
    return QStringLiteral("%1 -hide_banner -y -re -f lavfi -i testsrc2=size=160x120:rate=25:duration=%2 "
                          "-c:v libx264 -preset ultrafast %3")
        .arg(Framework::QuoteForShell(ffmpegPath()))
        .arg(seconds)
        .arg(Framework::QuoteForShell(output));
}

int traceEntries() {
    QFile f(Module1::TracePath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        n += line.contains(" :: ");
    return n;
}

// No live process has the marker on its command line.
bool processGone(const QString &marker) {
    const QByteArray needle = marker.toUtf8();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!pid.at(0).isDigit())
            continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmd.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const bool zombie = stat.readAll().split(' ').value(2) == "Z";
        if (!zombie && cmd.readAll().contains(needle))
            return false;
    }
    return true;
}

// Acts on the console once it is up.
void whenConsoleShows(int afterMs, std::function<void(Wffmpeg *)> action) {
    QTimer::singleShot(afterMs, [action] {
        if (auto *console = qobject_cast<Wffmpeg *>(QApplication::activeModalWidget()))
            action(console);
    });
}

} // namespace

class WffmpegTest : public TempHomeTest {};

TEST_F(WffmpegTest, FollowsARealConversionAndKeepsItsOutcome) {
    const QString out = home().path(QStringLiteral("sortie.mp4"));
    QString frameLabel, timeLabel, sizeLabel, title;
    QList<bool> hintVisible;
    Wffmpeg console;
    console.setWindowTitle(QStringLiteral("sortie.mp4"));
    // Read the labels just before each tick's successor, as the user sees them.
    QTimer spy;
    QObject::connect(console.Timer1, &QTimer::timeout, &spy, [&] {
        frameLabel = console.nuFrame->text();
        timeLabel = console.temps->text();
        sizeLabel = console.filesize->text();
        hintVisible << console.StaticText1->isVisible();
    }, Qt::QueuedConnection);
    console.setProcess(new Framework::Shell);
    const int before = traceEntries();
    QElapsedTimer t;
    t.start();
    console.s->Start(pacedConversion(3, out));
    console.exec();
    const RunOutcome outcome = console.outcome();
    EXPECT_EQ(outcome.kind, RunOutcome::Done);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.ok());
    EXPECT_GE(t.elapsed(), 2900);
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_TRUE(frameLabel.startsWith(QStringLiteral("Image : "))) << frameLabel.toStdString();
    EXPECT_TRUE(timeLabel.startsWith(QStringLiteral("Temps : 00:00:0"))) << timeLabel.toStdString();
    EXPECT_TRUE(sizeLabel.startsWith(QStringLiteral("Taille : "))) << sizeLabel.toStdString();
    // One trace entry per tick: about one a second.
    const int entries = traceEntries() - before;
    EXPECT_GE(entries, 3);
    EXPECT_LE(entries, 6);
    // The hint blinks: hidden after the first tick, shown after the second.
    ASSERT_GE(hintVisible.size(), 2);
    EXPECT_FALSE(hintVisible[0]);
    EXPECT_TRUE(hintVisible[1]);
    const auto probe = TestSupport::probe(out);
    ASSERT_TRUE(probe.ok);
    EXPECT_NEAR(probe.duration, 3.0, 0.2);
}

TEST_F(WffmpegTest, EscapeAndTheCloseBoxStopALongRun) {
    struct Case {
        const char *name;
        std::function<void(Wffmpeg *)> stop;
    } cases[] = {
        {"escape", [](Wffmpeg *c) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(c, &esc);
         }},
        {"closebox", [](Wffmpeg *c) { c->close(); }},
    };
    for (const auto &c : cases) {
        const QString out = home().path(QStringLiteral("long-%1.mkv").arg(QString::fromLatin1(c.name)));
        // Stopped once the console shows a second's worth of frames (a busy
        // machine may take a while to start ffmpeg).
        QElapsedTimer sinceStop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *console = qobject_cast<Wffmpeg *>(QApplication::activeModalWidget());
            if (!console || sinceStop.isValid())
                return;
            const qint64 frames = console->nuFrame->text().mid(8).trimmed().toLongLong();
            if (frames < 25)
                return;
            sinceStop.start();
            c.stop(console);
        });
        poll.start(100);
        const RunOutcome outcome = Wffmpeg::Run(QStringLiteral("long"), pacedConversion(60, out));
        poll.stop();
        ASSERT_TRUE(sinceStop.isValid()) << c.name;
        EXPECT_EQ(outcome.kind, RunOutcome::Stopped) << c.name;
        EXPECT_FALSE(outcome.ok()) << c.name;
        EXPECT_LT(sinceStop.elapsed(), 3000) << c.name;
        EXPECT_TRUE(processGone(out)) << c.name << ": ffmpeg still runs";
        // Asked to stop, ffmpeg closed its file properly: what was made so far plays.
        const auto probe = TestSupport::probe(out);
        EXPECT_TRUE(probe.ok) << c.name;
        EXPECT_GT(probe.duration, 0.5) << c.name;
        EXPECT_LT(probe.duration, 20) << c.name;
    }
}

// The console closes the moment its run ends, not at its next tick, and
// the run's last lines travel with the outcome.
TEST_F(WffmpegTest, TheConsoleClosesAsSoonAsItsRunEnds) {
    struct Case {
        const char *command;
        RunOutcome::Kind kind;
        const char *lastLine;
    } cases[] = {
        {"echo prêt", RunOutcome::Done, "prêt"},
        {"/nonexistent/ffmpeg -i x y", RunOutcome::Failed, "not found"},
        {"printf 'ligne 1\\nfichier.mp4: No space left on device\\r\\n'; exit 1", RunOutcome::Failed,
         "fichier.mp4: No space left on device"},
    };
    for (const Case &c : cases) {
        QElapsedTimer t;
        t.start();
        const int before = traceEntries();
        const RunOutcome outcome = Wffmpeg::Run(QStringLiteral("x"), QString::fromUtf8(c.command));
        EXPECT_LT(t.elapsed(), 500) << c.command;
        EXPECT_EQ(outcome.kind, c.kind) << c.command;
        EXPECT_TRUE(outcome.lastLines.split(QLatin1Char('\n')).last().contains(QString::fromUtf8(c.lastLine)))
            << c.command << ": " << outcome.lastLines.toStdString();
        EXPECT_EQ(traceEntries() - before, 1) << c.command; // its output
    }
}

// The descriptor limit under which exactly `spare` descriptors stay free.
// Three are left rather than none: the trace log opens its file and the
// sanitizers then open a pipe of their own to check memory, while a process
// start needs four for its pipes.
static rlim_t limitLeaving(int spare) {
    int fd = 0;
    for (int found = 0;; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && ++found == spare)
            break;
    return rlim_t(fd + 1);
}

// A run that cannot start (here: too few descriptors left for its pipes)
// closes at once as failed, and the trace log says why.
TEST_F(WffmpegTest, ARunThatCannotStartTracesItsReason) {
    const int before = traceEntries();
    RunOutcome outcome;
    {
        rlimit old{};
        getrlimit(RLIMIT_NOFILE, &old);
        rlimit none = old;
        none.rlim_cur = limitLeaving(3);
        setrlimit(RLIMIT_NOFILE, &none);
        outcome = Wffmpeg::Run(QStringLiteral("x"), QStringLiteral("echo jamais"));
        setrlimit(RLIMIT_NOFILE, &old);
    }
    EXPECT_EQ(outcome.kind, RunOutcome::Failed);
    EXPECT_LT(outcome.exitCode, 0);
    EXPECT_FALSE(outcome.lastLines.isEmpty());
    EXPECT_EQ(traceEntries() - before, 1);
    QFile f(Module1::TracePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("la commande n'a pas pu démarrer (") +
                                                        outcome.lastLines + QStringLiteral(") : echo jamais")));
}

// A command that floods its output: Escape still answers within a second,
// memory stays low, and the trace keeps the start and the end of the output
// with a line saying how much was left out; the labels show the newest values.
TEST_F(WffmpegTest, AFloodingCommandStaysBoundedAndStopsOnEscape) {
    auto residentKb = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0LL;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0LL;
    };
    const qint64 traceBefore = QFileInfo(Module1::TracePath()).size();
    [[maybe_unused]] const long long rssBefore = residentKb();
    QElapsedTimer sinceEscape;
    QString frameLabel;
    whenConsoleShows(2500, [&](Wffmpeg *c) {
        frameLabel = c->nuFrame->text();
        sinceEscape.start();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(c, &esc);
    });
    // Each line counts up; "yes" alone would print the same forever.
    const RunOutcome outcome = Wffmpeg::Run(
        QStringLiteral("flot"),
        QStringLiteral("echo DÉBUT; seq 1 100000000 | sed 's/.*/frame=& fps=25 size=1kB time=00:00:01.00/'"));
    ASSERT_TRUE(sinceEscape.isValid());
    EXPECT_LT(sinceEscape.elapsed(), 1000);
    EXPECT_EQ(outcome.kind, RunOutcome::Stopped);
    EXPECT_TRUE(outcome.lastLines.contains(QStringLiteral("frame="))) << outcome.lastLines.toStdString();
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer holds freed memory in quarantine
    EXPECT_LT(residentKb() - rssBefore, 100 * 1024);
#endif
    // The labels were read from the newest output, far past the first lines.
    EXPECT_GT(frameLabel.mid(QStringLiteral("Image : ").size()).trimmed().toLongLong(), 10000) << frameLabel.toStdString();

    QFile f(Module1::TracePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(traceBefore);
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_LT(log.size(), 1024 * 1024);
    EXPECT_TRUE(log.contains(QStringLiteral("DÉBUT")));
    static const QRegularExpression omitted(QStringLiteral("\\[… (\\d+) caractères de la sortie omis …\\]"));
    const QRegularExpressionMatch m = omitted.match(log);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GT(m.captured(1).toLongLong(), 1000000);
}

TEST(ProgressValue, SlicesAfterTheFirstMarker) {
    const QString line = QStringLiteral("frame=  125 fps= 25 q=28.0 size=     256kB time=00:00:05.00 bitrate= 419.4kbits/s speed=1x\r"
                                        "frame=  150 fps= 25 q=28.0 size=     300kB time=00:00:06.00 bitrate= 419.4kbits/s\r");
    struct { QString text; const char *marker; int width; const char *value; } cases[] = {
        {line, "frame=", 5, "  125"},
        {line, "fps=", 3, " 25"},
        {line, "size=", 10, "     256kB"},
        {line, "time=", 11, "00:00:05.00"},
        {line, "time=", 4, "00:0"},
        {QStringLiteral("frame=1234567 fps=99"), "frame=", 5, "12345"},
        // ffmpeg's final line: "Lsize=" still holds the marker.
        {QStringLiteral("video:1kB audio:0kB Lsize=      12kB time=00:00:01.00"), "size=", 10, "      12kB"},
        // ffmpeg 5.1 prints N/A when it has no value yet; the next field stays out.
        {QStringLiteral("frame=    0 fps=0.0 q=0.0 size=N/A time=N/A bitrate=N/A"), "time=", 11, "N/A"},
        {QStringLiteral("size=N/A time=N/A"), "size=", 10, "N/A"},
        {QStringLiteral("fps=1 q=2"), "fps=", 3, "1"},
        {QStringLiteral("nothing here"), "frame=", 5, ""},
        {QStringLiteral("TIME=00:01"), "time=", 11, "00:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Module1::ProgressValue(c.text, QString::fromLatin1(c.marker), c.width).toStdString(), c.value)
            << c.text.toStdString() << " / " << c.marker;
}

// Benchmark (run with --gtest_also_run_disabled_tests): the time the console
// adds to short runs, against the same commands run without it.
TEST_F(WffmpegTest, DISABLED_BenchShortRuns) {
    const QString out = home().path(QStringLiteral("court.mp4"));
    const QString command = pacedConversion(0.4, out).replace(QStringLiteral(" -re "), QStringLiteral(" "));
    const int runs = 5;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) {
        int code = -1;
        Framework::Shell::Run(command, &code);
        ASSERT_EQ(code, 0);
    }
    const qint64 plain = t.restart();
    for (int i = 0; i < runs; ++i)
        ASSERT_TRUE(Wffmpeg::Run(QStringLiteral("court"), command).ok());
    const qint64 console = t.elapsed();
    std::printf("%d short runs: plain %lld ms, in the console %lld ms, ratio %.2f\n", runs, (long long)plain,
                (long long)console, double(console) / double(plain));
}
