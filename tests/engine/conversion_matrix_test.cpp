// Real conversions: the builder's arguments run through the adapter beside the
// executable on short generated clips, and every output is probed.

#include "core/tools.h"
#include "engine/make_ffmpeg.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/text.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using Module1::ConversionSettings;
using Module1::Infofile;
using TestSupport::ClipSpec;
using TestSupport::TempHomeTest;

namespace {

// One conversion with what its result must look like. The first fields go to make_ffmpeg, the rest
// are read by check(), which leaves out a comparison whose expected value is zero.
struct Job {
    QString name;
    ConversionSettings settings;
    QString source;
    QString extension;
    Infofile info;
    QList<QTPlgTimeRange64> ranges;
    // What the output must be.
    QString videoCodec;
    int width = 0, height = 0; // 0: not checked; -1 width: any even width
    double frameRate = 0;      // 0: not checked
    // In seconds. A job that sets cut ranges must lower this as well, as nothing derives it from
    // the ranges.
    double duration = 2.0;
    QString audioCodec; // empty: no audio stream
    int tone = 0;       // Hz of the kept audio; 0: not checked
};

// What one run left behind. A worker thread fills it in and the test thread reads it after the
// join. The code starts at -1, so a job that never ran cannot pass for a success.
struct Outcome {
    QString command;
    int code = -1;
    QString output;
    TestSupport::ProbeInfo probe;
    double tone = 0;
    qint64 ms = 0;
};

// The row data an import would supply, cut down to the frame rate and a video bitrate of -1. Tests
// change the fields they are about afterwards.
Infofile rowOf(double frameRate = 25) {
    Infofile info;
    info.FrameRate = frameRate;
    info.VideoBitrate = -1;
    return info;
}

// Starts from the default settings and selects the given text in each named popup. A name must be
// one of the six spelled out in the chain below, since any other leaves no popup to select in.
ConversionSettings with(std::initializer_list<std::pair<const char *, const char *>> choices) {
    // The installed ffmpeg's encoders, asked once for every row.
    static const auto video = Module1::get_ffmpeg_format(QStringLiteral("EV"));
    static const auto audio = Module1::get_ffmpeg_format(QStringLiteral("EA"));
    ConversionSettings s = ConversionSettings::Defaults();
    s.VideoEncoders = video;
    s.AudioEncoders = audio;
    for (const auto &[popup, text] : choices) {
        const QString name = QLatin1String(popup);
        Module1::PopupChoice *p = name == QLatin1String("Codec_video")     ? &s.Codec_video
                                  : name == QLatin1String("Bitrate_video") ? &s.Bitrate_video
                                  : name == QLatin1String("Framerate")     ? &s.Framerate
                                  : name == QLatin1String("Resolution")    ? &s.Resolution
                                  : name == QLatin1String("Codec_audio")   ? &s.Codec_audio
                                  : name == QLatin1String("Sample_rate")   ? &s.Sample_rate
                                                                           : nullptr;
        p->select(QString::fromUtf8(text));
        // Reads the choice back, so that a popup which did not end up on the wanted text shows as
        // a failure here and not as a puzzling codec later.
        EXPECT_EQ(p->text(), QString::fromUtf8(text));
    }
    return s;
}

// The main frequency of the first audio stream, from its zero crossings over
// one second.
double toneOf(const QString &file, const QString &folder) {
    // The raw samples go to the job's own folder, because two workers may be measuring at the same
    // time and a shared file would mix their sounds.
    const QString raw = folder + QStringLiteral("/tone.raw");
    int code = 0;
    // Decodes one second of the first audio stream to mono 16-bit samples at 8000 Hz, the rate the
    // final division relies on.
    Framework::Shell::Run(QStringLiteral("ffmpeg -nostdin -v error -y -i ") + Framework::QuoteForShell(file) +
                              QStringLiteral(" -map 0:a:0 -ac 1 -ar 8000 -t 1 -f s16le ") +
                              Framework::QuoteForShell(raw),
                          &code);
    QFile f(raw);
    // Zero stands for "not measured". It lies far from every expected tone, so a failed extraction
    // also fails the check.
    if (code != 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype n = bytes.size() / 2;
    // Crossings with some hysteresis, so coding noise near zero counts none.
    int crossings = 0;
    // Stays 0 until the first sample beyond the threshold. Reaching the first side is therefore
    // not counted as a crossing.
    int side = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Samples within 1000 of zero keep the previous side, so only a swing from beyond one
        // threshold to beyond the other counts.
        const int now = samples[i] > 1000 ? 1 : samples[i] < -1000 ? -1 : side;
        if (side && now != side)
            ++crossings;
        side = now;
    }
    // A wave crosses zero twice per period. About 880 crossings in 8000 samples give 880 / 2 / 1 s
    // = 440 Hz. Dividing by the real sample count keeps the result right for sound shorter than a
    // second.
    return n > 0 ? crossings / 2.0 / (n / 8000.0) : 0;
}

// A test describes its conversions with job() and hands them to check(), which has runAll() carry
// out the whole batch before it compares anything. The workers make no assertions themselves: they
// only store results for the test thread.
class ConversionMatrix : public TempHomeTest {
protected:
    // Runs every job, two at a time (ffmpeg has threads of its own), each in its own folder.
    QList<Outcome> runAll(const QList<Job> &jobs) {
        const QString program = Module1::get_cmd_soft(QStringLiteral("ffmpeg"));
        // Sized before the threads start and never resized while they run. Each worker writes only
        // the element of the job it took, so the list needs no lock.
        QList<Outcome> outcomes(jobs.size());
        // The next job to hand out, and the one value both workers change.
        std::atomic<int> next{0};
        auto worker = [&] {
            // Each next++ hands out an index once, so no job runs twice. With three jobs the
            // workers share 0, 1 and 2, then draw 3 and 4, which are past the end, and stop.
            for (int i = next++; i < jobs.size(); i = next++) {
                const Job &j = jobs[i];
                const QString folder = home().path(QStringLiteral("out/%1").arg(i));
                const QString dest = folder + QStringLiteral("/") + j.name + QLatin1Char('.') + j.extension;
                // Both paths go in as ShellPath forms, while probe() and toneOf() below get the
                // plain destination path.
                const auto a = Module1::make_ffmpeg(j.settings, Framework::ShellPath(j.source),
                                                    Framework::ShellPath(dest), j.info, j.ranges);
                Outcome &o = outcomes[i];
                QElapsedTimer clock;
                clock.start();
                o.command = program + a.arguments;
                o.output = Framework::Shell::Run(o.command, &o.code);
                o.probe = TestSupport::probe(dest);
                // The tone costs another ffmpeg run, so it is measured only for jobs that expect
                // both an audio stream and a frequency.
                if (!j.audioCodec.isEmpty() && j.tone)
                    o.tone = toneOf(dest, folder);
                // Covers the probe and the tone measurement as well as the conversion.
                o.ms = clock.elapsed();
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back(worker);
        // The workers hold references to locals of this function, so both must have ended before
        // it returns.
        for (auto &t : threads)
            t.join();
        return outcomes;
    }

    // Compares each result with its job. An ASSERT leaves this function at once, so after a
    // conversion that failed or has no video the jobs behind it are not compared, although they
    // have run. An EXPECT records the mismatch and goes on.
    void check(const QList<Job> &jobs) {
        const QList<Outcome> outcomes = runAll(jobs);
        for (int i = 0; i < jobs.size(); ++i) {
            const Job &j = jobs[i];
            const Outcome &o = outcomes[i];
            // Puts the job's name and full command into every failure message, so a broken row can
            // be repeated by hand.
            SCOPED_TRACE(j.name.toStdString() + "\n" + o.command.toStdString());
            if (qEnvironmentVariableIsSet("VANTRELO_MATRIX_TIMES"))
                printf("%6lld ms  %s\n", o.ms, qPrintable(j.name));
            ASSERT_EQ(o.code, 0) << o.output.right(1500).toStdString();
            ASSERT_TRUE(o.probe.ok);
            const TestSupport::StreamInfo *v = o.probe.first(QStringLiteral("video"));
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->codec, j.videoCodec);
            if (j.width > 0) {
                EXPECT_EQ(v->width, j.width);
            }
            // A negative width stands for one worked out from the height, where only its being
            // even matters.
            if (j.width < 0) {
                EXPECT_EQ(v->width % 2, 0) << v->width;
            }
            if (j.height) {
                EXPECT_EQ(v->height, j.height);
            }
            if (j.frameRate) {
                EXPECT_NEAR(o.probe.frameRate, j.frameRate, 0.01);
            }
            // The length may be off by two and a half frames: 0.1 s at 25 fps, about 0.083 s at
            // 29.97. The fallback to 25 avoids dividing by zero when no rate is expected.
            const double frame = 1.0 / (j.frameRate ? j.frameRate : 25);
            EXPECT_NEAR(o.probe.duration, j.duration, 2.5 * frame);
            if (j.audioCodec.isEmpty()) {
                EXPECT_EQ(o.probe.count(QStringLiteral("audio")), 0);
            } else {
                // Exactly one stream, even from a source that has two: the stream that was not
                // chosen must not come along.
                EXPECT_EQ(o.probe.count(QStringLiteral("audio")), 1);
                const TestSupport::StreamInfo *a = o.probe.first(QStringLiteral("audio"));
                ASSERT_NE(a, nullptr);
                EXPECT_EQ(a->codec, j.audioCodec);
                if (j.tone) {
                    // The bands, 380 to 500 Hz and 820 to 940 Hz, do not overlap, so the measured
                    // tone shows which source stream was converted.
                    EXPECT_NEAR(o.tone, j.tone, 60); // tells 440 Hz from 880 Hz
                }
            }
        }
    }

    // Fills in the common case: a 25 fps source whose output keeps that rate and carries a 440 Hz
    // tone. Callers override the fields where theirs differs, as the result is a plain value.
    Job job(const QString &name, const ConversionSettings &s, const QString &source, const QString &extension,
            const QString &videoCodec, int width, int height, const QString &audioCodec) {
        Job j;
        j.name = name;
        j.settings = s;
        j.source = source;
        j.extension = extension;
        j.info = rowOf();
        j.videoCodec = videoCodec;
        j.width = width;
        j.height = height;
        j.frameRate = 25;
        j.audioCodec = audioCodec;
        j.tone = 440;
        return j;
    }
};

// Changes little but the video codec and the container. The audio popup keeps its default in all
// rows but one, so the differing audio codecs expected, such as ac3 for DVD, check the builder's
// own pairing.
TEST_F(ConversionMatrix, EveryVideoCodecRowInItsContainer) {
    const QString clip = TestSupport::makeClip();
    auto c = [](const char *codec) { return with({{"Codec_video", codec}}); };
    // Most rows keep the clip's 320x240. MPEG-1, DVD, DV and DNxHD impose a frame size of their
    // own, and the dnxhd720 row shows a chosen resolution replacing DNxHD's 1920x1080.
    QList<Job> jobs{
        job("mpeg1", c("MPEG-1"), clip, "mpg", "mpeg1video", 352, 288, "mp2"),
        job("mpeg2", c("MPEG-2"), clip, "mpg", "mpeg2video", 320, 240, "mp2"),
        job("dvd", c("DVD"), clip, "mpg", "mpeg2video", 720, 576, "ac3"),
        job("dv", c("DV"), clip, "dv", "dvvideo", 720, 576, "pcm_s16le"),
        job("flash", c("Flash"), clip, "flv", "flv1", 320, 240, "aac"),
        job("h264", c("H.264"), clip, "mp4", "h264", 320, 240, "aac"),
        job("x264", c("x264"), clip, "mkv", "h264", 320, 240, "vorbis"),
        job("xvid", c("XviD"), clip, "avi", "mpeg4", 320, 240, "mp3"),
        job("divx", c("DivX"), clip, "avi", "mpeg4", 320, 240, "mp3"),
        job("mpeg4", c("MPEG-4"), clip, "mp4", "mpeg4", 320, 240, "aac"),
        job("mjpeg", c("MJPEG"), clip, "avi", "mjpeg", 320, 240, "mp3"),
        job("huffyuv", c("HuffYUV"), clip, "avi", "huffyuv", 320, 240, "mp3"),
        job("dnxhd", c("DNxHD"), clip, "mov", "dnxhd", 1920, 1080, "aac"),
        job("dnxhd720", with({{"Codec_video", "DNxHD"}, {"Resolution", "720 (HD Ready)"}}), clip, "mov", "dnxhd",
            1280, 720, "aac"),
        job("wmv", c("Windows Media"), clip, "wmv", "wmv2", 320, 240, "mp3"),
        job("prores", c("Apple ProRes"), clip, "mov", "prores", 320, 240, "aac"),
    };
    // Index 6 is the x264 row, whose expected audio is vorbis. A row added above it would shift
    // this index.
    jobs[6].settings.Codec_audio.select(QStringLiteral("OGG"));
    check(jobs);
}

TEST_F(ConversionMatrix, AudioAndSizeRows) {
    const QString clip = TestSupport::makeClip();
    // Each helper holds the video codec at MPEG-4 and varies a single popup, so a failing row
    // points at the audio or the size choice.
    auto a = [](const char *codec) { return with({{"Codec_video", "MPEG-4"}, {"Codec_audio", codec}}); };
    auto s = [](const char *size) { return with({{"Codec_video", "MPEG-4"}, {"Resolution", size}}); };
    QList<Job> jobs{
        job("aac", a("AAC"), clip, "mp4", "mpeg4", 320, 240, "aac"),
        job("mp3", a("MP3"), clip, "mp4", "mpeg4", 320, 240, "mp3"),
        job("mp2", a("MP2"), clip, "mpg", "mpeg4", 320, 240, "mp2"),
        job("ac3", a("AC3"), clip, "mkv", "mpeg4", 320, 240, "ac3"),
        job("pcm", a("PCM"), clip, "mov", "mpeg4", 320, 240, "pcm_s16le"),
        job("ogg", a("OGG"), clip, "mkv", "mpeg4", 320, 240, "vorbis"),
        job("rates", with({{"Codec_video", "MPEG-4"}, {"Codec_audio", "AAC"}, {"Sample_rate", "44100"},
                           {"Bitrate_video", "800"}}),
            clip, "mp4", "mpeg4", 320, 240, "aac"),
        job("qvga", s("QVGA"), clip, "mp4", "mpeg4", 320, 240, "aac"),
        job("vga", s("VGA"), clip, "mp4", "mpeg4", 640, 480, "aac"),
        job("qcif", s("QCIF"), clip, "mp4", "mpeg4", 176, 144, "aac"),
        // A 25 fps H.264 source, of which mediainfo gives no standard: PAL.
        job("cif", s("CIF"), clip, "mp4", "mpeg4", 352, 288, "aac"),
        job("d1", s("DV/D1 4/3"), clip, "mp4", "mpeg4", 720, 576, "aac"),
        job("d1wide", s("DV/D1 16/9 Large"), clip, "mp4", "mpeg4", 720, 576, "aac"),
        job("hd720", s("720 (HD Ready)"), clip, "mp4", "mpeg4", 1280, 720, "aac"),
        job("hdv", s("HDV"), clip, "mp4", "mpeg4", 1440, 1080, "aac"),
        job("hd1080", s("1080 (Full HD)"), clip, "mp4", "mpeg4", 1920, 1080, "aac"),
        job("pal", with({{"Codec_video", "MPEG-4"}, {"Framerate", "PAL (25.00 fps)"}, {"Resolution", "CIF"}}), clip,
            "mp4", "mpeg4", 352, 288, "aac"),
    };
    // A PAL source, as mediainfo tells it, gets the PAL sizes.
    ClipSpec dv;
    // Nothing but the container is set, so the rate and size of this clip are whatever makeClip
    // gives a DV file.
    dv.container = QStringLiteral("dv");
    const QString pal = TestSupport::makeClip(dv);
    jobs << job("cif-pal", s("CIF"), pal, "mp4", "mpeg4", 352, 288, "aac")
         << job("d1wide-pal", s("DV/D1 16/9 Large"), pal, "mp4", "mpeg4", 720, 576, "aac");
    check(jobs);
}

// PAL or NTSC by the source's rate when mediainfo names no standard, the rate
// read from the file itself when the row records none.
TEST_F(ConversionMatrix, PalAndNtscSourcesWithoutAStandard) {
    const QString pal = TestSupport::makeClip();
    // The same clip at 30000/1001, about 29.97 fps, the NTSC rate.
    ClipSpec ntscSpec;
    ntscSpec.rate = QStringLiteral("30000/1001");
    const QString ntsc = TestSupport::makeClip(ntscSpec);
    const double ntscRate = 30000.0 / 1001;
    auto s = [](const char *size) { return with({{"Codec_video", "MPEG-4"}, {"Resolution", size}}); };
    // Clears the rate the builder is told but leaves the rate expected of the output. The job can
    // then pass only if the builder finds the rate in the source file.
    auto fromFile = [](Job j) {
        j.info.FrameRate = 0; // mediainfo reported no rate
        return j;
    };
    // Sets the rate on both sides: what the row reports and what the output must have.
    auto atNtsc = [ntscRate](Job j) {
        j.info.FrameRate = ntscRate;
        j.frameRate = ntscRate;
        return j;
    };
    // The same choices must give 576 or 288 lines at 25 fps and 480 or 240 at 29.97. In the last
    // row atNtsc runs first and fromFile then clears the row's rate. Nested the other way, atNtsc
    // would write the rate back and the file would not need to be read.
    QList<Job> jobs{
        fromFile(job("d1wide-unrated", s("DV/D1 16/9 Large"), pal, "mp4", "mpeg4", 720, 576, "aac")),
        fromFile(job("cif-unrated", s("CIF"), pal, "mp4", "mpeg4", 352, 288, "aac")),
        fromFile(job("dvd-unrated", with({{"Codec_video", "DVD"}}), pal, "mpg", "mpeg2video", 720, 576, "ac3")),
        atNtsc(job("d1wide-ntsc", s("DV/D1 16/9 Large"), ntsc, "mp4", "mpeg4", 720, 480, "aac")),
        atNtsc(job("cif-ntsc", s("CIF"), ntsc, "mp4", "mpeg4", 352, 240, "aac")),
        atNtsc(job("dvd-ntsc", with({{"Codec_video", "DVD"}}), ntsc, "mpg", "mpeg2video", 720, 480, "ac3")),
        fromFile(atNtsc(job("dv-ntsc-unrated", with({{"Codec_video", "DV"}}), ntsc, "dv", "dvvideo", 720, 480,
                            "pcm_s16le"))),
    };
    check(jobs);
}

TEST_F(ConversionMatrix, CutFilterChainAndSilentRow) {
    ClipSpec wide;
    wide.width = 320;
    wide.height = 180;
    // Gives the deinterlace filter in the chain job interlaced frames to work on.
    wide.interlaced = true;
    const QString clip = TestSupport::makeClip(wide);
    Job cut = job("cut", with({{"Codec_video", "H.264"}}), clip, "mp4", "h264", 320, 180, "aac");
    cut.ranges = {{12000, 24000, 24000}}; // 0.5 s to 1.5 s
    // Goes with the range above: 24000 / 24000 is one second, where the default expects two.
    cut.duration = 1.0;

    Job chain = job("chain", with({{"Codec_video", "H.264"}, {"Resolution", "Source personnalisée"}}), clip, "mp4",
                    "h264", -1, 120, "aac");
    // A reference into the job, so the settings below land in what check() receives. They have to
    // be made before the job is copied into the list.
    Infofile &i = chain.info;
    i.SourceWidth = 320;
    i.SourceHeight = 180;
    // All the switches are turned on in one job, since the filters have to work joined in a single
    // chain as well as alone.
    i.Deinterlace = i.Unsharp = i.FlipHorizontal = i.FlipVertical = i.PadMode = true;
    i.DenoiseMode = 2;
    i.DenoiseStrength = 300;
    i.CropLeft = 8;
    i.CropRight = 8;
    i.CropTop = 4;
    i.SizeMode = 3;
    i.TargetHeight = 120; // 213.3 wide: an odd automatic width would stop libx264

    Job silent = job("silent", with({{"Codec_video", "MPEG-4"}, {"Codec_audio", "AAC"}}), clip, "mkv", "mpeg4", 320,
                     180, QString());
    // With -1 no audio stream is chosen, and the output must have none although AAC is selected.
    // The empty codec passed to job() expects this and also skips the tone.
    silent.info.AudioStream = -1;
    check({cut, chain, silent});
}

// A marked second of a three-second clip stays one second in the forms of
// the command that start afresh: a restarting codec and both quick-model
// forms.
TEST_F(ConversionMatrix, ACutKeepsToItsRangeInEveryForm) {
    ClipSpec spec;
    spec.duration = 3;
    // At 25 fps a key frame every 5 frames falls every 0.2 s, so frame 25, where the cut begins,
    // is one. A copied stream can only start cleanly at a key frame.
    spec.extraOutputOptions = {QStringLiteral("-g"), QStringLiteral("5")}; // a key frame at 1 s, for the copy
    spec.name = QStringLiteral("dense");
    const QString clip = TestSupport::makeClip(spec);
    auto cut = [](Job j) {
        j.ranges = {{25, 25, 25}}; // 1 s to 2 s
        // The source lasts three seconds, so a form of the command that lost the start or the
        // length of the range would miss this by far more than the 0.1 s allowed.
        j.duration = 1.0;
        j.settings.Thread = QStringLiteral("2");
        return j;
    };
    // Selects a quick model by category and title and leaves the popups at their defaults. The
    // empty list still goes through with(), which supplies the encoder lists.
    auto model = [](const char *title) {
        ConversionSettings s = with({});
        s.Categorie = 6;
        s.Modele = QString::fromUtf8(title);
        return s;
    };
    // Zero for both sizes switches the checks off, then the height alone is set: the model fixes
    // 480 lines and the width is left open.
    Job preset = cut(job("preset", model("Web 480p léger (H.264 MP4)"), clip, "mp4", "h264", 0, 0, "aac"));
    preset.height = 480;
    // The copy job expects h264 at 320x240, the source's own format, because its video goes
    // through without being encoded again.
    check({cut(job("prores", with({{"Codec_video", "Apple ProRes"}}), clip, "mov", "prores", 320, 240, "aac")),
           cut(job("divx", with({{"Codec_video", "DivX"}}), clip, "avi", "mpeg4", 320, 240, "mp3")), preset,
           cut(job("copy", model("MPEG-2 DIRECT"), clip, "mkv", "h264", 320, 240, "aac"))});
}

// Repeats one choice over several containers, as the IDs mediainfo reports for the streams depend
// on the container. The two streams carry different tones, so the sound itself shows which one was
// taken.
TEST_F(ConversionMatrix, TheChosenSecondAudioStreamIsTheOneConverted) {
    struct Source {
        const char *container;
        const char *audioCodec;
    } sources[] = {{"mp4", ""}, {"mkv", ""}, {"mpg", ""}, {"mpg", "ac3"}, {"ts", ""}, {"avi", ""}};
    QList<Job> jobs;
    for (const Source &src : sources) {
        ClipSpec spec;
        spec.audioStreams = 2;
        spec.container = QLatin1String(src.container);
        spec.audioCodec = QLatin1String(src.audioCodec);
        const QString clip = TestSupport::makeClip(spec);
        // mediainfo's IDs, as the import reads them.
        auto ids = [&clip](const char *templ) {
            QList<int> out;
            // The template prints each stream's ID followed by a space. Splitting on spaces and
            // dropping empty parts gives one number per stream, in mediainfo's order.
            const QString text = Module1::get_mediainfo(clip, QString::fromLatin1(templ));
            for (const QString &id : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out << int(Framework::Text::Val(id));
            return out;
        };
        const QList<int> audio = ids("Audio;%ID% ");
        const QList<int> video = ids("Video;%ID% ");
        EXPECT_EQ(audio.size(), 2) << src.container;
        // The EXPECT above has already recorded the failure. Skipping the container keeps audio[1]
        // and video[0] within their lists and lets the other containers run.
        if (audio.size() != 2 || video.isEmpty())
            continue;
        Job j = job(QStringLiteral("second-%1%2").arg(QLatin1String(src.container), QLatin1String(src.audioCodec)),
                    with({{"Codec_video", "MPEG-4"}, {"Codec_audio", "MP2"}}), clip, "mkv", "mpeg4", 320, 240, "mp2");
        j.info.AudioLastIndex = 1;
        // The position and the ID describe the same stream and must be changed together, as is
        // done again for the first stream below.
        j.info.AudioStream = 1;
        j.info.AudioStreamID = audio[1];
        j.info.VideoStreamID = video[0];
        j.tone = 880;
        jobs << j;
        // The first stream chosen gives the first tone.
        Job first = j;
        // The copy differs only in the chosen stream, the expected tone and the name. The pair
        // rules out a builder that takes the same stream whatever is chosen.
        first.name += QStringLiteral("-first");
        first.info.AudioStream = 0;
        first.info.AudioStreamID = audio[0];
        first.tone = 440;
        jobs << first;
    }
    check(jobs);
}

// The source name and the output name both contain a quote, a command substitution and backticks.
// If the quoting let one through, the shell would run touch and leave a file named pwned.
TEST_F(ConversionMatrix, AHostileSourceNameConvertsAndRunsNothing) {
    const QString hostile = home().path(QStringLiteral("in/a\"$(touch pwned)`touch pwned`;b.mov"));
    TestSupport::copyClipTo(TestSupport::makeClip(), hostile);
    const QString cwd = QDir::currentPath();
    // A relative touch writes to the current folder, so that is moved to a known place first. The
    // setting belongs to the whole process, hence it is changed before check() starts its threads.
    QDir::setCurrent(home().home());
    // The job's name becomes the output's file name in runAll(), which puts the same characters
    // into the destination path.
    Job j = job(QStringLiteral("x\"$(touch pwned)`touch pwned`"), with({{"Codec_video", "MPEG-4"}}), hostile, "mp4",
                "mpeg4", 320, 240, "aac");
    j.info.AudioLastIndex = 1; // stream maps read the file too
    j.info.VideoStreamID = 1;
    j.info.AudioStreamID = 2;
    check({j});
    // Also reached when a conversion fails, because an ASSERT inside check() leaves only check().
    // The later tests therefore get their folder back.
    QDir::setCurrent(cwd);
    // Looks wherever a stray command could have left its file: the current folder, the source's,
    // the output's (out/0, as this is the only job) and the temporary ones.
    for (const QString &folder : {home().home(), home().path(QStringLiteral("in")), home().path(QStringLiteral("out/0")),
                                  home().tmp(), QDir::tempPath()})
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/pwned"))) << folder.toStdString();
}

} // namespace
