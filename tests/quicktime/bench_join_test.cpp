// Benchmark, not a timed test (disabled; run with
//   test_quicktime --gtest_also_run_disabled_tests --gtest_filter='*BenchJoin*'):
// three 20 s 720p clips joined at 1280x720 in "avc1" with a centred title of
// size 10 through the join tab's button, against one ffmpeg command doing the
// same: scale and pad, drawtext, concat, libx264 at the same CRF and preset,
// the sound as PCM 16 bits 48 kHz stereo.

#include "medialist/filelistmodel.h"
#include "qtkit/codeclist.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <cstdio>

namespace {
// The join is run through the window's own controls and timed by the wall clock, then the ffmpeg
// program is timed on the same sources. Both sides must be given equal work, so the size, title,
// quality and font set on the window have their counterparts in the filter graph and arguments
// built afterwards. The result is a printed ratio; no speed is demanded.
class BenchJoin : public BatchRigTest {};
} // namespace

TEST_F(BenchJoin, DISABLED_ThreeClips720pAgainstFfmpeg) {
    // VANTRELO_BENCH_SECONDS sets another length for each clip.
    const int seconds = qEnvironmentVariableIsSet("VANTRELO_BENCH_SECONDS") ? qEnvironmentVariableIntValue("VANTRELO_BENCH_SECONDS") : 20;
    QStringList sources;
    for (const char *name : {"un", "deux", "trois"}) {
        TestSupport::ClipSpec s;
        s.width = 1280;
        s.height = 720;
        s.duration = seconds;
        s.container = QStringLiteral("mov");
        s.name = QStringLiteral("benchjoin_") + QLatin1String(name);
        const QString clip = TestSupport::makeClip(s);
        ASSERT_FALSE(clip.isEmpty());
        sources << source(QLatin1String(name) + QStringLiteral(".mov"), clip);
        addRow(sources.last(), out + QStringLiteral("/x.mp4"));
    }
    QDir().mkpath(out);
    const int quality = 70;
    w->video_width->setText(QStringLiteral("1280"));
    w->video_height->setText(QStringLiteral("720"));
    w->PopupMenu6->setCurrentIndex(w->PopupMenu6->findData(QStringLiteral("avc1")));
    w->Slider2->setValue(quality);
    // The ffmpeg graph draws each clip's file name as the counterpart of this title.
    w->Quicktitle->setText(QStringLiteral("%S"));
    w->Title_size->setValue(10);
    w->Title_PosHz->setValue(50);
    w->Title_PosVl->setValue(50);

    TestSupport::ScriptedDialogs dialogs;
    // The answer is queued before the button's action runs, which asks where to save.
    dialogs.saveFiles << out + QStringLiteral("/ours.mov");
    QElapsedTimer ours;
    ours.start();
    w->BevelButton11_Action();
    const double oursSeconds = ours.elapsed() / 1000.0;
    // A finished join leaves exactly one message.
    ASSERT_EQ(dialogs.messages.size(), 1);

    const QtKit::Codec codec = QtKit::codecOfType(QStringLiteral("avc1"));
    // The family Qt really resolves the chosen font to, so that drawtext is asked for the same
    // one.
    const QString font = QFontInfo(QFont(w->PopupMenu7->currentText())).family();
    QStringList args{"-v", "error", "-y"};
    QString graph, inputs;
    for (int i = 0; i < sources.size(); ++i) {
        args << "-i" << sources[i];
        const QString name = QFileInfo(sources[i]).fileName();
        // concat needs segments that agree in size and sound format, so each input is brought to a
        // common form before joining. The fontsize of 128 belongs with Title_size 10 at this
        // height; change them together.
        graph += QStringLiteral("[%1:v]scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:"
                                "(oh-ih)/2,drawtext=font='%2':text='%3':fontsize=128:fontcolor=black:x=(w-text_w)/2:"
                                "y=(h-text_h)/2,setsar=1,fps=25[v%1];[%1:a]aresample=48000,aformat=sample_fmts=s16:"
                                "channel_layouts=stereo[a%1];")
                     .arg(i)
                     .arg(font, name);
        // concat expects the picture and sound of each segment side by side, in playing order:
        // [v0][a0][v1][a1][v2][a2].
        inputs += QStringLiteral("[v%1][a%1]").arg(i);
    }
    graph += inputs + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(sources.size());
    args << "-filter_complex" << graph << "-map" << "[v]" << "-map" << "[a]" << "-c:v" << "libx264" << "-crf"
         << QString::number(QtKit::crfFor(codec, quality)) << "-pix_fmt" << "yuv420p" << "-c:a" << "pcm_s16le"
         << out + QStringLiteral("/ffmpeg.mov");
    QProcess ffmpeg;
    QElapsedTimer theirs;
    theirs.start();
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // Up to 20 minutes, as the default wait of 30 seconds could cut a long encode short.
    ASSERT_TRUE(ffmpeg.waitForFinished(1200000));
    const double ffmpegSeconds = theirs.elapsed() / 1000.0;
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    std::printf("join of 3 x %d s 720p in avc1 (quality %d, title): join %.2f s, ffmpeg %.2f s, ratio %.2f\n", seconds,
                quality, oursSeconds, ffmpegSeconds, oursSeconds / ffmpegSeconds);
}
