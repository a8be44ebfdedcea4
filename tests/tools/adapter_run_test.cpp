// Real conversions through the ffmpeg adapter installed beside the executable,
// run the way the application runs them: one command line through /bin/sh,
// the paths quoted. Each command is one the application builds (or an older
// option form the adapter rewrites); each output is probed.

#include "framework/quoting.h"
#include "framework/shell.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using TestSupport::ClipSpec;

namespace {

// The name parameter reaches the adapter's other installed names, such as ffmpeg64.
QString adapterPath(const QString &name = QStringLiteral("ffmpeg")) { return TestSupport::binDir() + QLatin1Char('/') + name; }

// The clips the commands start from: 2 s of 320x240 at 25 fps.
enum class Source { Mp4, Mp4Short, TwoAudio, Mpeg2 };

// Each source starts from the same specification and changes only the fields its cases need.
QString makeSource(Source s) {
    ClipSpec spec;
    spec.duration = 2.0;
    spec.name = QStringLiteral("adapter");
    switch (s) {
    case Source::Mp4:
        break;
    // The DNxHD rows use this one: their pictures are far larger than the source's, and half the
    // length means half the frames to encode.
    case Source::Mp4Short:
        spec.duration = 1.0;
        break;
    case Source::TwoAudio:
        spec.audioStreams = 2;
        spec.subtitle = true;
        break;
    // The copy rows rely on this container holding mpeg2video and mp2, since they expect both
    // codecs unchanged in the output.
    case Source::Mpeg2:
        spec.container = QStringLiteral("mpg");
        break;
    }
    return TestSupport::makeClip(spec);
}

// One command and what the probe of its output must show. The table and the pass tests fill it by
// position, so reordering fields would shift values silently where the types agree; a new field
// belongs at the end with a default, like secondAudio.
struct RunCase {
    // Becomes both the googletest name and the output's file name, so it must be unique in the
    // table and made of letters and digits.
    const char *name;
    Source source;
    const char *args;      // after the program; %IN% and %OUT% are the quoted paths
    const char *extension;
    const char *video;     // codec_name of the video stream
    // The size of the output picture, which -s, -target or a filter can make different from the
    // source's 320x240.
    int width, height;
    const char *audio;     // codec_name of the audio stream, "" for none
    double duration;       // seconds
    double fps;            // output frame rate, for the frame count
    const char *secondAudio = "";  // codec_name of a second audio stream, when one is made
};

// Expected values follow from the whole command, not from the source alone. In OlderCropAndPad,
// cropping 16 from each side and 8 from top and bottom turns 320x240 into 288x224, and the padding
// brings it back to 320x240. In H264YoutubeTwoFilters, scale=-1:360 keeps the 4:3 shape, hence
// 480x360. In H264AppleTvFramed, min(200, 240) cuts the height to 200. IntermediateWithSizes gives
// -s twice and expects the last, 352x198. Rows asking for pcm_u16le expect pcm_s16le.
const RunCase kRuns[] = {
    // The batch engine's codecs, sizes, filters and audio.
    {"Mpeg1WithThreadsAndStrictGop", Source::Mp4,
     " -threads 3 -y -i %IN% -c:v mpeg1video -minrate 1150k -trellis 2 -mbd 2 -cmp 2 -subcmp 2 -g 12 -bf 2 -flags2 sgop "
     "-flags cgop -sc_threshold 1000000000 -b:v 1150k -s 352x288 -c:a mp2 -b:a 224k -ar 44100 %OUT%",
     "mpg", "mpeg1video", 352, 288, "mp2", 2.0, 25},
    {"Mpeg2WorkedExample", Source::Mp4,
     " -y -i %IN% -c:v mpeg2video -deinterlace -sws_flags lanczos -b:v 1500k -s 720x576 -r 25 -aspect 4:3 -c:a mp2 "
     "-b:a 224k -ar 48000 %OUT%",
     "mpg", "mpeg2video", 720, 576, "mp2", 2.0, 25},
    {"X264WithCut", Source::Mp4,
     " -ss 00:00:00.200 -t 00:00:01.000 -threads 2 -y -i %IN% -c:v libx264 -tune film -preset slow -flags +loop+mv4 "
     "-cmp 256 -me_method hex -subq 7 -trellis 1 -refs 5 -bf 3 -coder 1 -me_range 16 -sc_threshold 40 -i_qfactor 0.71 "
     "-qmin 10 -qmax 51 -qdiff 4 -g 250 -keyint_min 25 -b:v 800k -strict experimental -c:a aac -b:a 128k -ar 44100 %OUT%",
     "mp4", "h264", 320, 240, "aac", 1.0, 25},
    {"XvidFlags", Source::Mp4,
     " -y -i %IN% -c:v mpeg4 -vtag xvid -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2 -flags +qprd+mv0 -g 250 "
     "-b:v 900k -c:a libmp3lame -b:a 128k %OUT%",
     "avi", "mpeg4", 320, 240, "mp3", 2.0, 25},
    {"DivxWithStreamMaps", Source::TwoAudio,
     " -y -i %IN% -map 0:#1 -map 0:#3 -c:v mpeg4 -vtag DX50 -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2 "
     "-flags +qprd+mv0 -c:a libmp3lame -sn %OUT%",
     "avi", "mpeg4", 320, 240, "mp3", 2.0, 25},
    {"MjpegWithPcm", Source::Mp4, " -y -i %IN% -c:v mjpeg -qscale 1 -c:a pcm_u16le %OUT%",
     "mov", "mjpeg", 320, 240, "pcm_s16le", 2.0, 25},
    {"DvdTarget", Source::Mp4, " -y -i %IN% -r 25 -target pal-dvd %OUT%", "mpg", "mpeg2video", 720, 576, "ac3", 2.0, 25},
    {"DvTarget", Source::Mp4, " -y -i %IN% -target pal-dv %OUT%", "dv", "dvvideo", 720, 576, "pcm_s16le", 2.0, 25},
    {"Flash", Source::Mp4, " -y -i %IN% -c:v flv -strict experimental -c:a aac -ar 44100 %OUT%",
     "flv", "flv1", 320, 240, "aac", 2.0, 25},
    {"WindowsMedia", Source::Mp4, " -y -i %IN% -vcodec wmv2 -c:a libmp3lame %OUT%", "wmv", "wmv2", 320, 240, "mp3", 2.0, 25},
    {"ProRes", Source::Mp4, " -y -i %IN% -vcodec prores -an %OUT%", "mov", "prores", 320, 240, "", 2.0, 25},
    {"Dnxhd1080", Source::Mp4Short, " -y -i %IN% -c:v dnxhd -b:v 185M -flags +ildct -s 1920x1080 -an %OUT%",
     "mov", "dnxhd", 1920, 1080, "", 1.0, 25},
    {"Dnxhd720Pal", Source::Mp4Short, " -y -i %IN% -c:v dnxhd -b:v  175M -deinterlace -s 1280x720 -an %OUT%",
     "mov", "dnxhd", 1280, 720, "", 1.0, 25},
    {"HuffYuv", Source::Mp4, " -y -i %IN% -c:v huffyuv %OUT%", "avi", "huffyuv", 320, 240, "mp3", 2.0, 25},
    {"RowFilterChain", Source::Mp4,
     " -y -i %IN% -c:v mpeg4 -deinterlace -vf yadif=0:-1:0,unsharp,hqdn3d,hflip,vflip,crop=in_w-5:in_h-0:5:0,"
     "pad=320:240:2.5:0 -nr 300 -an %OUT%",
     "avi", "mpeg4", 320, 240, "", 2.0, 25},
    {"ExtraOptionsMenu", Source::Mp4,
     " -y -i %IN% -c:v mpeg4 -b 850k -r 25 -aspect 16:9 -deinterlace -vf \"yadif=0:1\" -ac 1 -ar 44100 -fflags genpts "
     "-vsync 0 -async 24 -sameq %OUT%",
     "avi", "mpeg4", 320, 240, "mp3", 2.0, 25},
    {"ExtraSizeMenu", Source::Mp4,
     " -y -i %IN% -c:v libx264 -s 704x512 -vf \"yadif=0:-1:0,scale=-1:720\" -b:v 1000k -b:a 128k -ac 2 %OUT%",
     "mp4", "h264", 704, 512, "aac", 2.0, 25},
    {"CopyDropsDeinterlace", Source::Mpeg2, " -y -i %IN% -vcodec copy -acodec copy -deinterlace %OUT%",
     "mpg", "mpeg2video", 320, 240, "mp2", 2.0, 25},

    // The older forms the adapter rewrites, one run each.
    {"OlderCropAndPad", Source::Mp4,
     " -y -i %IN% -croptop 8 -cropbottom 8 -cropleft 16 -cropright 16 -s 288x224 -padtop 8 -padbottom 8 -padleft 16 "
     "-padright 16 -padcolor 000000 -c:v mpeg4 -an %OUT%",
     "avi", "mpeg4", 320, 240, "", 2.0, 25},
    {"OlderMapsAndNewAudio", Source::TwoAudio,
     " -y -i %IN% -map 0.0 -map 0.1 -map 0.2 -vcodec copy -acodec copy %OUT% -acodec ac3 -ab 128 -newaudio",
     "mkv", "h264", 320, 240, "aac", 2.0, 25, "ac3"},
    {"OlderNewAudioWithoutMaps", Source::TwoAudio,
     " -y -i %IN% -vcodec copy -acodec copy %OUT% -acodec mp2 -newaudio",
     "mkv", "h264", 320, 240, "aac", 2.0, 25, "mp2"},
    {"OlderX264Presets", Source::Mp4,
     " -y -i %IN% -vcodec libx264 -vpre normal -vpre baseline -vpre fastfirstpass -flags2 +dct8x8+wpred+mixed_refs+mbtree+bpyramid+fastpskip "
     "-directpred 3 -title Vacances -b 600k -acodec aac -ab 96 %OUT%",
     "mp4", "h264", 320, 240, "aac", 2.0, 25},
    {"OlderIntraAndQscale", Source::Mp4, " -y -i %IN% -vcodec mpeg4 -intra -qscale 3 -an %OUT%",
     "avi", "mpeg4", 320, 240, "", 2.0, 25},

    // The H.264 tab: device presets, size presets, rate modes, audio.
    {"H264Ipod", Source::Mp4,
     " -y -i %IN% -c:v libx264 -preset slow -f mp4 -coder 0 -bf 0 -level 13 -weightp 0 -bufsize 3000k -maxrate 768k  "
     "-g 250 -keyint_min 25 -x264opts frameref=3:8x8dct=0:b_pyramid=0:weight_b -pix_fmt yuv420p -b:v 500k "
     "-vf scale=\"320:-1\" -c:a libmp3lame -ar 44100 -b:a 128k -ac 2 %OUT%",
     "mp4", "h264", 320, 240, "mp3", 2.0, 25},
    {"H264AppleTvFramed", Source::Mp4,
     " -y -i %IN% -c:v libx264 -preset medium -tune film -vprofile main -f mp4 -refs 5 -coder 0 -flags +loop+mv4 "
     "-cmp +chroma -partitions +parti4x4+partp8x8+partb8x8 -subq 7 -trellis 1 -me_range 16  -g 250 -keyint_min 25 "
     "-bt 256k -maxrate 10000k -sc_threshold 40 -i_qfactor 0.71 -qdiff 4 -level 30 -b:v 600k "
     "-vf scale=\"320:-1\",crop=\"320:min(200\\,ih)\",pad=\"320:200:0:(oh-ih)/2\" -strict experimental -c:a aac "
     "-ar 48000 -b:a 128k -ac 2 -cutoff 15000 -profile:a aac_low %OUT%",
     "mp4", "h264", 320, 200, "aac", 2.0, 25},
    {"H264PspConstantRate", Source::Mp4,
     " -y -i %IN% -c:v libx264 -preset fast -f psp  -g 250 -keyint_min 25 -r 30000/1001 -crf 23 -strict experimental "
     "-c:a aac -ar 48000 -b:a 128k -ac 2 -cutoff 15000 -profile:a aac_low %OUT%",
     "mp4", "h264", 320, 240, "aac", 2.0, 30000.0 / 1001},
    {"H264YoutubeTwoFilters", Source::Mp4,
     " -y -i %IN% -c:v libx264 -preset ultrafast -x264opts open-gop=0:bframes=2:b-adapt=2:ref=3:keyint=15 "
     "-pix_fmt yuv420p -vf yadif=0:-1:0 -qp 23 -vf scale=\"-1:360\",yadif=0:-1:0 -c:a libmp3lame -ar 16000 -b:a 64k "
     "-ac 2 %OUT%",
     "mp4", "h264", 480, 360, "mp3", 2.0, 25},
    {"H264BluRayWithPcm", Source::Mp4,
     " -y -i %IN% -c:v libx264 -preset medium -vprofile high -level 4.1 -refs 6 -bufsize 30000k -maxrate 40000k "
     "-slices 4  -g 250 -keyint_min 25 -x264opts bluray-compat:open-gop:colorprim=\"bt709\":transfer=\"bt709\":"
     "colormatrix=\"bt709\":aud:nal-hrd=vbr:b-pyramid=strict:weightp=0:bframes=3 -b:v 2000k  -c:a pcm_u16le -ar 48000 "
     "-b:a 256k -ac 2 %OUT%",
     "mkv", "h264", 320, 240, "pcm_s16le", 2.0, 25},

    // The preview clip.
    {"PreviewClip", Source::Mp4,
     " -ss 00:00:00.000 -t 00:00:05.000 -y -i %IN% -preset ultrafast -c:v libx264 -profile:v main -level 3.1 -an "
     "-x264opts crf=21 -vf crop=in_w-16:in_h-0:8:0,pad=320:240:8:0 -nr 300 -f mov %OUT%",
     "mov", "h264", 320, 240, "", 2.0, 25},

    // The QuickTime-readable intermediates.
    {"IntermediateWithSizes", Source::Mp4,
     " -y -i %IN% -s 352x288 -vcodec mjpeg -deinterlace -qscale 1 -s 352x198 -acodec aac -ac 2 -ab 256 -ar 48000 %OUT%",
     "mov", "mjpeg", 352, 198, "aac", 2.0, 25},
    {"IntermediateForJoin", Source::Mp4, " -y -i %IN% -vcodec mjpeg -deinterlace -qscale 1 -s 320x240 -acodec libmp3lame %OUT%",
     "mov", "mjpeg", 320, 240, "mp3", 2.0, 25},
    {"IntermediateCopy", Source::Mp4, " -y -i %IN% -vcodec copy -acodec pcm_s16le %OUT%",
     "mov", "h264", 320, 240, "pcm_s16le", 2.0, 25},

    // DVD authoring, the preset tests and the remux.
    {"DvdRowWithBitrate", Source::Mp4, " -y -i %IN% -c:a ac3 -ac 2 -b:a 192k -target pal-dvd -aspect 16:9 -b 5500k %OUT%",
     "mpg", "mpeg2video", 720, 576, "ac3", 2.0, 25},
    {"DvdRowDirectCopy", Source::Mpeg2, " -y -i %IN% -c:a ac3 -ac 2 -target pal-dvd -aspect 16:9 -vcodec copy %OUT%",
     "mpg", "mpeg2video", 320, 240, "ac3", 2.0, 25},
    {"PresetReportRun", Source::Mp4,
     " -t 10 -y -i %IN% -vcodec libx264 -vpre hq -b 800k -acodec aac -strict experimental -ab 128 -ar 44100 %OUT%",
     "mp4", "h264", 320, 240, "aac", 2.0, 25},
    {"PresetTestRun", Source::Mp4, " -y -i %IN% -vcodec mpeg4 -sameq -acodec libmp3lame -ab 192 -t 3 %OUT%",
     "avi", "mpeg4", 320, 240, "mp3", 2.0, 25},
    {"RemuxToMpeg", Source::Mpeg2, " -y -i %IN% -vcodec copy -aspect 16:9 -acodec copy -f mpeg2video %OUT%",
     "mpg", "mpeg2video", 320, 240, "mp2", 2.0, 25},
};

// Googletest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

// Joins the temporary home to the table: each row runs as a test of its own, with a fresh home.
class AdapterRun : public TestSupport::TempHomeTest, public ::testing::WithParamInterface<RunCase> {};

// Runs one command line through the shell, as the application does.
int runLine(const QString &line, QString *output) {
    // Starts as a failure value, so a code that was never stored cannot pass for success.
    int code = -1;
    const QString out = Framework::Shell::Run(line, &code);
    // A caller that wants only the exit code may pass null.
    if (output)
        *output = out;
    return code;
}

// Joins the pieces with nothing between them, so args must begin with a space and program must
// already be fit for the shell. The paths are quoted here, and callers pass them raw. An empty
// program gives the arguments alone, which the two-pass test appends after its own options.
QString commandLine(const QString &program, const QString &args, const QString &in, const QString &out) {
    QString a = args;
    a.replace(QStringLiteral("%IN%"), Framework::QuoteForShell(in));
    a.replace(QStringLiteral("%OUT%"), Framework::QuoteForShell(out));
    return program + a;
}

// Compares a finished output with its row. The ASSERT macros return from the function they stand
// in, which is why this one is void; a fatal failure ends only this helper, and the callers make
// it their last step.
void expectOutput(const QString &path, const RunCase &c, const QString &log) {
    // A missing file also has size 0, so this one check covers both cases and shows the run's log
    // before any probing is tried.
    ASSERT_TRUE(QFileInfo(path).size() > 0) << log.toStdString();
    // The second argument asks for every frame of the video to be decoded, which the frame check
    // at the end needs.
    const TestSupport::ProbeInfo info = TestSupport::probe(path, true);
    ASSERT_TRUE(info.ok) << path.toStdString();
    const TestSupport::StreamInfo *video = info.first(QStringLiteral("video"));
    // Must be fatal, because the next lines read through the pointer.
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec.toStdString(), c.video);
    EXPECT_EQ(video->width, c.width);
    EXPECT_EQ(video->height, c.height);
    const TestSupport::StreamInfo *audio = info.first(QStringLiteral("audio"));
    // An empty string in the row means that the output must have no audio at all.
    if (*c.audio) {
        ASSERT_NE(audio, nullptr) << "no audio stream";
        EXPECT_EQ(audio->codec.toStdString(), c.audio);
    } else {
        // The message is evaluated only when the check fails, that is when audio is not null, so
        // reading its codec is valid there.
        EXPECT_EQ(audio, nullptr) << "unexpected audio " << audio->codec.toStdString();
    }
    int audioCount = 0;
    for (const TestSupport::StreamInfo &s : info.streams) {
        // The left side of the && keeps the counter to audio streams. The codec is compared at the
        // second one only; where the row names no second audio, an unexpected stream differs from
        // "" and fails here too.
        if (s.type == QLatin1String("audio") && ++audioCount == 2) {
            EXPECT_EQ(s.codec.toStdString(), c.secondAudio);
        }
    }
    // The row implies the number of streams: OlderMapsAndNewAudio names aac and ac3 and needs 2,
    // XvidFlags needs 1 and ProRes 0. A third stream, whose codec is not compared above, fails
    // here.
    EXPECT_EQ(audioCount, *c.secondAudio ? 2 : *c.audio ? 1 : 0);
    // The margin leaves room for codecs that work in fixed blocks: one AAC frame of 1024 samples
    // at 44100 Hz already lasts about 23 ms.
    EXPECT_NEAR(info.duration, c.duration, 0.1) << log.toStdString();
    // The product is rounded because it need not be whole: H264PspConstantRate gives 2.0 * 30000 /
    // 1001 = 59.94, so 60, and 58 to 62 frames pass. A cut of 1 s at 25 fps accepts 23 to 27.
    EXPECT_NEAR(static_cast<double>(info.frames), std::round(c.duration * c.fps), 2.0);
}

// Makes the row's source, runs its command through the shell and hands the output to expectOutput
// with the log, so that a wrong result is reported beside what ffmpeg said.
TEST_P(AdapterRun, ConvertsAndTheOutputProbesRight) {
    const RunCase &c = GetParam();
    const QString in = makeSource(c.source);
    // Without a source clip the command would fail for a reason that has nothing to do with the
    // adapter.
    ASSERT_FALSE(in.isEmpty());
    // path() also creates the "out" folder, which ffmpeg would not do itself.
    const QString out = home().path(QStringLiteral("out/") + QString::fromLatin1(c.name) + QLatin1Char('.') +
                                    QString::fromLatin1(c.extension));
    QString log;
    const int code = runLine(commandLine(Framework::ShellPath(adapterPath()), QString::fromLatin1(c.args), in, out), &log);
    // Fatal, since probing what a failed run left behind would only add misleading errors.
    ASSERT_EQ(code, 0) << log.toStdString();
    expectOutput(out, c, log);
}

// The naming function puts the row's name in place of its index, giving
// Commands/AdapterRun.ConvertsAndTheOutputProbesRight/XvidFlags, so a single row can be picked
// with a filter and keeps its name when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Commands, AdapterRun, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

// Runs of several passes need more than one command for each output, so they stand outside the
// table and call expectOutput themselves.
class AdapterPasses : public TestSupport::TempHomeTest {};

// The batch driver's two passes: pass options between the program and the
// arguments, before the input; the H.264 codec without a bitrate.
TEST_F(AdapterPasses, BatchTwoPassesWithPassOptionsBeforeTheInput) {
    const QString in = makeSource(Source::Mp4);
    // The space in the folder name checks that the output and the log path each stay one word
    // through the shell.
    const QString out = home().path(QStringLiteral("out dir/clip.mp4"));
    const QString program = Framework::ShellPath(adapterPath());
    // The order matters: the second pass reads the statistics that the first one wrote.
    for (const char *pass : {"1", "2"}) {
        // The ".log" suffix follows the escaped path directly, so the shell joins both into one
        // word. The empty program given to commandLine leaves only the arguments to append.
        const QString line = program + QStringLiteral(" -pass ") + QLatin1String(pass) + QStringLiteral(" -passlogfile ") +
                             Framework::ShellPath(out) + QStringLiteral(".log") +
                             commandLine(QString(), QStringLiteral(" -y -i %IN% -c:v libx264 -an %OUT%"), in, out);
        QString log;
        ASSERT_EQ(runLine(line, &log), 0) << "pass " << pass << "\n" << log.toStdString();
    }
    // ffmpeg treats the option as a prefix and adds "-0.log" for the first video stream, so
    // "clip.mp4.log" becomes "clip.mp4.log-0.log".
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral(".log-0.log")));
    // The name, source, arguments and extension are only placeholders here, because expectOutput
    // reads just the expected properties.
    const RunCase expected{"", Source::Mp4, "", "mp4", "h264", 320, 240, "", 2.0, 25};
    // Both passes write to the same path and -y lets the second replace the first, so this checks
    // the last pass. The log is empty because each run's own log was already shown by its
    // assertion.
    expectOutput(out, expected, QString());
}

// The H.264 tab's three passes (-pass 1, 3 and 2 with one log), the
// Matroska device options and the PCM audio of the last pass.
TEST_F(AdapterPasses, H264ThreePasses) {
    const QString in = makeSource(Source::Mp4);
    // The upper-case extension must still select a container that accepts H.264 with PCM.
    const QString out = home().path(QStringLiteral("out/clip.MKV"));
    const QString log = home().path(QStringLiteral("out/clip.log"));
    const QString encoder =
        QStringLiteral(" -y -i %IN% -c:v libx264 -preset medium -flags +loop+mv4 -cmp 256 -me_method hex -subq 7 -trellis 1 "
                       "-refs 5 -bf 3 -coder 1 -me_range 16 -sc_threshold 40 -i_qfactor 0.71 -qmin 10 -qmax 51 -qdiff 4 "
                       "-g 250 -keyint_min 25 -b:v 700k");
    const QString audio = QStringLiteral("  -c:a pcm_u16le -ar 48000 -b:a 256k -ac 2");
    // Pass 3 both reads and rewrites the statistics, so it has to come after pass 1 has created
    // them and before pass 2 uses them for the final encoding.
    for (const char *pass : {"1", "3", "2"}) {
        // Only the last pass carries audio, since the next pass overwrites the output of the
        // earlier ones. The log is quoted and %OUT% is left for commandLine to fill in.
        const QString tail = (QLatin1String(pass) == QLatin1String("2") ? audio : QStringLiteral(" -an")) +
                             QStringLiteral(" -pass ") + QLatin1String(pass) + QStringLiteral(" -passlogfile ") +
                             Framework::QuoteForShell(log) + QStringLiteral(" %OUT%");
        QString output;
        ASSERT_EQ(runLine(commandLine(Framework::ShellPath(adapterPath()), encoder + tail, in, out), &output), 0)
            << "pass " << pass << "\n" << output.toStdString();
    }
    // The audio options ask for pcm_u16le while the probe must find pcm_s16le, as in the table's
    // rows.
    const RunCase expected{"", Source::Mp4, "", "mkv", "h264", 320, 240, "pcm_s16le", 2.0, 25};
    expectOutput(out, expected, QString());
}

class AdapterStills : public TestSupport::TempHomeTest {};

// The preview's stills and the movie made of them, with the program path the
// preset test quotes instead of escaping.
TEST_F(AdapterStills, StillsThenTheStillsMovie) {
    const QString in = makeSource(Source::Mp4);
    const QString dir = home().path(QStringLiteral("preview/row"));
    // path() has created only the parent, "preview"; the "row" folder itself is made here.
    QDir().mkpath(dir);
    const QString program = Framework::ShellPath(adapterPath());
    // Both times lie inside the 2 s source, one near each end.
    const char *times[] = {"00:00:00.100", "00:00:01.900"};
    for (int i = 0; i < 2; ++i) {
        // The numbers start at 1 and give thumb001.jpeg and thumb002.jpeg, the names the numbered
        // pattern below looks for.
        const QString still = dir + QStringLiteral("/thumb00%1.jpeg").arg(i + 1);
        const QString line = program + QStringLiteral(" -y  -ss ") + QLatin1String(times[i]) + QStringLiteral(" -i ") +
                             Framework::QuoteForShell(in) + QStringLiteral(" -vframes 1 -f image2 ") +
                             Framework::QuoteForShell(still);
        QString log;
        ASSERT_EQ(runLine(line, &log), 0) << log.toStdString();
        // ffmpeg can end with 0 without having written a picture, for example after seeking past
        // the end, so the file is checked as well.
        ASSERT_TRUE(QFileInfo(still).size() > 0);
    }
    const QString movie = dir + QStringLiteral("/row_fast.mov");
    // The pattern is joined by concatenation and quoted, so "%03d" reaches ffmpeg's image reader
    // as written and is expanded there.
    const QString line = Framework::QuoteForShell(adapterPath()) + QStringLiteral(" -y -i ") +
                         Framework::QuoteForShell(dir + QStringLiteral("/thumb%03d.jpeg")) +
                         QStringLiteral(" -c:v libx264 -preset ultrafast -profile:v main -level 3.1 -an -x264opts crf=21 "
                                        "-vf hflip -f mov ") +
                         Framework::QuoteForShell(movie);
    QString log;
    ASSERT_EQ(runLine(line, &log), 0) << log.toStdString();
    const TestSupport::ProbeInfo info = TestSupport::probe(movie, true);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    // One frame for each still. The count is exact, because the tolerance of two frames in
    // expectOutput would let an empty movie pass.
    EXPECT_EQ(info.frames, 2);
}

// Starts the adapter without a shell, so that a test controls its exact arguments and environment.
class AdapterProgram : public TestSupport::TempHomeTest {
protected:
    // Runs the adapter directly with a chosen environment.
    static int run(const QString &program, const QStringList &args, const QProcessEnvironment &env, QString *output) {
        QProcess p;
        p.setProcessEnvironment(env);
        // Error messages go to standard error, so the channels are merged to let the tests look
        // for them in one output.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // Also false when the program could not be started, so -2 means either that or a run
        // longer than 60 s. The output is left untouched in both cases.
        if (!p.waitForFinished(60000)) {
            p.kill();
            // Waits for the killed process to end before the QProcess goes out of scope.
            p.waitForFinished();
            return -2;
        }
        *output = QString::fromUtf8(p.readAll());
        // The exit code means something only after a normal exit; a crash is reported as -1, which
        // no real exit code can equal.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Begins with the current environment, temporary HOME included, then drops the two settings so
    // that a value from the developer's shell cannot influence the search. PATH is replaced, not
    // extended: only the folders given here are searched.
    static QProcessEnvironment environment(const QString &path) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VANTRELO_FFMPEG"));
        env.remove(QStringLiteral("VANTRELO_FFMPEG_ADAPTER"));
        env.insert(QStringLiteral("PATH"), path);
        return env;
    }
};

// The report that fills the video codec popup: the older layout, encoders
// under their own names.
TEST_F(AdapterProgram, CodecsListsEncodersByNameInTheOlderColumns) {
    QString out;
    ASSERT_EQ(runLine(Framework::ShellPath(adapterPath()) + QStringLiteral(" -codecs"), &out), 0);
    QStringList video, audio;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        // The name starts at column 8, so a shorter line cannot hold one.
        if (line.size() < 9)
            continue;
        // In " DEV    mpeg4   ...", columns 2 and 3 read "EV" and the first word from column 8 is
        // "mpeg4". A line with a space in column 2 is no encoder and is passed over.
        const QString name = line.mid(8).trimmed().section(QLatin1Char(' '), 0, 0);
        if (line.mid(2, 2) == QLatin1String("EV"))
            video << name;
        if (line.mid(2, 2) == QLatin1String("EA"))
            audio << name;
    }
    // "h264" and "mp3" too: libx264 and libmp3lame write them.
    for (const char *name : {"libx264", "h264", "libxvid", "flv", "mpeg4", "mpeg1video", "mpeg2video", "mjpeg",
                             "dvvideo", "huffyuv", "dnxhd", "wmv2", "prores"})
        EXPECT_TRUE(video.contains(QLatin1String(name))) << name;
    for (const char *name : {"libmp3lame", "mp3", "aac", "ac3", "mp2", "pcm_s16le"})
        EXPECT_TRUE(audio.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(video.contains(QStringLiteral("vc1")));  // a decoder only: listed " D V"
    EXPECT_FALSE(audio.contains(QStringLiteral("libfaac")));
}

// The "empty" folder is never created, as path() makes only its parent, so the search along PATH
// finds nothing. 127 is the shell's own code for a command not found.
TEST_F(AdapterProgram, NoRealFfmpegIsOneClearLineAndExitCode127) {
    QString out;
    EXPECT_EQ(run(adapterPath(), {QStringLiteral("-version")}, environment(home().path(QStringLiteral("empty"))), &out), 127);
    // After trimming, no line break is left when there is a single line; empty output would pass
    // too, which the next check rules out.
    EXPECT_EQ(out.trimmed().count(QLatin1Char('\n')), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ffmpeg"))) << out.toStdString();
}

// Its own folder first on PATH, under each of its names: it still finds the
// real ffmpeg, never itself.
TEST_F(AdapterProgram, FindsTheRealFfmpegPastItself) {
    for (const char *name : {"ffmpeg", "ffmpeg64", "ffmpegdv"}) {
        QString out;
        EXPECT_EQ(run(adapterPath(QLatin1String(name)), {QStringLiteral("-version")},
                      environment(TestSupport::binDir() + QStringLiteral(":/usr/bin:/bin")), &out),
                  0)
            << name << out.toStdString();
        // The banner shows that a real ffmpeg answered, which the exit code alone would not.
        EXPECT_TRUE(out.startsWith(QStringLiteral("ffmpeg version"))) << out.toStdString();
    }
}

// A copy of the adapter (not a link) ahead on PATH: the two hand over once
// and reach the real ffmpeg instead of starting each other for ever.
TEST_F(AdapterProgram, ACopyOfItselfOnPathDoesNotLoop) {
    const QString copyDir = home().path(QStringLiteral("copy"));
    QDir().mkpath(copyDir);
    // QFile::copy makes a separate file, so resolving links cannot show that it is the same
    // program. It keeps the permissions as well, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(adapterPath(), copyDir + QStringLiteral("/ffmpeg")));
    QString out;
    // The adapter in the bin folder meets the copy first on PATH, and the copy meets that adapter
    // next. If they kept starting each other, run() would give up after 60 s and return -2.
    EXPECT_EQ(run(adapterPath(), {QStringLiteral("-version")},
                  environment(copyDir + QLatin1Char(':') + TestSupport::binDir() + QStringLiteral(":/usr/bin:/bin")), &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("ffmpeg version"))) << out.toStdString();
}

// The setting names the real ffmpeg; the arguments reach it as a vector,
// rewritten, after -nostdin, each word whole.
TEST_F(AdapterProgram, PassesTheRewrittenVectorToTheSetting) {
    // Stands in for ffmpeg and prints each argument in brackets on a line of its own, so a word
    // that was split, joined or altered shows at once.
    const QString fake = TestSupport::writeFile(home().path(QStringLiteral("fake/ffmpeg-real")),
                                                "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    // A newly written file has no execute permission, and the adapter could not start it without
    // one.
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    QProcessEnvironment env = environment(QStringLiteral("/usr/bin:/bin"));
    // PATH still names the usual system folders, so getting the script's brackets back shows that
    // the setting comes before the search.
    env.insert(QStringLiteral("VANTRELO_FFMPEG"), fake);
    QString out;
    // The input name holds a space, a quote, a command substitution and a backtick: a shell
    // anywhere on the way would split it, reject it or run touch.
    ASSERT_EQ(run(adapterPath(), {QStringLiteral("-i"), QStringLiteral("a b\"$(touch x)`c.mov"), QStringLiteral("-sameq"),
                                  QStringLiteral("-ab"), QStringLiteral("256"), QStringLiteral("out put.avi")},
                  env, &out),
              0)
        << out.toStdString();
    // Here -sameq has become -q:v 1 and -ab 256 has become -b:a 256k, with the unit added, while
    // the protocol limit stands right before the -i it applies to. There is no -format_whitelist,
    // as the script only echoes its arguments and offers no list of demuxers.
    EXPECT_EQ(out, QStringLiteral("[-nostdin]\n[-protocol_whitelist]\n[file,pipe,fd]\n[-i]\n[a b\"$(touch x)`c.mov]\n[-q:v]\n[1]\n[-b:a]\n[256k]\n[out put.avi]\n"));
    // Had the substitution run, touch would have left "x" in the working directory, which the
    // adapter shares with the test.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
}

TEST_F(AdapterProgram, AnInexpressibleFormFailsWithItsReason) {
    QString out;
    // The option stands before any output, unlike in the table, where it follows the output it
    // adds audio to. The code alone would prove little, since in.mp4 is not made here either, so
    // the message must name the option.
    const int code = runLine(Framework::ShellPath(adapterPath()) + QStringLiteral(" -newaudio -i in.mp4 out.mp4"), &out);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(out.contains(QStringLiteral("-newaudio"))) << out.toStdString();
}

} // namespace
