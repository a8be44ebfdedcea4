// Import benchmark (run by hand: --gtest_also_run_disabled_tests
// --gtest_filter='*ImportBench*'): 50 files of 10 s in the import tests'
// shapes, imported through the shown main window's import, against what a
// user needs at the least: one full mediainfo report and one
// ffmpegthumbnailer thumbnail per file in a shell loop. Both sides run in
// turn, three times; the medians are compared.

#include "support/appfixture.h"
#include "support/clips.h"

#include "core/helpers.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"
#include "medialist/addpicture.h"
#include "medialist/import.h"
#include "medialist/importrun.h"
#include "medialist/joblistview.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>
#include <iostream>

using TestSupport::ClipSpec;

namespace {

class ImportBench : public AppTest {};

// Writes the lines to a script, runs it with /bin/sh and returns the elapsed time in milliseconds.
// The timer starts after the file is written, so only the shell and its commands are measured.
double runScript(const QString &path, const QStringList &lines) {
    TestSupport::writeFile(path, lines.join(QLatin1Char('\n')).toUtf8() + "\n");
    QElapsedTimer t;
    t.start();
    int code = -1;
    Framework::Shell::Run(QStringLiteral("/bin/sh ") + Framework::QuoteForShell(path), &code);
    // An expectation, as a fatal assertion cannot be used in a function that returns a value. The
    // shell's exit code is that of the script's last command, so an earlier command that fails
    // does not show here.
    EXPECT_EQ(code, 0);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

TEST_F(ImportBench, DISABLED_FiftyFilesAgainstTheirCommandsInAShellLoop) {
    auto spec = [](const char *container, int audio, bool subtitle) {
        ClipSpec s;
        s.container = QString::fromLatin1(container);
        s.width = 640;
        s.height = 360;
        s.duration = 10;
        s.audioStreams = audio;
        s.subtitle = subtitle;
        return s;
    };
    ClipSpec mts = spec("m2ts", 2, false);
    mts.width = 1280;
    mts.height = 720;
    mts.interlaced = true;
    ClipSpec dv = spec("avi", 1, false);
    dv.videoCodec = QStringLiteral("dvvideo");
    dv.audioCodec = QStringLiteral("pcm_s16le");
    dv.width = 720;
    dv.height = 576;
    dv.extraOutputOptions = {QStringLiteral("-ar"), QStringLiteral("48000")};
    // Each shape is paired with the suffix its copies get, which may differ from the container it
    // was made with: m2ts becomes MTS and mpg becomes vob.
    const QList<QPair<ClipSpec, QString>> shapes = {
        {spec("mp4", 1, false), QStringLiteral("mp4")}, {spec("mov", 1, false), QStringLiteral("mov")},
        {mts, QStringLiteral("MTS")},                   {spec("mkv", 2, true), QStringLiteral("mkv")},
        {dv, QStringLiteral("avi")},                    {spec("mpg", 1, false), QStringLiteral("vob")},
        {spec("mov", 0, false), QStringLiteral("mov")},
    };
    const QString folder = home().path(QStringLiteral("bench/files"));
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < 50; ++i) {
        // The seven shapes take turns: the first one gets 8 of the 50 files (0, 7, up to 49), the
        // other six get 7 each.
        const auto &[s, suffix] = shapes.at(i % shapes.size());
        const QString source = TestSupport::makeClip(s);
        ASSERT_FALSE(source.isEmpty());
        // The number is padded to two digits, f00 to f49, so every copy has a path of its own.
        files << TestSupport::copyClipTo(source, folder + QStringLiteral("/f%1.").arg(i, 2, 10, QLatin1Char('0')) + suffix);
    }

    Window1 *w = openWindow();
    w->CheckBox1->setChecked(true);
    w->show();
    // Lets the window reach the screen before anything is timed. It gives up after 100 turns, so a
    // display that never exposes the window does not hang the run.
    for (int i = 0; i < 100 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QStringList loop;
    // All thumbnails of the loop go to this one picture, each overwriting the last.
    const QString picture = Framework::SpecialFolder::Temporary() + QStringLiteral("/bench.png");
    for (const QString &f : files) {
        loop << QStringLiteral("mediainfo ") + Module1::Quote(f) + QStringLiteral(" >/dev/null");
        loop << QStringLiteral("ffmpegthumbnailer -s 160 -i ") + Module1::Quote(f) + QStringLiteral(" -o ") +
                    Module1::Quote(picture) + QStringLiteral(" >/dev/null 2>&1");
    }
    std::vector<double> imports, loops;
    int mediainfoRuns = 0;
    for (int round = 0; round < 3; ++round) {
        w->ListBox1->Rows()->DeleteAllRows();
        // The trace is removed before each round, so the count below covers this round's import
        // alone.
        QFile::remove(Module1::TracePath());
        QElapsedTimer t;
        t.start();
        Module1::ImportRun::Start(files);
        // The clock is read only after the import has ended, not when Start() returns.
        Module1::ImportRun::WaitForEnd();
        imports.push_back(t.nsecsElapsed() / 1e6);
        ASSERT_EQ(w->ListBox1->Rows()->ListCount(), 50);
        QFile log(Module1::TracePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // Counts the trace's " --Inform=" marks as mediainfo runs. Each round replaces the number,
        // so the last round's is printed.
        mediainfoRuns = int(QString::fromUtf8(log.readAll()).count(QStringLiteral(" --Inform=")));
        loops.push_back(runScript(home().path(QStringLiteral("bench/loop.sh")), loop));
    }
    // Takes its list by value, so sorting leaves the caller's order alone. With three rounds,
    // index 3 / 2 = 1 is the middle one.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // A double, so that the figures per file keep their fraction: 75 runs over 50 files print as
    // 1.5. A ratio under 1 means the import was quicker than the loop.
    const double n = files.size();
    std::cout << "files: " << files.size() << ", mediainfo runs per file: " << mediainfoRuns / n << "\n"
              << "import: " << median(imports) / n << " ms per file\n"
              << "shell loop, one mediainfo report and one ffmpegthumbnailer: " << median(loops) / n
              << " ms per file\nratio " << median(imports) / median(loops) << "\n";
}
