// Benchmark, not a timed test (disabled; run with
//   test_h264 --gtest_also_run_disabled_tests --gtest_filter='BenchH264*'):
// a 60 s 720p clip converted by the "AVC H.264" tab (x264 "medium", CRF 22,
// AAC), against HandBrakeCLI with the same x264 settings, in one run. Skipped
// when HandBrakeCLI is not installed.

#include "app/window1.h"
#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <cstdio>

using namespace Module1;

namespace {
// Times a conversion started through the window's own button action, so the first figure covers
// whatever that action does besides the encode, then runs HandBrakeCLI as a child process on the
// same clip. One timer serves both, started before the action and restarted before the process, so
// the encodes don't compete for the processor. The assertions ask only that each step worked; the
// speeds and sizes are printed for a reader to judge.
class BenchH264 : public AppTest {};
} // namespace

TEST_F(BenchH264, DISABLED_OneMinuteOf720pAgainstHandBrake) {
    const QString handbrake = QStandardPaths::findExecutable(QStringLiteral("HandBrakeCLI"));
    if (handbrake.isEmpty())
        GTEST_SKIP() << "HandBrakeCLI is not installed";
    TestSupport::ClipSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.duration = 60;
    spec.name = QStringLiteral("bench720p");
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    const QString out = home().path(QStringLiteral("bench"));
    QDir().mkpath(out);

    TestSupport::ScriptedDialogs dialogs;
    Window1 *w = openWindow();
    FileListModel *rows = w->ListBox1->Rows();
    // The action must find just the row added below, or the time would cover other conversions
    // too.
    rows->DeleteAllRows();
    FileListRow r;
    r.Ticked = true;
    r.SourcePath = Framework::ShellPath(clip);
    r.DestinationPath = Framework::ShellPath(out + QStringLiteral("/vantrelo.mp4"));
    r.Info.FrameRate = 25;
    r.Info.VideoBitrate = -1;
    r.Info.SubtitleLastIndex = -1;
    rows->AddRow(r);
    w->Extension->setCurrentIndex(w->Extension->findText(QStringLiteral("MP4")));
    w->x264_device->setCurrentIndex(0);
    // Mode 2 is the CRF mode, whose value is read from x264_modeQP. Size index 0 adds no scaling,
    // and x264_Framerate holds the audio sample rate.
    w->x264_mode->setCurrentIndex(2);
    w->x264_modeQP->setValue(22);
    w->x264_Preset->setCurrentIndex(w->x264_Preset->findText(QStringLiteral("medium")));
    w->x264_dimension->setCurrentIndex(0);
    w->x264_AudioCodec->setCurrentIndex(1);
    w->x264_AudioBitrate->setCurrentIndex(w->x264_AudioBitrate->findText(QStringLiteral("128")));
    w->x264_Framerate->setCurrentIndex(w->x264_Framerate->findText(QStringLiteral("48000")));

    QElapsedTimer t;
    t.start();
    // The timer is read as soon as this returns, so the figure relies on the action coming back
    // only after the encode has ended.
    w->BevelButton15_Action();
    const double ours = t.elapsed() / 1000.0;
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // The extension is spelled as in the Extension box, hence .MP4 although the row says .mp4. A
    // missing file has size 0 and fails here too.
    ASSERT_TRUE(QFileInfo(out + QStringLiteral("/vantrelo.MP4")).size() > 0);

    QProcess hb;
    hb.setProcessChannelMode(QProcess::MergedChannels);
    t.restart();
    hb.start(handbrake, {QStringLiteral("-i"), clip, QStringLiteral("-o"), out + QStringLiteral("/handbrake.mp4"),
                         QStringLiteral("-e"), QStringLiteral("x264"), QStringLiteral("--encoder-preset"),
                         QStringLiteral("medium"), QStringLiteral("-q"), QStringLiteral("22"), QStringLiteral("-E"),
                         QStringLiteral("av_aac"), QStringLiteral("-B"), QStringLiteral("128"), QStringLiteral("-R"),
                         QStringLiteral("48"), QStringLiteral("--crop"), QStringLiteral("0:0:0:0"),
                         QStringLiteral("--non-anamorphic")});
    // Twenty minutes in milliseconds; the default wait of 30 seconds could end before a slow
    // encode does.
    ASSERT_TRUE(hb.waitForFinished(20 * 60 * 1000));
    const double theirs = t.elapsed() / 1000.0;
    ASSERT_EQ(hb.exitCode(), 0) << hb.readAll().right(2000).toStdString();

    std::printf("H.264 tab: %.1f s, HandBrakeCLI: %.1f s, ratio %.2f; sizes %lld and %lld bytes\n", ours, theirs,
                ours / theirs, static_cast<long long>(QFileInfo(out + QStringLiteral("/vantrelo.MP4")).size()),
                static_cast<long long>(QFileInfo(out + QStringLiteral("/handbrake.mp4")).size()));
}
