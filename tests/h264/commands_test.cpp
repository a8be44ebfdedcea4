// The H.264 tab's command lines, as exact texts, for every device preset,
// size preset, rate mode, pass count and audio choice.

#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "h264/h264commands.h"

#include <gtest/gtest.h>

using namespace Module1;

namespace {

// Checks how the tab's settings and one list row become shell command texts; no command is run.
// MakeH264RowJob turns settings and row into option fragments and an output path, and may correct
// the settings it is given; H264EncodeRuns or H264DemuxRuns then joins the fragments into titled
// runs. Most tests start from H264Settings::Defaults(), change a few fields and compare the text
// exactly, so option order and even double spaces count. The constants here hold the fragments
// that recur, and row() and build() fix the source, destination and pass log.
const QString FF = QStringLiteral("\"/prog/ffmpeg\"");
// Fragments are joined without a separator, so each brings its own leading space. The folder name
// holds a space to show that the path is quoted.
const QString IN = QStringLiteral(" -threads 0 -y -i \"/v/a b/src.mov\"");
const QString AAC = QStringLiteral(" -strict experimental -c:a aac -ar 44100 -b:a 64k -ac 2 -cutoff 15000 -profile:a aac_low");
// The default size fixes the height at 320, and -2 makes ffmpeg keep the proportions with an even
// width, which yuv420p needs: 1920x1080 becomes 568x320.
const QString MOBILE = QStringLiteral(" -vf yadif=0:-1:0,scale=\"-2:320\"");
const QString PASSES = QStringLiteral("/tmp/vt/passes.log");
// Ends each command of a multi-pass encode. The passes share one statistics file and one output
// path, so the last pass overwrites what the earlier ones wrote there.
const QString LOG = QStringLiteral(" -passlogfile \"/tmp/vt/passes.log\" \"/out/clip.mp4\"");

// A row with one audio track, no subtitles and no bitrate of its own (-1), so the tab's bitrate
// field applies. The destination ends in .avi on purpose: the .mp4 in the expected outputs can
// then come only from the settings.
H264Row row(double fps = 25) {
    H264Row r;
    r.source = Framework::ShellPath(QStringLiteral("/v/a b/src.mov"));
    r.destination = QStringLiteral("/out/clip.avi");
    r.info.FrameRate = fps;
    r.info.VideoBitrate = -1;
    r.info.AudioStream = 0;
    r.info.AudioLastIndex = 0;
    r.info.SubtitleLastIndex = -1;
    return r;
}

// Keeps the job beside its runs, so a test can check one fragment alone and also the whole command
// that contains it.
struct Built {
    H264RowJob job;
    QList<H264Run> runs;
};

// Takes the settings by value because MakeH264RowJob may change them; a test that wants to see
// those changes calls it directly. The prefix has to be replaced before H264EncodeRuns, which
// copies it into the command texts.
Built build(H264Settings s, const H264Row &r = row()) {
    Built b;
    b.job = MakeH264RowJob(s, r);
    b.job.PassLogPrefix = PASSES; // each job draws a fresh one: a fixed one reads back exactly
    b.runs = H264EncodeRuns(s, r, b.job, FF);
    return b;
}

} // namespace

TEST(H264Commands, TheDefaultTabGivesTwoPassesWithTheAnalysisPassSilent) {
    const Built b = build(H264Settings::Defaults());
    const QString enc = QStringLiteral(" -c:v libx264 -preset slow -g 250 -keyint_min 25 -pix_fmt yuv420p -b:v 500k");
    ASSERT_EQ(b.runs.size(), 2);
    EXPECT_EQ(b.runs[0].title, QStringLiteral("clip.mp4 (pass 1)"));
    // The analysis pass drops the audio with -an, since it only gathers video statistics; apart
    // from that and the pass number it matches the second pass, as x264 needs the same settings to
    // reuse them.
    EXPECT_EQ(b.runs[0].command, FF + IN + enc + MOBILE + QStringLiteral(" -an -pass 1") + LOG);
    EXPECT_EQ(b.runs[1].title, QStringLiteral("clip.mp4 (pass 2)"));
    EXPECT_EQ(b.runs[1].command, FF + IN + enc + MOBILE + AAC + QStringLiteral(" -pass 2") + LOG);
    // The names that ffmpeg and x264 derive from the prefix for the first video stream, with the
    // .temp names used while writing. The prefix itself ends in .log, so the first file is
    // passes.log-0.log.
    EXPECT_EQ(H264PassLogFiles(b.job),
              (QStringList{PASSES + "-0.log", PASSES + "-0.log.temp", PASSES + "-0.log.mbtree",
                           PASSES + "-0.log.mbtree.temp"}));
}

TEST(H264Commands, RateModesAndPassCounts) {
    // ownBitrate is the row's bitrate and bitrateField the tab's text. A row's own value wins:
    // 2500 against a field of 700 gives -b:v 2500k, while -1 falls back to the field, trimmed of
    // spaces.
    struct Case {
        int mode;
        int qp;
        int ownBitrate;
        QString bitrateField;
        QStringList titles;
        QStringList tails; // after FF + IN
    };
    const QString head = QStringLiteral(" -c:v libx264 -preset slow -tune film");
    // Kept apart from the head because the profile option appears only in the bitrate modes; the
    // -qp and -crf cases lack it although the loop selects a profile for them as well.
    const QString prof = QStringLiteral(" -vprofile high");
    const QString dev = QStringLiteral(" -g 250 -keyint_min 25 -pix_fmt yuv420p");
    const QString out = QStringLiteral(" \"/out/clip.mp4\"");
    // Mode 4 runs ffmpeg's passes in the order 1, 3, 2: pass 3 reads the statistics and writes
    // them again, and pass 2 only reads them. The third title therefore says "pass 3" over a
    // command with -pass 2. Titles use the output's name for silent passes and for the last of
    // two, otherwise the destination's. Mode -1, nothing selected, gives no runs.
    const std::vector<Case> cases = {
        {0, 23, -1, "1500", {"clip.avi"}, {head + prof + dev + " -b:v 1500k" + MOBILE + AAC + out}},
        {0, 23, 2500, "700", {"clip.avi"}, {head + prof + dev + " -b:v 2500k" + MOBILE + AAC + out}},
        {0, 23, -1, " 800 ", {"clip.avi"}, {head + prof + dev + " -b:v 800k" + MOBILE + AAC + out}},
        {1, 0, 2500, "700", {"clip.avi"}, {head + dev + " -qp 0" + MOBILE + AAC + out}},
        {2, 51, -1, "700", {"clip.avi"}, {head + dev + " -crf 51" + MOBILE + AAC + out}},
        {3, 23, -1, "1500", {"clip.mp4 (pass 1)", "clip.mp4 (pass 2)"},
         {head + prof + dev + " -b:v 1500k" + MOBILE + " -an -pass 1" + LOG,
          head + prof + dev + " -b:v 1500k" + MOBILE + AAC + " -pass 2" + LOG}},
        {4, 23, 2345, "1500", {"clip.mp4 (pass 1)", "clip.mp4 (pass 2)", "clip.avi (pass 3)"},
         {head + prof + dev + " -b:v 2345k" + MOBILE + " -an -pass 1" + LOG,
          head + prof + dev + " -b:v 2345k" + MOBILE + " -an -pass 3" + LOG,
          head + prof + dev + " -b:v 2345k" + MOBILE + AAC + " -pass 2" + LOG}},
        {-1, 23, -1, "1500", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        H264Settings s = H264Settings::Defaults();
        s.x264_mode.index = c.mode;
        s.x264_modeQP = c.qp;
        s.x264_VideoBitrate = c.bitrateField;
        s.x264_tune.index = 1;
        s.x264_Profile.index = 3;
        H264Row r = row();
        r.info.VideoBitrate = c.ownBitrate;
        const Built b = build(s, r);
        // Must stop the test on a mismatch, because the loop indexes titles and tails by the run
        // number.
        ASSERT_EQ(b.runs.size(), c.titles.size());
        for (int i = 0; i < b.runs.size(); ++i) {
            EXPECT_EQ(b.runs[i].title, c.titles[i]);
            EXPECT_EQ(b.runs[i].command, FF + IN + c.tails[i]);
        }
    }
}

TEST(H264Commands, DevicePresets) {
    // A null device_options, written QString(), means the text isn't compared for that case. An
    // empty profile_option is compared, and means that no profile option is expected.
    struct Case {
        int device;
        double fps;
        int profile;
        bool quicktime;
        QString extension;
        QString device_options;
        QString profile_option;
        QString output;
    };
    // Shared by devices 3, 4, 6 and 7. It ends in a space and the next fragment starts with one,
    // so the expected text has a double space there.
    const QString ipad = QStringLiteral(
        " -f mp4 -refs 5 -coder 0 -flags +loop+mv4 -cmp +chroma -partitions +parti4x4+partp8x8+partb8x8 -subq 7 "
        "-trellis 1 -me_range 16 ");
    const QString ipadRate = QStringLiteral(" -bt 256k -maxrate 10000k -sc_threshold 40 -i_qfactor 0.71 -qdiff 4 -level 30");
    // The longest keyframe distance is ten times the rounded frame rate and the shortest is one
    // times it: 29.97 gives 300 and 30, 23.976 gives 240 and 24. Sources at 50 and 60 use the
    // numbers for 25 and 30, even on device 4, which sets no -r.
    const QString g25 = QStringLiteral(" -g 250 -keyint_min 25");
    const QString g30 = QStringLiteral(" -g 300 -keyint_min 30");
    // Expected where the quicktime flag is set; device 10 carries it with the flag off too.
    const QString pix = QStringLiteral(" -pix_fmt yuv420p");
    const QString main = QStringLiteral(" -vprofile main");
    // Some presets override the tab. Device 8 writes .MKV whatever the extension field says,
    // device 10 forces the high profile, and device 5 drops the chosen one. Elsewhere MP4 and MOV
    // keep their capitals, while AVI turns into a lower-case mp4.
    const std::vector<Case> cases = {
        {0, 25, 2, true, "MP4", g25 + pix, main, "/out/clip.MP4"},
        {0, 25, 2, false, "AVI", g25, main, "/out/clip.mp4"},
        {1, 50, 2, false, "MP4",
         " -r 25 -f mp4 -coder 0 -bf 0 -level 13 -weightp 0 -bufsize 3000k -maxrate 768k " + g25 +
             " -x264opts frameref=3:8x8dct=0:b_pyramid=0:weight_b",
         main, "/out/clip.MP4"},
        {2, 60, 0, true, "MP4",
         " -r 30000/1001 -f mp4 -refs 1 -bf 0 -coder 0 -level 30 -weightp 0 -bufsize 10000k -maxrate 10000k " + g30 + pix,
         "", "/out/clip.MP4"},
        {3, 50, 2, true, "MP4", " -r 25" + ipad + g25 + ipadRate + pix, main, "/out/clip.MP4"},
        {4, 50, 2, true, "MP4", ipad + g25 + ipadRate + pix, main, "/out/clip.MP4"},
        {5, 25, 2, true, "MP4", " -f psp " + g25 + " -r 30000/1001" + pix, "", "/out/clip.MP4"},
        {6, 29.97, 3, false, "MOV", ipad + g30 + ipadRate, " -vprofile high", "/out/clip.MOV"},
        {7, 23.976, 3, false, "MP4", ipad + " -g 240 -keyint_min 24" + ipadRate, " -vprofile high", "/out/clip.MP4"},
        {8, 25, 2, true, "MP4",
         " -flags +loop+mv4 -cmp 256 -me_method hex -subq 7 -trellis 1 -refs 5 -bf 3 -coder 1 -me_range 16 "
         "-sc_threshold 40 -i_qfactor 0.71 -qmin 10 -qmax 51 -qdiff 4" + g25 + pix,
         main, "/out/clip.MKV"},
        {8, 25, 2, true, "MKV", QString(), main, "/out/clip.MKV"},
        {9, 25, 1, true, "MP4",
         " -level 4.1 -refs 6 -bufsize 30000k -maxrate 40000k -slices 4 " + g25 +
             " -x264opts bluray-compat:open-gop:colorprim=\"bt709\":transfer=\"bt709\":colormatrix=\"bt709\""
             ":aud:nal-hrd=vbr:b-pyramid=strict:weightp=0:bframes=3" + pix,
         "", "/out/clip.MP4"},
        {9, 25, 2, false, "MP4",
         " -level 4.1 -refs 6 -bufsize 30000k -maxrate 40000k -slices 4 " + g25 +
             " -x264opts bluray-compat:open-gop:colorprim=\"bt709\":transfer=\"bt709\":colormatrix=\"bt709\""
             ":aud:nal-hrd=vbr:b-pyramid=strict:weightp=0:bframes=3",
         main, "/out/clip.MP4"},
        {10, 50, 0, true, "MP4", " -x264opts open-gop=0:bframes=2:b-adapt=2:ref=3:keyint=15" + pix, " -profile:v high", "/out/clip.MP4"},
        {10, 50, 1, false, "MP4", " -x264opts open-gop=0:bframes=2:b-adapt=2:ref=3:keyint=15" + pix, " -profile:v high", "/out/clip.MP4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " fps " << c.fps << " " << c.extension.toStdString());
        H264Settings s = H264Settings::Defaults();
        s.x264_device.index = c.device;
        s.x264_Profile.index = c.profile;
        s.x264_Quicktime = c.quicktime;
        s.Extension = c.extension;
        const Built b = build(s, row(c.fps));
        if (!c.device_options.isNull()) {
            EXPECT_EQ(b.job.DeviceOptions, c.device_options);
        }
        EXPECT_EQ(b.job.ProfileOption, c.profile_option);
        EXPECT_EQ(b.job.OutputPath, c.output);
        // Every run of the row writes the output the preset chose.
        EXPECT_TRUE(b.runs.last().command.endsWith(QLatin1Char(' ') + Framework::QuoteForShell(c.output)));
    }
}

// A device preset names its devices' level; a picture too large or too fast
// for it declares the least level that holds it (frame, rate and reference
// pictures), and one that fits keeps the preset's.
TEST(H264Commands, DeviceLevelsFollowThePicture) {
    // The w and h texts count only for size 2. Size 4 derives its width from the source, and sizes
    // 7 and 8 are the fixed frames 1280x720 and 1920x1080.
    struct Case {
        int device, size;
        const char *w, *h; // the "Libre" fields
        int sourceW, sourceH;
        double fps;
        const char *level;
    };
    // A macroblock is 16x16 pixels, so 1280x800 is 80 x 50 = 4000. That exceeds the 3600 level 3.1
    // allows in a frame, while level 3.2 also holds the 5 x 4000 = 20000 macroblocks of reference
    // pictures. For device 2 the output rate counts: 3600 x 29.97 is just under level 3.1's 108000
    // a second, where 60 would be far over.
    const Case cases[] = {
        {7, 2, "1280", "800", 1920, 1080, 25, "32"},   // a tablet: 4000 macroblocks, 5 references
        {7, 2, "640", "480", 1920, 1080, 25, "30"},
        {7, 4, "", "", 1920, 1080, 25, "30"},          // 568x320
        {4, 7, "", "", 640, 480, 25, "31"},            // 1280x720: 3600 macroblocks, 5 references
        {4, 8, "", "", 640, 480, 25, "50"},            // 1080 with 5 references: no level 4 buffer holds them
        {4, 0, "", "", 0, 0, 25, "30"},                // size unknown: as named
        {2, 7, "", "", 640, 480, 60, "31"},            // given 29.97 frames a second
        {1, 2, "640", "480", 320, 240, 25, "30"},      // iPod's 1.3 holds a quarter of that
        {1, 2, "320", "240", 320, 240, 25, "13"},
        {9, 8, "", "", 1920, 1080, 25, "4.1"},         // Blu-ray's own level holds 1080 at 25
        {9, 8, "", "", 1920, 1080, 50, "5.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " size " << c.size << " " << c.w << "x" << c.h << " fps " << c.fps);
        H264Settings s = H264Settings::Defaults();
        s.x264_device.index = c.device;
        s.x264_dimension.index = c.size;
        s.x264_dimension_W = QString::fromLatin1(c.w);
        s.x264_dimension_h = QString::fromLatin1(c.h);
        H264Row r = row(c.fps);
        r.info.SourceWidth = c.sourceW;
        r.info.SourceHeight = c.sourceH;
        const Built b = build(s, r);
        // The piece before the first -level is dropped and each remaining piece starts with a
        // level. Exactly one may remain, so a raised level has to replace the preset's instead of
        // being added after it.
        const QStringList levels = b.job.DeviceOptions.split(QStringLiteral(" -level ")).mid(1);
        ASSERT_EQ(levels.size(), 1) << b.job.DeviceOptions.toStdString();
        EXPECT_EQ(levels.first().section(QLatin1Char(' '), 0, 0), QString::fromLatin1(c.level));
        // The closing space makes the whole number match, so a longer level that merely begins
        // with these digits doesn't pass.
        EXPECT_TRUE(b.runs.first().command.contains(QStringLiteral(" -level ") + QString::fromLatin1(c.level) + QLatin1Char(' ')));
    }
}

TEST(H264Commands, SizePresetsUseAnEvenAutomaticDimension) {
    // %1 is the frame's width and %2 its height. The picture is scaled to the full width, then
    // cropped if too tall or padded if too low: at 2.4:1 in 1280x720 it becomes 1280x534, with 93
    // black lines above and below. The C++ text yields two backslashes before the comma; the shell
    // leaves one, which stops ffmpeg from reading the comma as the start of another filter.
    const QString framed = QStringLiteral(" -vf yadif=0:-1:1,scale=\"%1:round(%1/dar/2)*2\",setsar=1,crop=\"%1:min(%2\\\\,ih)\",pad=\"%1:%2:0:(oh-ih)/2\"");
    // The SD frame keeps the source's pixel shape.
    const QString sd = QStringLiteral(" -vf yadif=0:-1:1,scale=\"720:-2\",crop=\"720:min(%1\\\\,ih)\",pad=\"720:%1:0:(oh-ih)/2\"");
    struct Case {
        int size;
        double fps;
        QString filter;
    };
    // Size 6 takes its height from the frame rate: 576 at 25 or 50, 480 at 29.97 or 23.976. Sizes
    // 4 and 5 end yadif with 0, which deinterlaces every frame; the others use 1, for frames
    // marked as interlaced. Sizes 0, 9 and -1 add no filter.
    const std::vector<Case> cases = {
        {0, 25, ""},
        {2, 25, framed.arg("640", "480")},
        {3, 25, " -vf yadif=0:-1:1,scale=\"640:-2\""},
        {4, 25, MOBILE},
        {5, 29.97, " -vf yadif=0:-1:0,scale=\"-2:360\""},
        {6, 50, sd.arg("576")},
        {6, 29.97, sd.arg("480")},
        {6, 23.976, sd.arg("480")},
        {7, 25, framed.arg("1280", "720")},
        {8, 25, framed.arg("1920", "1080")},
        {9, 25, ""},
        {-1, 25, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        H264Settings s = H264Settings::Defaults();
        s.x264_dimension.index = c.size;
        const Built b = build(s, row(c.fps));
        EXPECT_EQ(b.job.SizeFilter, c.filter);
        // Every pass carries the same size filter.
        for (const H264Run &run : b.runs)
            EXPECT_TRUE(c.filter.isEmpty() || run.command.contains(c.filter));
    }
    // "Libre sans marge" reads only the width.
    H264Settings s = H264Settings::Defaults();
    s.x264_dimension.index = 3;
    s.x264_dimension_h = QStringLiteral("zz");
    EXPECT_EQ(build(s).job.SizeFilter, QStringLiteral(" -vf yadif=0:-1:1,scale=\"640:-2\""));
}

// A picture taller than wide (after the turn the import applies) is fitted
// into the framed sizes with black columns; a wide one keeps the crop.
TEST(H264Commands, PortraitPicturesAreFittedIntoTheFramedSizes) {
    // Each side is the smaller of the frame's and the one the aspect gives, rounded to even. A
    // 0.5625 picture in 1280x720 gets the width round(720 x 0.5625 / 2) x 2 = 406 at full height,
    // then columns of 437 on both sides.
    const QString fitted = QStringLiteral(
        " -vf yadif=0:-1:1,scale=\"min(%1\\\\,round(%2*dar/2)*2):min(%2\\\\,round(%1/dar/2)*2)\",setsar=1,"
        "pad=\"%1:%2:(ow-iw)/2:(oh-ih)/2\"");
    struct Case {
        int size;
        int width, height;
        double pixelAspect, displayAspect;
        QString filter;
    };
    // A display aspect of 0 is worked out from the size and the pixel aspect: 720x576 at 64/45 is
    // 1.25 x 1.422 = 1.78, so wide, although the stored picture is nearly square. Size 3 has no
    // frame to fill and ignores the orientation.
    const std::vector<Case> cases = {
        {7, 1080, 1920, 1, 0.5625, fitted.arg("1280", "720")},
        {8, 1080, 1920, 1, 0, fitted.arg("1920", "1080")},           // aspect from the sizes
        {6, 720, 1280, 1, 0.5625, fitted.arg("720", "576")},
        {2, 480, 640, 1, 0.75, fitted.arg("640", "480")},
        {7, 1440, 1080, 4.0 / 3, 16.0 / 9, QString()},                // wide: cropped as before
        {7, 720, 576, 64.0 / 45, 0, QString()},                       // wide by its pixel shape
        {7, 0, 0, 0, 0, QString()},                                   // nothing known: as before
        {3, 1080, 1920, 1, 0.5625, QStringLiteral(" -vf yadif=0:-1:1,scale=\"640:-2\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        H264Settings s = H264Settings::Defaults();
        s.x264_dimension.index = c.size;
        H264Row r = row();
        r.info.SourceWidth = c.width;
        r.info.SourceHeight = c.height;
        r.info.PixelAspect = c.pixelAspect;
        r.info.DisplayAspect = c.displayAspect;
        H264Row wide = row();
        // A null filter stands for "the same as a row without these picture facts", so the
        // expected text is built from such a row with the same settings.
        const QString expected = c.filter.isEmpty() ? build(s, wide).job.SizeFilter : c.filter;
        EXPECT_EQ(build(s, r).job.SizeFilter, expected);
    }
}

TEST(H264Commands, SourcePersonnaliseeTakesTheRowsOwnFilterChain) {
    H264Settings s = H264Settings::Defaults();
    s.x264_dimension.index = 1;
    H264Row r = row();
    // Without a filter of the row's own the fragment is empty, not a bare -vf, which would take
    // the next option as its value.
    EXPECT_EQ(build(s, r).job.SizeFilter, QString());
    r.info.FlipHorizontal = true;
    EXPECT_EQ(build(s, r).job.SizeFilter, QStringLiteral(" -vf hflip"));
}

TEST(H264Commands, AudioSubtitlesAndStreamMaps) {
    // rateAfter and bitrateAfter are the combo indexes expected once the job is made, since a
    // choice the codec can't use is changed in the settings themselves.
    struct Case {
        int codec, rate, bitrate;
        int audioStream, audioLast, subtitleLast;
        QString audio;
        int rateAfter, bitrateAfter;
        QString extra;
    };
    // MP3 moves sample rate index 1 up to 2 (16000), and AAC lowers bitrate index 7 (448k) to 5
    // (256k). A row with audio stream -1 gets -an and keeps both indexes. -sn appears only when
    // the last subtitle index is above 0. The -map options appear only in the case that picks the
    // second of two audio tracks.
    const std::vector<Case> cases = {
        {0, 1, 7, 0, 0, 0, " -c:a libmp3lame -ar 16000 -b:a 448k -ac 2", 2, 7, ""},
        {0, 2, 0, 0, 0, 1, " -c:a libmp3lame -ar 16000 -b:a 64k -ac 2", 2, 0, " -sn"},
        {1, 0, 7, 0, 0, -1, " -strict experimental -c:a aac -ar 11025 -b:a 256k -ac 2 -cutoff 15000 -profile:a aac_low", 0, 5, ""},
        {1, 7, 5, 0, 0, 3, " -strict experimental -c:a aac -ar 48000 -b:a 256k -ac 2 -cutoff 15000 -profile:a aac_low", 7, 5, " -sn"},
        {2, 7, 0, 0, 0, 0, "  -c:a pcm_s16le -ar 48000 -b:a 64k -ac 2", 7, 0, ""},
        {1, 7, 7, -1, 2, 0, " -an", 7, 7, ""},
        {1, 7, 7, 1, 1, 0,
         " -map 0:1 -map 0:#4353 -strict experimental -c:a aac -ar 48000 -b:a 256k -ac 2 -cutoff 15000 -profile:a aac_low", 7, 5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.audio.toStdString());
        H264Settings s = H264Settings::Defaults();
        s.x264_AudioCodec.index = c.codec;
        s.x264_Framerate.index = c.rate;
        s.x264_AudioBitrate.index = c.bitrate;
        s.otherparam = QStringLiteral("-threads 2");
        H264Row r = row();
        r.info.AudioStream = c.audioStream;
        r.info.AudioLastIndex = c.audioLast;
        r.info.SubtitleLastIndex = c.subtitleLast;
        r.info.VideoStreamID = 4113;
        r.info.AudioStreamID = 4353;
        r.videoMap = QStringLiteral("0:1"); // resolved by the driver; the audio map falls back to the ID
        // Called directly, not through build(), because the corrected indexes are read back from s
        // below.
        H264RowJob job = MakeH264RowJob(s, r);
        EXPECT_EQ(job.AudioOptions, c.audio);
        EXPECT_EQ(s.x264_Framerate.index, c.rateAfter);
        EXPECT_EQ(s.x264_AudioBitrate.index, c.bitrateAfter);
        EXPECT_EQ(job.ExtraOptions, QStringLiteral(" -threads 2") + c.extra);
    }
}

TEST(H264Commands, ExtraOptionsCutsAndHostileNames) {
    H264Settings s = H264Settings::Defaults();
    s.x264_OtherOptions = QStringLiteral("-x264-params aq-mode=2");
    // Must not show up in the result: otherparam is used only when x264_OtherOptions gives
    // nothing.
    s.otherparam = QStringLiteral("-ignored");
    H264Row r = row();
    r.source = Framework::ShellPath(QStringLiteral("/v/a\"$(touch x)`b.mov"));
    r.destination = Framework::ShellPath(QStringLiteral("/o $x/c`d`.avi"));
    // Only the first range appears in this row's input options: start 2.5 and length 4 become -ss
    // 00:00:02.500 -t 00:00:04.000. They stand before -i, so they limit what is read from the
    // source.
    r.cutRanges = {{2.5, 4, 1}, {10, 1, 1}};
    const Built b = build(s, r);
    EXPECT_EQ(b.job.ExtraOptions, QStringLiteral(" -x264-params aq-mode=2"));
    EXPECT_EQ(b.job.InputOptions,
              QStringLiteral(" -ss 00:00:02.500 -t 00:00:04.000 -threads 0 -y -i \"/v/a\\\"\\$(touch x)\\`b.mov\""));
    // OutputPath holds the plain name. The backslashes before $, ` and " are added when the path
    // goes into a command, because those characters keep their meaning inside double quotes in a
    // shell.
    EXPECT_EQ(b.job.OutputPath, QStringLiteral("/o $x/c`d`.mp4"));
    EXPECT_TRUE(b.runs.last().command.endsWith(QStringLiteral(" -passlogfile \"/tmp/vt/passes.log\" \"/o \\$x/c\\`d\\`.mp4\"")));
}

// The pass statistics never go beside the output, where a file of the
// user's may have their name: each job has its own prefix in the private
// Temporary folder.
TEST(H264Commands, PassStatisticsGoToAFreshNameInThePrivateFolder) {
    H264Settings s = H264Settings::Defaults();
    const H264RowJob a = MakeH264RowJob(s, row());
    const H264RowJob b = MakeH264RowJob(s, row());
    EXPECT_TRUE(a.PassLogPrefix.startsWith(Framework::SpecialFolder::WorkFolder() + QLatin1Char('/'))) << a.PassLogPrefix.toStdString();
    // Both jobs come from equal settings and rows, so the difference has to be made by
    // MakeH264RowJob itself. With a shared prefix, one job could read or delete the other's
    // statistics.
    EXPECT_NE(a.PassLogPrefix, b.PassLogPrefix);
    EXPECT_FALSE(a.PassLogPrefix.contains(QStringLiteral("clip")));
}

TEST(H264Commands, DemuxNamesItsFilesByTheAudioCodec) {
    H264Settings s = H264Settings::Defaults();
    s.x264_device.index = 8; // Matroska: the output is clip.MKV
    H264Row r = row();
    // Made once, before the codec changes. The loop shows that H264DemuxRuns takes the audio
    // extension from the settings at the time of the call, and its input file from the job's
    // output path.
    H264RowJob job = MakeH264RowJob(s, r);
    for (int codec : {0, 1, 2}) {
        s.x264_AudioCodec.index = codec;
        // Indexed by the codec number, so the order must stay MP3, AAC, PCM like the codec list.
        const char *ext[] = {"mp3", "aac", "wav"};
        const QList<H264Run> runs = H264DemuxRuns(s, r, job, FF);
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(runs[0].title, QStringLiteral("clip.avi (demux video)"));
        EXPECT_EQ(runs[0].command, FF + QStringLiteral(" -y -i \"/out/clip.MKV\" -c:v copy -an \"/out/clip.h264\""));
        EXPECT_EQ(runs[1].title, QStringLiteral("clip.avi (demux audio)"));
        EXPECT_EQ(runs[1].command, FF + QStringLiteral(" -y -i \"/out/clip.MKV\" -c:a copy -vn \"/out/clip.") +
                                       QLatin1String(ext[codec]) + QLatin1Char('"'));
    }
}

TEST(H264Commands, TheBitrateFieldIsAPositiveWholeNumber) {
    for (const char *good : {"1", "500", " 8500 "})
        EXPECT_TRUE(H264BitrateValue(QString::fromLatin1(good))) << good;
    // The whole text has to be a number: "500; touch x" is refused instead of being read as 500,
    // and 99999999999 is too large for a 32-bit integer.
    for (const char *bad : {"", "0", "-5", "1.5", "1e3", "500; touch x", "abc", "99999999999"})
        EXPECT_FALSE(H264BitrateValue(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(H264ModeUsesBitrate(0) && H264ModeUsesBitrate(3) && H264ModeUsesBitrate(4));
    EXPECT_FALSE(H264ModeUsesBitrate(1) || H264ModeUsesBitrate(2));
}

TEST(H264Commands, OutputPathKeepsTheDestinationsFolderAndName) {
    // Only a dot in the file name starts an extension, so the one in the folder a.b stays, even
    // when the name has none. An extension the tab can't write, such as DV, becomes mp4.
    EXPECT_EQ(MakeOutputPath("/a.b/clip.mts", "MOV"), QStringLiteral("/a.b/clip.MOV"));
    EXPECT_EQ(MakeOutputPath("/a.b/clip.mts", "DV"), QStringLiteral("/a.b/clip.mp4"));
    EXPECT_EQ(MakeOutputPath("/a.b/clip", "MKV"), QStringLiteral("/a.b/clip.MKV"));
}
