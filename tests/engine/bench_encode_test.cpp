// Benchmark, not a timed test (disabled; run with
//   test_engine --gtest_also_run_disabled_tests --gtest_filter='BenchEncode*'):
// five 30 s 720p clips converted to H.264/AAC through Module1::Encode, against
// the same five ffmpeg command lines run one after another by one shell.

#include "app/window1.h"
#include "core/helpers.h"
#include "core/tools.h"
#include "engine/conversionsettings.h"
#include "engine/encode.h"
#include "engine/make_ffmpeg.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <cstdio>

using namespace Module1;

namespace {
class BenchEncode : public AppTest {};
} // namespace

TEST_F(BenchEncode, DISABLED_FiveClipsThroughEncodeAgainstAShellLoop) {
    TestSupport::ScriptedDialogs dialogs;
    Window1 *w = openWindow();
    FileListModel *rows = w->ListBox1->Rows();
    rows->DeleteAllRows();
    w->Codec_video->setCurrentIndex(w->Codec_video->findText(QStringLiteral("x264")));
    w->Codec_audio->setCurrentIndex(w->Codec_audio->findText(QStringLiteral("AAC")));
    {
        const QSignalBlocker quiet(w->Extension);
        w->Extension->setCurrentIndex(w->Extension->findText(QStringLiteral("MP4")));
    }

    QStringList sources;
    for (int i = 1; i <= 5; ++i) {
        TestSupport::ClipSpec s;
        s.width = 1280;
        s.height = 720;
        // VANTRELO_BENCH_SECONDS shortens the clips to see the fixed cost of a row.
        s.duration = qEnvironmentVariableIsSet("VANTRELO_BENCH_SECONDS") ? qEnvironmentVariableIntValue("VANTRELO_BENCH_SECONDS") : 30;
        s.name = QStringLiteral("bench%1").arg(i);
        sources << TestSupport::makeClip(s);
        ASSERT_FALSE(sources.last().isEmpty());
    }
    const QString encodeDir = home().path(QStringLiteral("encode"));
    const QString shellDir = home().path(QStringLiteral("shell"));
    QDir().mkpath(encodeDir);
    QDir().mkpath(shellDir);

    // The shell side: the very command lines the batch runs, to another folder.
    const ConversionSettings settings = ReadConversionSettings(*w);
    const QString program = EncodeProgram(settings.Extension);
    QStringList commands;
    QElapsedTimer building;
    building.start();
    for (const QString &src : sources) {
        FileListRow r;
        r.SourcePath = Framework::ShellPath(src);
        r.DestinationPath = Framework::ShellPath(encodeDir + QLatin1Char('/') + QFileInfo(src).completeBaseName() + QStringLiteral(".mp4"));
        r.Info.VideoBitrate = -1;
        r.Info.AudioStream = 0;
        r.Info.SubtitleLastIndex = -1;
        r.Info.SourceWidth = r.Info.TargetWidth = 1280;
        r.Info.SourceHeight = r.Info.TargetHeight = 720;
        rows->AddRow(r);
        const QString shellDest = Framework::ShellPath(shellDir + QLatin1Char('/') + QFileInfo(src).completeBaseName() + QStringLiteral(".mp4"));
        commands << program + make_ffmpeg(settings, r.SourcePath, shellDest, r.Info, {}).arguments;
    }
    const qint64 buildMs = building.elapsed();
    // Both sides read the clips from the page cache.
    QString warm = QStringLiteral("cat");
    for (const QString &src : sources)
        warm += QLatin1Char(' ') + Quote(src);
    Framework::Shell::Run(warm + QStringLiteral(" > /dev/null"));

    // Shell, Encode, shell again: the machine's load drifts, so Encode is set
    // against the mean of the shell runs around it.
    const auto shellLoop = [&] {
        QElapsedTimer t;
        t.start();
        int code = 0;
        Framework::Shell::Run(commands.join(QStringLiteral(" > /dev/null 2>&1; ")) + QStringLiteral(" > /dev/null 2>&1"), &code);
        EXPECT_EQ(code, 0);
        return t.elapsed();
    };
    const qint64 shellBefore = shellLoop();
    QElapsedTimer t;
    t.start();
    Encode();
    const qint64 encodeMs = t.elapsed();
    const qint64 shellAfter = shellLoop();
    const double shellMs = (shellBefore + shellAfter) / 2.0;
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();

    for (const QString &src : sources) {
        const QString name = QFileInfo(src).completeBaseName() + QStringLiteral(".mp4");
        EXPECT_TRUE(TestSupport::probe(encodeDir + QLatin1Char('/') + name).ok);
        EXPECT_TRUE(TestSupport::probe(shellDir + QLatin1Char('/') + name).ok);
    }
    std::printf("BenchEncode: shell loop %lld ms and %lld ms (mean %.0f ms), Encode %lld ms, ratio %.3f "
                "(building the five argument strings: %lld ms)\n",
                static_cast<long long>(shellBefore), static_cast<long long>(shellAfter), shellMs,
                static_cast<long long>(encodeMs), double(encodeMs) / shellMs, static_cast<long long>(buildMs));
}
