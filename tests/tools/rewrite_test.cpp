// The adapter's rewrite of older ffmpeg argument vectors, as a table: each row
// is what a command of the older builds becomes for ffmpeg 5.1.

#include "codecs_report.h"
#include "legacy_rewrite.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits on white space and knows no quotes, so a table row cannot hold an argument with a space
// in it; such a value would arrive as two arguments.
std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The reverse of words() for arguments without spaces. Comparing one line of text makes a failed
// row easy to read and checks the order of the arguments as well.
std::string joined(const std::vector<std::string> &args) {
    std::string out;
    for (const std::string &a : args)
        out += (out.empty() ? "" : " ") + a;
    return out;
}

// One command before and after the rewrite. Both are written without the program name, as
// rewrite() receives only the arguments.
struct Row {
    const char *what;
    // Older commands may put -newaudio after the output it extends. With no -map, the defaults are
    // mapped first: the output holds audio 0, so the added stream is input audio 0:a:1 and its
    // options become -c:a:1 and -b:a:1. When the output has its own maps, none is added and the
    // codec goes to the stream already mapped.
    const char *older;
    // The exact argument order matters. Crop 8 top, 8 bottom, 4 left, 4 right becomes
    // crop=iw-8:ih-16:4:8: the sums 4+4 and 8+8 reduce the size, then come the left and top
    // offsets. Padding works likewise: 20 above and 20 below give ih+40 with offset 20. The chain
    // runs crop, the command's own filters, scale, then pad, so the padding is added around the
    // picture already scaled to -s.
    const char *current;
    // Left out, it means that no note may appear. It is set where the result differs from what was
    // asked, such as a dropped -sameq or a bitrate moved from 175M to 180M.
    bool noted = false;  // a warning line is expected
};

// Each row runs on its own, so the order is free, but the index becomes the test's name. For cuts
// of transport and program streams the two -ss values add up to the time asked for: 1.08 s becomes
// 0.001 before the input and 1.079 after it, and 62.5 s becomes 57.5 and 5. The part before -i is
// a fast seek, the part after it drops decoded frames. -t moves behind the input with its length
// unchanged. Rows whose two commands are equal guard against rewriting what ffmpeg 5.1 already
// takes.
const Row kRows[] = {
    {"current forms pass unchanged",
     "-ss 00:00:01.000 -t 00:00:02.000 -threads 3 -y -i in.mp4 -map 0:#4113 -map 0:#4352 -c:v libx264 -preset slow -b:v 1500k -c:a aac -b:a 128k -ar 48000 -sn out.mp4",
     "-ss 00:00:01.000 -t 00:00:02.000 -threads 3 -y -i in.mp4 -map 0:#4113 -map 0:#4352 -c:v libx264 -preset slow -b:v 1500k -c:a aac -b:a 128k -ar 48000 -sn out.mp4"},
    {"a cut of a transport stream is read from its start and made on the decoded frames",
     "-ss 00:00:01.080 -t 00:00:04.080 -threads 0 -y -i in.m2ts -c:v libx264 -an out.mp4",
     "-ss 0.001000 -threads 0 -y -i in.m2ts -ss 1.079000 -t 4.080000 -c:v libx264 -an out.mp4", true},
    {"a later cut of a program stream is read from a margin before it",
     "-y -ss 00:01:02.5 -i in.VOB -vframes 1 still.jpg",
     "-y -ss 57.500000 -i in.VOB -ss 5.000000 -vframes 1 still.jpg", true},
    {"a transport stream read from its start is left as it is",
     "-ss 00:00:00.000 -t 00:00:05.000 -y -i in.mts out.mp4",
     "-ss 00:00:00.000 -t 00:00:05.000 -y -i in.mts out.mp4"},
    {"a time in another form is left to ffmpeg",
     "-ss 2s -i in.ts out.mp4",
     "-ss 2s -i in.ts out.mp4"},
    {"crop options become a crop filter",
     "-i in.mp4 -croptop 8 -cropbottom 8 -cropleft 4 -cropright 4 -c:v mpeg4 out.avi",
     "-i in.mp4 -vf crop=iw-8:ih-16:4:8 -c:v mpeg4 out.avi"},
    {"padding follows an explicit scale to the -s size",
     "-i in.mp4 -s 320x200 -padtop 20 -padbottom 20 -padcolor 000000 out.mp4",
     "-i in.mp4 -vf scale=320:200,pad=iw+0:ih+40:0:20:color=0x000000 out.mp4"},
    {"padding without a size",
     "-i in.mp4 -padleft 10 -padright 10 out.mp4",
     "-i in.mp4 -vf pad=iw+20:ih+0:10:0 out.mp4"},
    {"crop, chain, scale and pad in the older order",
     "-i in.mp4 -cropleft 8 -vf hflip -s 320x240 -padtop 8 out.mp4",
     "-i in.mp4 -vf crop=iw-8:ih-0:8:0,hflip,scale=320:240,pad=iw+0:ih+8:0:8 out.mp4"},
    {"-deinterlace heads the command's own chain",
     "-i in.mp4 -deinterlace -s 640x480 -vf hflip out.mp4",
     "-i in.mp4 -vf yadif=0:-1:0,hflip -s 640x480 out.mp4"},
    {"-deinterlace is not doubled when the chain deinterlaces first",
     "-y -i in.mp4 -c:v mpeg4 -deinterlace -vf yadif=0:-1:0,hflip -nr 300 out.avi",
     "-y -i in.mp4 -c:v mpeg4 -vf yadif=0:-1:0,hflip -noise_reduction 300 out.avi"},
    {"two -vf options merge into one chain",
     "-i in.mp4 -c:v libx264 -vf yadif=0:-1:0 -b:v 1000k -vf scale=-1:360,yadif=0:-1:0 out.mp4",
     "-i in.mp4 -c:v libx264 -vf yadif=0:-1:0,scale=-1:360,yadif=0:-1:0 -b:v 1000k out.mp4"},
    {"-deinterlace before the input applies to the output",
     "-deinterlace -i in.mp4 out.mp4",
     "-i in.mp4 -vf yadif=0:-1:0 out.mp4"},
    {"translated filters are dropped when the video is copied",
     "-i in.mpg -vcodec copy -acodec copy -deinterlace out.mpg",
     "-i in.mpg -vcodec copy -acodec copy out.mpg", true},
    {"-nr becomes -noise_reduction",
     "-i in.mp4 -c:v libx264 -vf hqdn3d -nr 300 out.mp4",
     "-i in.mp4 -c:v libx264 -vf hqdn3d -noise_reduction 300 out.mp4"},
    {"-sameq is the finest quantiser for MPEG-4",
     "-i in.mp4 -c:v mpeg4 -sameq out.avi",
     "-i in.mp4 -c:v mpeg4 -q:v 1 out.avi"},
    {"-sameq follows the container's default encoder",
     "-i in.mp4 -sameq out.avi",
     "-i in.mp4 -q:v 1 out.avi"},
    {"-sameq is dropped with a warning for libx264",
     "-i in.mp4 -c:v libx264 -sameq out.mp4",
     "-i in.mp4 -c:v libx264 out.mp4", true},
    {"-qscale is the video quantiser",
     "-y -i in.mp4 -c:v mjpeg -qscale 1 out.mov",
     "-y -i in.mp4 -c:v mjpeg -q:v 1 out.mov"},
    {"-b is the video bitrate",
     "-y -i in.mp4 -target pal-dvd -aspect 16:9 -b 5500k out.mpg",
     "-y -i in.mp4 -target pal-dvd -aspect 16:9 -b:v 5500k out.mpg"},
    {"dotted maps",
     "-i in.ts -map 0.0 -map 0.1 -map 0.2:0.0 out.mkv",
     "-i in.ts -map 0:0 -map 0:1 -map 0:2,0:0 out.mkv"},
    {"-newaudio without maps maps the default streams and the next audio",
     "-i in.ts -vcodec copy -acodec copy out.mkv -acodec ac3 -ab 128 -newaudio",
     "-i in.ts -map 0:v:0? -map 0:a:0? -vcodec copy -acodec copy -map 0:a:1 -c:a:1 ac3 -b:a:1 128k out.mkv"},
    {"-newaudio with the output's own maps shapes the stream they name",
     "-i in.ts -map 0.0 -map 0.1 -map 0.2 -vcodec copy -acodec copy out.ts -acodec mp2 -newaudio",
     "-i in.ts -map 0:0 -map 0:1 -map 0:2 -vcodec copy -acodec copy -c:a:1 mp2 out.ts"},
    {"-newvideo and -newsubtitle",
     "-i in.mkv -c:v libx264 -an out.mkv -vcodec mpeg4 -newvideo -scodec srt -newsubtitle",
     "-i in.mkv -map 0:v:0? -c:v libx264 -an -map 0:v:1 -c:v:1 mpeg4 -map 0:s:0 -c:s:0 srt out.mkv"},
    {"-newsubtitle after -newaudio keeps the output's own subtitle",
     "-i in.mkv -scodec copy out.mkv -acodec copy -newaudio -newsubtitle",
     "-i in.mkv -map 0:v:0? -map 0:a:0? -map 0:s:0? -scodec copy -map 0:a:1 -c:a:1 copy -map 0:s:1 out.mkv"},
    {"-vpre normal is the medium preset",
     "-i in.mp4 -vcodec libx264 -vpre normal -b 1000k out.mp4",
     "-i in.mp4 -vcodec libx264 -preset medium -b:v 1000k out.mp4"},
    {"-vpre hq, max, baseline and fastfirstpass",
     "-i in.mp4 -vcodec libx264 -vpre hq -vpre baseline -vpre fastfirstpass out.mp4",
     "-i in.mp4 -vcodec libx264 -preset slow -profile:v baseline out.mp4"},
    {"-vpre max and a first-pass preset",
     "-i in.mp4 -vcodec libx264 -vpre max -vpre slow_firstpass -vpre main out.mp4",
     "-i in.mp4 -vcodec libx264 -preset placebo -preset slow -profile:v main out.mp4"},
    {"-vpre of another encoder is left to ffmpeg's preset files",
     "-i in.mp4 -vcodec libvpx -vpre 720p out.webm",
     "-i in.mp4 -vcodec libvpx -vpre 720p out.webm"},
    {"libx264 flags of -flags2 become its own options",
     "-i in.mp4 -vcodec libx264 -flags2 +dct8x8+wpred+mixed_refs+mbtree+bpyramid+fastpskip out.mp4",
     "-i in.mp4 -vcodec libx264 -8x8dct 1 -weightb 1 -mixed-refs 1 -mbtree 1 -b-pyramid normal -fast-pskip 1 out.mp4"},
    {"a cleared -flags2 flag and a flag that still exists",
     "-i in.mp4 -vcodec libx264 -flags2 +fast-dct8x8-bpyramid out.mp4",
     "-i in.mp4 -vcodec libx264 -flags2 +fast -8x8dct 0 -b-pyramid none out.mp4"},
    {"-flags2 sgop is a flag of the MPEG encoders",
     "-i in.mp4 -c:v mpeg1video -g 12 -flags2 sgop -flags cgop out.mpg",
     "-i in.mp4 -c:v mpeg1video -g 12 -mpv_flags +strict_gop -flags cgop out.mpg"},
    {"-flags +qprd+mv0 and +naq",
     "-i in.mp4 -c:v mpeg4 -flags +mv4+aic -flags +qprd+mv0 -flags +loop+naq out.avi",
     "-i in.mp4 -c:v mpeg4 -flags +mv4+aic -mpv_flags +qp_rd+mv0 -flags +loop -mpv_flags +naq out.avi"},
    {"-directpred, -intra and -title",
     "-i in.mp4 -vcodec libx264 -directpred 3 -intra -title Vacances out.mp4",
     "-i in.mp4 -vcodec libx264 -direct-pred 3 -g 1 -metadata title=Vacances out.mp4"},
    {"pass options before the input move to the output",
     "-pass 1 -passlogfile /tmp/clip.mp4.log -y -i in.mp4 -c:v mpeg4 -b:v 1000k out.avi",
     "-y -i in.mp4 -pass 1 -passlogfile /tmp/clip.mp4.log -c:v mpeg4 -b:v 1000k out.avi"},
    {"two-pass libx264 without a bitrate gets 200 kbit/s",
     "-pass 2 -passlogfile /tmp/clip.mp4.log -y -i in.mp4 -c:v libx264 out.mp4",
     "-y -i in.mp4 -pass 2 -passlogfile /tmp/clip.mp4.log -c:v libx264 -b:v 200k out.mp4"},
    {"two-pass to MP4 with the default encoder",
     "-y -i in.mp4 -an -pass 1 -passlogfile /tmp/clip.log out.mp4",
     "-y -i in.mp4 -an -pass 1 -passlogfile /tmp/clip.log -b:v 200k out.mp4"},
    {"two-pass libx264 with its own bitrate",
     "-y -i in.mp4 -c:v libx264 -b:v 700k -an -pass 1 -passlogfile /tmp/clip.log out.mp4",
     "-y -i in.mp4 -c:v libx264 -b:v 700k -an -pass 1 -passlogfile /tmp/clip.log out.mp4"},
    {"an audio bitrate below 1000 is kbit/s",
     "-i in.mp4 -acodec aac -ac 2 -ab 256 -ar 48000 -b:a:1 96 out.mov",
     "-i in.mp4 -acodec aac -ac 2 -b:a 256k -ar 48000 -b:a:1 96k out.mov"},
    {"audio bitrates in bit/s or with a unit stay",
     "-i in.mp4 -ab 128000 -b:a 192k out.mp4",
     "-i in.mp4 -b:a 128000 -b:a 192k out.mp4"},
    {"-fflags genpts after the input moves before it",
     "-y -i in.mp4 -c:v mpeg4 -fflags genpts -vsync 0 out.avi",
     "-y -fflags genpts -i in.mp4 -c:v mpeg4 -vsync 0 out.avi"},
    {"unsigned 16-bit PCM is written signed",
     "-y -i in.mp4 -c:v mjpeg -acodec pcm_u16le out.mov",
     "-y -i in.mp4 -c:v mjpeg -acodec pcm_s16le out.mov"},
    {"raw MPEG video with copied audio becomes a program stream",
     "-y -i in.mpg -vcodec copy -aspect 16:9 -acodec copy -f mpeg2video out.mpg",
     "-y -i in.mpg -vcodec copy -aspect 16:9 -acodec copy -f vob out.mpg", true},
    {"raw MPEG video without audio stays raw",
     "-y -i in.mpg -vcodec copy -an -f mpeg2video out.m2v",
     "-y -i in.mpg -vcodec copy -an -f mpeg2video out.m2v"},
    {"DNxHD 720 lines has no 175 Mbit/s profile: the nearest is taken",
     "-y -i in.mts -c:v dnxhd -b:v 175M -deinterlace -s 1280x720 out.mov",
     "-y -i in.mts -c:v dnxhd -b:v 180M -vf yadif=0:-1:0 -s 1280x720 out.mov", true},
    {"DNxHD bitrates that have a profile stay",
     "-y -i in.mts -c:v dnxhd -b:v 220M -s 1280x720 out.mov -c:v dnxhd -b:v 185M -s 1920x1080 out2.mov",
     "-y -i in.mts -c:v dnxhd -b:v 220M -s 1280x720 out.mov -c:v dnxhd -b:v 185M -s 1920x1080 out2.mov"},
    {"-me_method of the MPEG encoders, kept for libx264",
     "-i in.mp4 -c:v mpeg4 -me_method x1 out.avi -c:v libx264 -me_method hex out.mp4",
     "-i in.mp4 -c:v mpeg4 -motion_est xone out.avi -c:v libx264 -me_method hex out.mp4"},
    {"-cqp, -skipcmp and the language options",
     "-i in.mp4 -c:v libx264 -cqp 20 -alang fre out.mkv -c:v mpeg4 -skipcmp 2 out.avi",
     "-i in.mp4 -c:v libx264 -qp 20 -metadata:s:a:0 language=fre out.mkv -c:v mpeg4 -skip_cmp 2 out.avi"},
    {"-loop_input",
     "-loop_input -i image.jpg -t 2 out.mp4",
     "-loop 1 -i image.jpg -t 2 out.mp4"},
    {"information requests pass unchanged",
     "-h encoder=libx264", "-h encoder=libx264"},
};

// Makes each row a test of its own, so one wrong rewrite does not hide the rows after it.
class RewriteTable : public ::testing::TestWithParam<Row> {};

TEST_P(RewriteTable, RewritesTheOlderForm) {
    const Row &row = GetParam();
    const LegacyFfmpeg::Rewrite r = LegacyFfmpeg::rewrite(words(row.older));
    // Not an ASSERT, so that a row that is refused still shows below what came out as arguments.
    EXPECT_TRUE(r.error.empty()) << r.error;
    // Compares the whole command, so an option that is moved, doubled or lost fails the row even
    // if each remaining option is right.
    EXPECT_EQ(joined(r.args), row.current) << row.what;
    // Checked both ways: a missing warning fails, and so does an unexpected one. front() is
    // reached only when there is a note, as it is undefined on an empty vector.
    EXPECT_EQ(!r.notes.empty(), row.noted) << row.what << (r.notes.empty() ? "" : ": " + r.notes.front());
}

// Test names may hold only letters, digits and underscores, so the label in what cannot serve and
// the index is used: the first row is row0. A row inserted in the middle renumbers those after it,
// which matters to anyone running a single row with a filter.
INSTANTIATE_TEST_SUITE_P(Adapter, RewriteTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) { return "row" + std::to_string(info.index); });

// A refusal comes back as text in error, not as an exception. Only its presence is checked, so the
// wording can change freely.
TEST(RewriteErrors, FormsThatCannotBeExpressedAreRefusedClearly) {
    // The second line differs from the accepted -newaudio rows only by its second input: with one
    // input the next audio is 0:a:1, with two it could be in either. The third asks for a filter
    // hook that ffmpeg no longer has.
    const char *refused[] = {
        "-newaudio -i in.mp4 out.mp4",                        // no output to add the stream to
        "-i a.mp4 -i b.mp4 out.mkv -acodec copy -newaudio",   // which input's next audio?
        "-i in.mp4 -vhook /usr/lib/vhook/drawtext.so out.mp4",
    };
    for (const char *line : refused) {
        const LegacyFfmpeg::Rewrite r = LegacyFfmpeg::rewrite(words(line));
        EXPECT_FALSE(r.error.empty()) << line;
    }
}

TEST(RewriteErrors, AnOptionWithoutItsValueIsLeftToFfmpeg) {
    // -croptop takes a value, but the command ends right after it, so the rewrite must not read
    // past the last argument.
    const std::vector<std::string> args = words("-i in.mp4 -croptop");
    // The vectors are compared directly, not as joined text, so the number of arguments has to
    // match too. ffmpeg then reports the incomplete option in its own words.
    EXPECT_EQ(LegacyFfmpeg::rewrite(args).args, args);
}

// Names are given without their dash, and a stream specifier such as :a:1 stays on. This knowledge
// is what tells options from file names: if -y were thought to take a value, "-y -i in.mp4" would
// lose its -i.
TEST(RewriteParsing, KnowsWhichOptionsTakeAValue) {
    // Flags that stand alone, including older ones that the rewrite removes or replaces, such as
    // deinterlace and sameq.
    for (const char *o : {"y", "an", "vn", "sn", "nostdin", "nostats", "deinterlace", "sameq", "newaudio", "codecs", "hide_banner"})
        EXPECT_FALSE(LegacyFfmpeg::takesValue(o)) << o;
    // Older options are listed beside current ones, because their values have to be stepped over
    // before any translation is done.
    for (const char *o : {"c:v", "b:a:1", "vf", "map", "croptop", "vpre", "flags2", "x264opts", "i_qfactor", "me_method"})
        EXPECT_TRUE(LegacyFfmpeg::takesValue(o)) << o;
}

// Used when a command names no video encoder. In the table, -sameq with only out.avi gives -q:v 1,
// the same as when -c:v mpeg4 is written out.
TEST(RewriteParsing, DefaultVideoEncoderFollowsFormatThenExtension) {
    // The extension is matched without regard to case.
    EXPECT_EQ(LegacyFfmpeg::defaultVideoEncoder("", "/a/b.AVI"), "mpeg4");
    // Only the last name of the path counts: the dot in the folder a.b does not start an
    // extension.
    EXPECT_EQ(LegacyFfmpeg::defaultVideoEncoder("", "/a.b/clip.MKV"), "libx264");
    // A format given with -f wins over the extension: mpegts gives mpeg2video although the file
    // ends in .mp4.
    EXPECT_EQ(LegacyFfmpeg::defaultVideoEncoder("mpegts", "clip.mp4"), "mpeg2video");
    // No format and no extension gives an empty name, not a guessed encoder. The ".b/clip" after
    // the folder's dot must not be taken for one.
    EXPECT_EQ(LegacyFfmpeg::defaultVideoEncoder("", "/a.b/clip"), "");
}

// The request may stand among other options, but it must be an option itself and not the value of
// the one before it.
TEST(RewriteParsing, RecognisesTheCodecReportRequest) {
    EXPECT_TRUE(LegacyFfmpeg::asksForCodecs(words("-codecs")));
    EXPECT_TRUE(LegacyFfmpeg::asksForCodecs(words("-hide_banner -codecs")));
    // -i takes the next word whatever it looks like, so a search for the text "-codecs" alone
    // would be wrong here.
    EXPECT_FALSE(LegacyFfmpeg::asksForCodecs(words("-i -codecs out.mp4")));  // a file named so
    EXPECT_FALSE(LegacyFfmpeg::asksForCodecs(words("-i in.mp4 -c:v mpeg4 out.avi")));
}

// Two listings are merged into one report. D marks a name that can be decoded, E one that can be
// encoded, and the letter after them is V for video or A for audio.
TEST(CodecsReport, ListsEveryEncoderAndDecoderUnderItsOwnNameAndTheCodecsEncodersWrite) {
    // Has a legend line before the dashes, shaped much like an encoder line, which must not be
    // read as one. The "(codec h264)" at the end of a description names the codec when it differs
    // from the encoder's own name.
    const std::string encoders =
        "Encoders:\n V..... = Video\n ------\n"
        " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 (codec h264)\n"
        " V.S... mpeg4                MPEG-4 part 2\n"
        " A....D libmp3lame           libmp3lame MP3 (MPEG audio layer 3) (codec mp3)\n";
    // Names neither libx264 nor libmp3lame, so those two must come out without a D. Only mpeg4 is
    // in both listings under the same name.
    const std::string decoders =
        "Decoders:\n ------\n"
        " VFS..D h264                 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10\n"
        " VF..BD mpeg4                MPEG-4 part 2\n";
    const std::string report = LegacyFfmpeg::codecsReport(encoders, decoders);
    // The newline at the start of the searched text pins the columns: the flags begin at the
    // line's start. Descriptions begin 17 characters after the start of the name, so the spaces
    // here are part of what is checked.
    EXPECT_NE(report.find("\n  EV    libx264          libx264 H.264"), std::string::npos) << report;
    EXPECT_NE(report.find("\n DEV    mpeg4            MPEG-4 part 2\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\n  EA    libmp3lame       libmp3lame MP3"), std::string::npos) << report;
    // A codec that an encoder of another name writes is encodable too.
    EXPECT_NE(report.find("\n DEV    h264             H.264"), std::string::npos) << report;
    // mp3 appears only as the codec that libmp3lame writes. No listing describes it, so its line
    // ends right after the name, with no padding.
    EXPECT_NE(report.find("\n  EA    mp3\n"), std::string::npos) << report;
    // The legend's own lines never read as an encoder of a kind.
    std::istringstream lines(report);
    // Read line by line because the flags have fixed places: D is at index 1, E at 2 and the kind
    // at 3.
    std::string line;
    int encoderLines = 0;
    // The length is tested first, since substr(2, 2) throws on a line shorter than two characters.
    // The comparison adds 1 or 0 to the count.
    while (std::getline(lines, line))
        encoderLines += line.size() > 8 && line.substr(2, 2) == "EV";
    // libx264, mpeg4 and h264, the last one added through libx264. A legend line taken for a video
    // encoder would make it four.
    EXPECT_EQ(encoderLines, 3);
}

} // namespace
