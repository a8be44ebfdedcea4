// Benchmark, not a timed test (disabled; run with
//   test_quicktime --gtest_also_run_disabled_tests --gtest_filter='*BenchRecompress*'):
// a 30 s 720p25 clip recompressed to "mp4v" and to "avc1" through the
// Quicktime tab's button, against ffmpeg with the same encoder, quantiser or
// CRF and threads, copying the sound the same way.

#include "medialist/filelistmodel.h"
#include "qtkit/codeclist.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <cstdio>

namespace {
// For each codec type the single row is converted through the window's button and timed, then the
// ffmpeg program does the same conversion from the same source. The encoder and its quality
// setting are taken from the codec list for both, so the printed ratio compares the work around
// the encoder. No speed is demanded.
class BenchRecompress : public BatchRigTest {};
} // namespace

TEST_F(BenchRecompress, DISABLED_ThirtySeconds720pAgainstFfmpeg) {
    TestSupport::ClipSpec s;
    s.width = 1280;
    s.height = 720;
    // VANTRELO_BENCH_SECONDS replaces the 30 seconds.
    s.duration = qEnvironmentVariableIsSet("VANTRELO_BENCH_SECONDS") ? qEnvironmentVariableIntValue("VANTRELO_BENCH_SECONDS") : 30;
    s.container = QStringLiteral("mov");
    s.name = QStringLiteral("bench720");
    const QString clip = TestSupport::makeClip(s);
    ASSERT_FALSE(clip.isEmpty());
    const QString src = source(QStringLiteral("bench.mov"), clip);
    const int quality = 70;

    for (const char *type : {"mp4v", "avc1"}) {
        TestSupport::ScriptedDialogs dialogs;
        const QtKit::Codec codec = QtKit::codecOfType(QString::fromLatin1(type));
        // The row of the previous type has to go, or the second pass would convert and time two.
        rows->DeleteAllRows();
        addRow(src, out + QStringLiteral("/ours.mp4"));
        w->PopupMenu3->setCurrentIndex(w->PopupMenu3->findData(QString::fromLatin1(type)));
        w->Slider1->setValue(quality);
        QElapsedTimer ours;
        ours.start();
        w->BevelButton10_Action();
        const double oursSeconds = ours.elapsed() / 1000.0;
        // Unlike the join, a recompression that went well shows no message, so any text here is a
        // failure.
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

        QStringList args{"-v", "error", "-y", "-i", src, "-c:v", QString::fromLatin1(codec.encoder), "-threads", "0"};
        // 0 means the encoder takes no quantiser, and the option is left out.
        if (const int q = QtKit::quantiserFor(codec, quality); q > 0)
            args << "-q:v" << QString::number(q);
        // Here -1 means no CRF, while 0 would be a real value, hence the different comparison.
        if (const int crf = QtKit::crfFor(codec, quality); crf >= 0)
            args << "-crf" << QString::number(crf);
        args << "-pix_fmt" << "yuv420p" << "-c:a" << "copy" << out + QStringLiteral("/ffmpeg.mov");
        QProcess ffmpeg;
        QElapsedTimer theirs;
        theirs.start();
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        // Allows ten minutes instead of the default 30 seconds.
        ASSERT_TRUE(ffmpeg.waitForFinished(600000));
        const double ffmpegSeconds = theirs.elapsed() / 1000.0;
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

        std::printf("%s (%s, quality %d): Quicktime_Recompresse %.2f s, ffmpeg %.2f s, ratio %.2f\n", type,
                    codec.encoder, quality, oursSeconds, ffmpegSeconds, oursSeconds / ffmpegSeconds);
    }
}
