// Import benchmark (run by hand: --gtest_also_run_disabled_tests
// --gtest_filter='*ImportBench*'): 50 files of 10 s in several containers,
// imported into the shown main window, beside the same mediainfo commands
// (read back from the trace log) and one ffmpeg thumbnail per file run
// alone in one shell loop.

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
#include "medialist/joblistview.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>
#include <gtest/gtest.h>
#include <iostream>

using TestSupport::ClipSpec;

namespace {

class ImportBench : public AppTest {};

double runScript(const QString &path, const QStringList &lines) {
    TestSupport::writeFile(path, lines.join(QLatin1Char('\n')).toUtf8() + "\n");
    QElapsedTimer t;
    t.start();
    int code = -1;
    Framework::Shell::Run(QStringLiteral("/bin/sh ") + Framework::QuoteForShell(path), &code);
    EXPECT_EQ(code, 0);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

TEST_F(ImportBench, DISABLED_FiftyFilesAgainstTheirCommandsInAShellLoop) {
    const char *containers[] = {"mp4", "mov", "mkv", "ts", "avi", "mpg", "m2ts"};
    QStringList sources;
    for (const char *container : containers) {
        ClipSpec spec;
        spec.container = QString::fromLatin1(container);
        spec.width = 640;
        spec.height = 360;
        spec.duration = 10;
        spec.audioStreams = spec.container == QLatin1String("mkv") ? 2 : 1;
        spec.subtitle = spec.container == QLatin1String("mkv");
        sources << TestSupport::makeClip(spec);
        ASSERT_FALSE(sources.last().isEmpty());
    }
    const QString folder = home().path(QStringLiteral("bench/files"));
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < 50; ++i) {
        const QString source = sources.at(i % sources.size());
        files << TestSupport::copyClipTo(source, folder + QStringLiteral("/f%1.").arg(i, 2, 10, QLatin1Char('0')) +
                                                     QFileInfo(source).suffix());
    }

    Window1 *w = openWindow();
    w->CheckBox1->setChecked(true);
    w->show();
    for (int i = 0; i < 100 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile::remove(Module1::TracePath());

    QElapsedTimer t;
    t.start();
    for (const QString &f : files)
        Module1::Import_videofile(f);
    const double importMs = t.nsecsElapsed() / 1e6;
    ASSERT_EQ(w->ListBox1->Rows()->ListCount(), 50);

    // The mediainfo commands the import ran, as the trace log has them.
    QFile log(Module1::TracePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList mediainfo;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral(" :: get_mediainfo::"));
        if (at >= 0 && line.contains(QStringLiteral(" --Inform=")))
            mediainfo << line.mid(at + 19) + QStringLiteral(" >/dev/null");
    }
    // One thumbnail per file, as ffmpeg makes it where the movie layer is not used.
    QStringList thumbnails;
    const QString ffmpeg = Module1::get_cmd_soft(QStringLiteral("ffmpeg"));
    const QString picture = Framework::SpecialFolder::Temporary() + QStringLiteral("/bench.jpg");
    for (int i = 0; i < files.size(); ++i)
        thumbnails << ffmpeg + QStringLiteral(" -y -i ") + Module1::Quote(files.at(i)) + QStringLiteral(" -s ") +
                          QStringLiteral("%1x64").arg(w->ListBox1->Rows()->Thumbnail(i).width()) +
                          QStringLiteral(" -vframes 1 -f mjpeg ") + Module1::Quote(picture) +
                          QStringLiteral(" >/dev/null 2>&1");
    const double mediainfoMs = runScript(home().path(QStringLiteral("bench/mediainfo.sh")), mediainfo);
    const double thumbMs = runScript(home().path(QStringLiteral("bench/thumbs.sh")), thumbnails);

    const double n = files.size();
    std::cout << "files: " << files.size() << ", mediainfo runs: " << mediainfo.size() << "\n"
              << "import: " << importMs / n << " ms per file\n"
              << "shell loop, mediainfo only: " << mediainfoMs / n << " ms per file (ratio " << importMs / mediainfoMs
              << ")\n"
              << "shell loop, mediainfo and an ffmpeg thumbnail: " << (mediainfoMs + thumbMs) / n
              << " ms per file (ratio " << importMs / (mediainfoMs + thumbMs) << ")\n";
}
