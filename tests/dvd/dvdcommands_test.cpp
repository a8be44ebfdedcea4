// The DVD builders: the ffmpeg line of a row, its picture filter and copy
// decision, the control file of dvdauthor, and the dvdauthor and mkisofs lines.

#include "dvd/dvdcommands.h"
#include "dvd/dvdsettings.h"
#include "engine/streamchoice.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QProcess>
#include <functional>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace Module1;

namespace {

// The arguments are popup indexes, not values, and their order is standard, aspect, video rate,
// audio codec, audio rate. The rest stays as Defaults() gives it. For example settings(1, 0, 3, 1,
// 3) means NTSC, 4:3, 4200k, MP2 and 192k, as its expected line below shows.
DvdSettings settings(int format = 0, int aspect = 1, int videoRate = 0, int codec = 0, int audioRate = 0) {
    DvdSettings s = DvdSettings::Defaults();
    s.FormatDVD.index = format;
    s.ARDVD.index = aspect;
    s.BitrateVideoDVD.index = videoRate;
    s.CodecaudioDVD.index = codec;
    s.BitrateaudioDVD.index = audioRate;
    return s;
}

// A progressive 16:9 H.264 picture, one audio stream.
DvdRow row() {
    DvdRow r;
    r.input = QStringLiteral("/films/vacances.mov");
    r.output = QStringLiteral("/dvd/dvd_video/temp/seq00000.mpg");
    // A last index counts from zero: 0 is one audio stream, which needs no -map, and -1 is no
    // subtitle stream, so no -sn. Tests that want either option raise these fields first.
    r.info.AudioLastIndex = 0;
    r.info.AudioStream = 0;
    r.info.SubtitleLastIndex = -1;
    // Filled by position: readable, codec, width, height, rate, display ratio, interlaced. The
    // ratio fits the default 16:9 setting, so this row brings no -vf, and its h264 codec rules out
    // a direct copy.
    r.picture = {true, QStringLiteral("h264"), 1280, 720, 25, 16.0 / 9.0, false};
    return r;
}

// What a DVD holds: 4:2:0 Main profile, within its rate and groups of pictures.
DvdPicture dvdShaped(int w = 720, int h = 576, double rate = 25, double ratio = 16.0 / 9.0) {
    // The braces cover the leading fields only; those a copy is judged by are set one by one
    // below. All of them lie inside the PAL and NTSC limits (8 Mbit/s under 9.8, 12 pictures under
    // 15 and 18), so a case that changes one field is refused for that field alone.
    DvdPicture p{true, QStringLiteral("mpeg2video"), w, h, rate, ratio, false};
    p.pixelFormat = QStringLiteral("yuv420p");
    p.profile = QStringLiteral("Main");
    // Says that the peak rate and the longest group were really measured. With false the two
    // values count for nothing and the copy is refused, however good they look.
    p.scanned = true;
    p.peakBitRate = 8e6;
    p.longestGop = 12;
    return p;
}

// The picture comes in by value, so the change works on a private copy and the result can stand
// directly in a table entry, differing from the base picture in just the fields the lambda
// touches.
DvdPicture with(DvdPicture p, const std::function<void(DvdPicture &)> &change) {
    change(p);
    return p;
}

} // namespace

TEST(DvdCommands, DefaultsGiveThePartsLineWithTheAudioCodecBehindTheTarget) {
    const DvdSettings s = DvdSettings::Defaults();
    EXPECT_EQ(s.FormatDVD.text(), "PAL");
    EXPECT_EQ(s.ARDVD.text(), "16:9");
    EXPECT_EQ(s.ISO_Name, "Vantrelo");
    // A piece starts with its own blank and ends without one, so the pieces join without
    // separators. The automatic video rate adds no -b, which leaves the rate to the target.
    EXPECT_EQ(DvdOptions(s), " -target pal-dvd -aspect 16:9");
    const DvdRowCommand c = MakeDvdCommand(s, row(), QStringLiteral("/prog/ffmpeg"));
    EXPECT_EQ(c.command, "/prog/ffmpeg -y -i \"/films/vacances.mov\" -ac 2 -target pal-dvd -aspect 16:9 -c:a ac3 "
                         "\"/dvd/dvd_video/temp/seq00000.mpg\"");
    // A refusal is the reason why a wanted direct copy cannot be done. No copy is asked for here,
    // so it stays empty although the h264 source could not be copied.
    EXPECT_TRUE(c.copyRefusal.isEmpty());
}

// The audio rate has two places. A chosen one, such as 192k, goes in front of the target for AC3
// and MP2 alike. Automatic MP2 instead gets its 224k behind the codec, after the target, since it
// has to replace the target's own rate.
TEST(DvdCommands, EachSettingHasItsPiece) {
    struct Case {
        DvdSettings s;
        const char *options; // behind the quoted source
    } cases[] = {
        {settings(1, 0), " -ac 2 -target ntsc-dvd -aspect 4:3 -c:a ac3"},
        {settings(0, 1, 1), " -ac 2 -target pal-dvd -aspect 16:9 -b 8500k -c:a ac3"},
        {settings(0, 1, 2), " -ac 2 -target pal-dvd -aspect 16:9 -b 5500k -c:a ac3"},
        {settings(0, 1, 3), " -ac 2 -target pal-dvd -aspect 16:9 -b 4200k -c:a ac3"},
        // An explicit audio bitrate stays in front of the target, which keeps it.
        {settings(0, 1, 0, 0, 1), " -ac 2 -b:a 128k -target pal-dvd -aspect 16:9 -c:a ac3"},
        {settings(0, 1, 0, 0, 2), " -ac 2 -b:a 160k -target pal-dvd -aspect 16:9 -c:a ac3"},
        {settings(0, 1, 0, 0, 3), " -ac 2 -b:a 192k -target pal-dvd -aspect 16:9 -c:a ac3"},
        {settings(0, 1, 0, 0, 4), " -ac 2 -b:a 224k -target pal-dvd -aspect 16:9 -c:a ac3"},
        {settings(0, 1, 0, 0, 5), " -ac 2 -b:a 256k -target pal-dvd -aspect 16:9 -c:a ac3"},
        {settings(0, 1, 0, 0, 6), " -ac 2 -b:a 320k -target pal-dvd -aspect 16:9 -c:a ac3"},
        {settings(0, 1, 0, 0, 7), " -ac 2 -b:a 384k -target pal-dvd -aspect 16:9 -c:a ac3"},
        // The target's 448 kbit/s is beyond MP2: "Automatique" gives 224.
        {settings(0, 1, 0, 1, 0), " -ac 2 -target pal-dvd -aspect 16:9 -c:a mp2 -b:a 224k"},
        {settings(1, 0, 3, 1, 3), " -ac 2 -b:a 192k -target ntsc-dvd -aspect 4:3 -b 4200k -c:a mp2"},
        // H.264 cannot be copied: encoded as "Automatique".
        {settings(0, 1, 4), " -ac 2 -target pal-dvd -aspect 16:9 -c:a ac3"},
    };
    for (const Case &c : cases) {
        DvdRow r = row();
        r.picture.displayRatio = c.s.aspect(); // a picture of the chosen shape is not filtered
        const QString command = MakeDvdCommand(c.s, r, QStringLiteral("ffmpeg")).command;
        // The whole line is compared, not just the presence of a piece, so the order of the pieces
        // is checked too: stream options, target, aspect, video rate, audio codec.
        EXPECT_EQ(command, QStringLiteral("ffmpeg -y -i \"/films/vacances.mov\"") + QLatin1String(c.options) +
                               QStringLiteral(" \"/dvd/dvd_video/temp/seq00000.mpg\""));
    }
}

// One row is changed step by step, and each step keeps what the earlier ones set. Moving or
// removing a step therefore changes the text expected after it. The order of the pieces is maps,
// then -sn, then the audio options.
TEST(DvdCommands, StreamOptionsForSubtitlesSilenceAndSeveralAudioStreams) {
    const DvdSettings s = settings(0, 1, 0, 0, 3);
    DvdRow r = row();
    r.info.SubtitleLastIndex = 1;
    EXPECT_EQ(DvdStreamOptions(s, r), " -sn -ac 2 -b:a 192k");

    // No audio wanted: nothing of the audio popups, whatever they show.
    r.info.SubtitleLastIndex = 0;
    // A chosen stream of -1 means no audio. It puts -an in place of both -ac 2 and the 192k that
    // the settings still hold.
    r.info.AudioStream = -1;
    EXPECT_EQ(DvdStreamOptions(s, r), " -an");
    // The codec piece must vanish as well, so that the target and aspect are followed directly by
    // the output path in the line below.
    EXPECT_EQ(DvdAudioCodec(s, r.info), "");
    EXPECT_EQ(MakeDvdCommand(s, r, QStringLiteral("ffmpeg")).command,
              "ffmpeg -y -i \"/films/vacances.mov\" -an -target pal-dvd -aspect 16:9 \"/dvd/dvd_video/temp/seq00000.mpg\"");

    // Several audio streams: the chosen ones are mapped, by mediainfo's IDs
    // unless the container's own numbers are given.
    r.info.AudioStream = 1;
    // A last index of 1 means two audio streams, and that is what brings the maps; with one stream
    // ffmpeg is left to choose. The IDs are written in decimal behind '#', ffmpeg's way to name a
    // stream by its ID instead of its position.
    r.info.AudioLastIndex = 1;
    r.info.VideoStreamID = 4113;
    r.info.AudioStreamID = 4353;
    EXPECT_EQ(DvdStreamOptions(s, r), " -map 0:#4113 -map 0:#4353 -ac 2 -b:a 192k");
    // The maps win over the IDs, which are still set in the row. "0:2" is the position in the
    // container: video at 0, first audio at 1, second audio at 2.
    r.videoMap = QStringLiteral("0:0");
    r.audioMap = QStringLiteral("0:2");
    r.info.SubtitleLastIndex = 2;
    EXPECT_EQ(DvdStreamOptions(s, r), " -map 0:0 -map 0:2 -sn -ac 2 -b:a 192k");
    // Without audio, only the video is named: a map of an audio stream that
    // is not wanted could name nothing and stop ffmpeg.
    r.info.AudioStream = -1;
    EXPECT_EQ(DvdStreamOptions(s, r), " -map 0:0 -sn -an");
}

// The number is padded to at least five digits but never cut, so rows beyond 99999 still get names
// of their own. It is the row's index from zero, which the job tests rely on: with rows 0 and 2
// ticked they expect seq00000 and seq00002.
TEST(DvdCommands, SeqNamesCountRowsOfTheWholeList) {
    EXPECT_EQ(DvdSeqName(0), "seq00000.mpg");
    EXPECT_EQ(DvdSeqName(12), "seq00012.mpg");
    EXPECT_EQ(DvdSeqName(123456), "seq123456.mpg");
}

TEST(DvdCommands, OnlyDvdShapedMpeg2IsCopied) {
    // Video rate index 4 is the direct copy. With one PAL 16:9 and one NTSC 4:3 setting, the same
    // kind of picture can be judged against both standards and both shapes.
    const DvdSettings pal = settings(0, 1, 4);
    const DvdSettings ntsc43 = settings(1, 0, 4);
    // Width and height are judged as a pair: 352x288 and 720x576 pass in PAL, while 720x288 does
    // not. For the 5 % on the aspect, 1.37 against 4:3 is 2.8 % off and passes, but 4:3 against
    // 16:9 is 25 % off and is refused.
    struct Case {
        const DvdSettings *s;
        DvdPicture p;
        bool copied;
    } cases[] = {
        {&pal, dvdShaped(), true},
        {&pal, dvdShaped(704, 576), true},
        {&pal, dvdShaped(352, 576), true},
        {&pal, dvdShaped(352, 288), true},
        {&pal, dvdShaped(720, 288), false},
        {&pal, dvdShaped(720, 480), false},
        {&pal, dvdShaped(720, 576, 29.97), false},
        {&pal, dvdShaped(720, 576, 25, 4.0 / 3.0), false},
        {&pal, dvdShaped(1920, 1080), false},
        {&pal, {true, QStringLiteral("h264"), 720, 576, 25, 16.0 / 9.0, false}, false},
        {&pal, {false, {}, 0, 0, 0, 0, false}, false},
        {&ntsc43, dvdShaped(720, 480, 30000.0 / 1001, 4.0 / 3.0), true},
        {&ntsc43, dvdShaped(352, 240, 30000.0 / 1001, 4.0 / 3.0), true},
        {&ntsc43, dvdShaped(720, 480, 25, 4.0 / 3.0), false},
        {&ntsc43, dvdShaped(720, 576, 30000.0 / 1001, 4.0 / 3.0), false},
        // Within 5 % of the aspect counts as the aspect.
        {&ntsc43, dvdShaped(720, 480, 30000.0 / 1001, 1.37), true},
        // What a DVD player decodes: 4:2:0, Main profile, 9.8 Mbit/s at most,
        // groups of 15 pictures in PAL and 18 in NTSC.
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.pixelFormat = QStringLiteral("yuv422p"); }), false},
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.profile = QStringLiteral("4:2:2"); }), false},
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.profile = QStringLiteral("High"); }), false},
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.peakBitRate = 9.8e6; }), true},
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.peakBitRate = 9.9e6; }), false},
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.longestGop = 15; }), true},
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.longestGop = 16; }), false},
        {&ntsc43, with(dvdShaped(720, 480, 30000.0 / 1001, 4.0 / 3.0), [](DvdPicture &p) { p.longestGop = 18; }), true},
        {&ntsc43, with(dvdShaped(720, 480, 30000.0 / 1001, 4.0 / 3.0), [](DvdPicture &p) { p.longestGop = 19; }), false},
        // Not measured: not copied.
        {&pal, with(dvdShaped(), [](DvdPicture &p) { p.scanned = false; }), false},
    };
    for (const Case &c : cases) {
        DvdRow r = row();
        r.picture = c.p;
        const DvdRowCommand cmd = MakeDvdCommand(*c.s, r, QStringLiteral("ffmpeg"));
        const QString where = QStringLiteral("%1 %2x%3 %4").arg(c.p.codec).arg(c.p.width).arg(c.p.height).arg(c.p.frameRate);
        EXPECT_EQ(cmd.command.contains(QLatin1String(" -vcodec copy")), c.copied) << where.toStdString();
        // The option and the refusal exclude each other: with the copy asked for, a row is either
        // copied without a reason or encoded with one. The job's closing message is built on these
        // reasons.
        EXPECT_EQ(cmd.copyRefusal.isEmpty(), c.copied) << where.toStdString();
        // A copied picture is never filtered.
        if (c.copied) {
            // ffmpeg refuses a filter on a copied stream, because a filter needs decoded pictures.
            // One stray -vf would make the row fail.
            EXPECT_FALSE(cmd.command.contains(QLatin1String(" -vf "))) << where.toStdString();
        }
    }
    DvdRow r = row();
    r.picture = dvdShaped();
    // The copy stands behind the target, because the target itself sets an MPEG-2 encoder and
    // ffmpeg takes the last video codec it is given.
    EXPECT_EQ(MakeDvdCommand(pal, r, QStringLiteral("ffmpeg")).command,
              "ffmpeg -y -i \"/films/vacances.mov\" -ac 2 -target pal-dvd -aspect 16:9 -vcodec copy -c:a ac3 "
              "\"/dvd/dvd_video/temp/seq00000.mpg\"");
    r.picture.codec = QStringLiteral("h264");
    EXPECT_EQ(MakeDvdCommand(pal, r, QStringLiteral("ffmpeg")).copyRefusal, "la vidéo n'est pas en MPEG-2 (h264)");

    // The stream is read through only when its headers would let it be copied.
    EXPECT_TRUE(DvdCopyNeedsScan(pal, with(dvdShaped(), [](DvdPicture &p) { p.scanned = false; })));
    // Already measured, so there is nothing left to read.
    EXPECT_FALSE(DvdCopyNeedsScan(pal, dvdShaped()));
    // The pixel format is known from the headers and refuses the copy by itself, so reading the
    // whole file could change nothing. The frame size in the next check works the same way.
    EXPECT_FALSE(DvdCopyNeedsScan(pal, with(dvdShaped(), [](DvdPicture &p) {
                                      p.scanned = false;
                                      p.pixelFormat = QStringLiteral("yuv422p");
                                  })));
    EXPECT_FALSE(DvdCopyNeedsScan(pal, with(dvdShaped(1920, 1080), [](DvdPicture &p) { p.scanned = false; })));
}

// The picture is fitted into the frame by the ratio of the two aspects, taken to the nearest even
// number, with the rest split in two. Portrait 9:16 into 16:9: 720 x 0.3164 = 227.8, so 228, and
// (720 - 228) / 2 = 246. Scope 1920x804: 576 x 0.7444 = 428.8, so 428, with bars of 74. NTSC
// changes only the height, so the pillars stay at 246.
TEST(DvdCommands, PicturesAreDeinterlacedAndFittedWithBars) {
    struct Case {
        // An interlaced picture keeps its fields only when nothing has to be scaled. 704x576, 576
        // lines for NTSC, or 4:3 into 16:9 all need scaling, which would mix the lines of two
        // fields, so yadif comes first. The last flag of the picture, top field first, chooses
        // between tff and bff.
        DvdSettings s;
        DvdPicture p;
        const char *filter;
    } cases[] = {
        // Progressive, of the chosen aspect (within 5 %): the Part's command.
        {settings(0, 1), {true, "h264", 1280, 720, 25, 16.0 / 9.0, false}, ""},
        {settings(0, 1), {true, "h264", 1280, 692, 25, 1280.0 / 692, false}, ""},
        {settings(1, 0), {true, "dvvideo", 720, 480, 29.97, 4.0 / 3.0, false}, ""},
        // Interlaced frames are deinterlaced before the target scales them.
        {settings(0, 1), {true, "h264", 1920, 1080, 25, 16.0 / 9.0, true}, " -vf yadif=0:-1:1"},
        {settings(0, 1), {true, "mpeg2video", 704, 576, 25, 16.0 / 9.0, true, true}, " -vf yadif=0:-1:1"},
        {settings(1, 0), {true, "dvvideo", 720, 576, 25, 4.0 / 3.0, true}, " -vf yadif=0:-1:1"},
        // Already at the DVD's frame, standard and shape: fields stay fields,
        // in their own order.
        {settings(0, 0), {true, "dvvideo", 720, 576, 25, 4.0 / 3.0, true, false}, " -vf setfield=bff -flags +ildct+ilme"},
        {settings(1, 0), {true, "dvvideo", 720, 480, 30000.0 / 1001, 4.0 / 3.0, true, false},
         " -vf setfield=bff -flags +ildct+ilme"},
        {settings(0, 1), {true, "mpeg2video", 720, 576, 25, 16.0 / 9.0, true, true}, " -vf setfield=tff -flags +ildct+ilme"},
        // A portrait phone video: pillars on both sides, in PAL and NTSC.
        {settings(0, 1), {true, "h264", 1080, 1920, 30, 9.0 / 16.0, false}, " -vf scale=228:576,pad=720:576:246:0"},
        {settings(1, 1), {true, "h264", 1080, 1920, 30, 9.0 / 16.0, false}, " -vf scale=228:480,pad=720:480:246:0"},
        // Scope: bars above and below.
        {settings(0, 1), {true, "h264", 1920, 804, 24, 1920.0 / 804, false}, " -vf scale=720:428,pad=720:576:0:74"},
        // 4:3 into 16:9 and back.
        {settings(0, 1), {true, "dvvideo", 720, 576, 25, 4.0 / 3.0, true}, " -vf yadif=0:-1:1,scale=540:576,pad=720:576:90:0"},
        {settings(0, 0), {true, "h264", 1280, 720, 25, 16.0 / 9.0, false}, " -vf scale=720:432,pad=720:576:0:72"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DvdPictureFilter(c.s, c.p), QLatin1String(c.filter)) << c.p.width << "x" << c.p.height;
        DvdRow r = row();
        // This pins the filter directly in front of the target. For the cases with an empty filter
        // it only shows that the line has a target.
        r.picture = c.p;
        // The filter stands before the target.
        EXPECT_TRUE(MakeDvdCommand(c.s, r, QStringLiteral("ffmpeg"))
                        .command.contains(QLatin1String(c.filter) + QStringLiteral(" -target ")));
    }
}

// Inside double quotes a shell still acts on the double quote, the dollar sign, the backquote and
// the backslash, so those four get a backslash. Parentheses and blanks stay as they are. Source
// and output both go through this.
TEST(DvdCommands, HostilePathsStayOneInertWord) {
    DvdRow r = row();
    r.input = QStringLiteral("/films/a\"$(touch x)`b\\.mov");
    r.output = QStringLiteral("/d $HOME/dvd_video/temp/seq00003.mpg");
    EXPECT_EQ(MakeDvdCommand(DvdSettings::Defaults(), r, QStringLiteral("ffmpeg")).command,
              "ffmpeg -y -i \"/films/a\\\"\\$(touch x)\\`b\\\\.mov\" -ac 2 -target pal-dvd -aspect 16:9 -c:a ac3 "
              "\"/d \\$HOME/dvd_video/temp/seq00003.mpg\"");
}

TEST(DvdCommands, ControlFileHasItsThirteenLinesAndEscapedPaths) {
    // The tab is the delicate character: an XML parser turns a plain tab in an attribute into a
    // blank, and the path would then name another file. Written as &#9; it survives. The
    // apostrophe may stay, since the attribute is held in double quotes.
    const QString odd = QStringLiteral("/d/A & B <\"c\"> 'é'\tx/dvd_video/temp/seq00002.mpg");
    const QString xml = DvdXml({QStringLiteral("/d/dvd_video/temp/seq00000.mpg"), odd});
    EXPECT_EQ(xml, "<dvdauthor>\n<vmgm />\n<titleset>\n<titles>\n<pgc>\n"
                   "<vob file=\"/d/dvd_video/temp/seq00000.mpg\" />\n"
                   "<vob file=\"/d/A &amp; B &lt;&quot;c&quot;&gt; 'é'&#9;x/dvd_video/temp/seq00002.mpg\" />\n"
                   "<post>\njump chapter 1;\n</post>\n</pgc>\n</titles>\n</titleset>\n</dvdauthor>\n");
    // Twelve lines are the frame, and each video adds one. The thirteen of the test's name are
    // those of a single video.
    EXPECT_EQ(DvdXml({}).count(QLatin1Char('\n')), 12);

    // A parser reads the paths back exactly.
    QXmlStreamReader reader(xml);
    QStringList vobs, elements;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            elements << reader.name().toString();
            if (reader.name() == QLatin1String("vob"))
                vobs << reader.attributes().value(QLatin1String("file")).toString();
        }
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // Compared with the unescaped strings: the reader resolves the entities, so this shows that
    // dvdauthor's parser can get the same paths.
    EXPECT_EQ(vobs, QStringList({QStringLiteral("/d/dvd_video/temp/seq00000.mpg"), odd}));
    EXPECT_EQ(elements, QStringList({"dvdauthor", "vmgm", "titleset", "titles", "pgc", "vob", "vob", "post"}));

    EXPECT_TRUE(DvdXmlPathRefusal(QStringLiteral("/d/A & B <\"c\">\té")).isEmpty());
    // A control character such as 0x07 is not allowed in XML 1.0 even as a reference, so no
    // escaping could help and the path has to be refused with a reason.
    EXPECT_FALSE(DvdXmlPathRefusal(QStringLiteral("/d/bell\x07")).isEmpty());
    // Half of a surrogate pair is not a character and has no UTF-8 form, so it cannot be written
    // to the file.
    EXPECT_FALSE(DvdXmlPathRefusal(QStringLiteral("/d/") + QChar(0xD800)).isEmpty());
}

TEST(DvdCommands, AuthoringAndImageLines) {
    DvdSettings s = DvdSettings::Defaults();
    const QString dvd = QStringLiteral("/home/u/a\"$(touch x)`b/dvd_video");
    // The standard is handed over as an environment variable in front of the program's name. That
    // is shell syntax, so this line only works when a shell runs it. It holds for this one
    // command.
    EXPECT_EQ(DvdauthorCommand(s, QStringLiteral("dvdauthor"), dvd, dvd + QStringLiteral("/dvd.xml")),
              "VIDEO_FORMAT=PAL dvdauthor -o \"/home/u/a\\\"\\$(touch x)\\`b/dvd_video\" -x "
              "\"/home/u/a\\\"\\$(touch x)\\`b/dvd_video/dvd.xml\"");
    s.FormatDVD.index = 1;
    EXPECT_TRUE(DvdauthorCommand(s, QStringLiteral("dvdauthor"), dvd, dvd).startsWith(QLatin1String("VIDEO_FORMAT=NTSC dvdauthor -o ")));

    s.ISO_Name = QStringLiteral("Mon $(film)");
    EXPECT_EQ(MkisofsCommand(s, QStringLiteral("mkisofs"), QStringLiteral("/d/dvd_video")),
              "mkisofs -dvd-video -publisher Vantrelo -V \"Mon \\$(film)\" -o \"/d/dvd_video/image.iso\" \"/d/dvd_video\"");
    s.ISO_Name.clear();
    // An empty name still needs its pair of quotes. Without them -V would take the following -o as
    // the volume name.
    EXPECT_EQ(MkisofsCommand(s, QStringLiteral("mkisofs"), QStringLiteral("/d/dvd_video")),
              "mkisofs -dvd-video -publisher Vantrelo -V \"\" -o \"/d/dvd_video/image.iso\" \"/d/dvd_video\"");
}

TEST(DvdCommands, VolumeNamesHoldThirtyTwoBytes) {
    EXPECT_TRUE(IsoNameRefusal(QString()).isEmpty());
    EXPECT_TRUE(IsoNameRefusal(QString(32, QLatin1Char('A'))).isEmpty());
    EXPECT_FALSE(IsoNameRefusal(QString(33, QLatin1Char('A'))).isEmpty());
    // The limit counts UTF-8 bytes, not characters. É takes two, so 16 of them fill the 32 bytes
    // exactly and 17 make the 34 told in the refusal.
    EXPECT_TRUE(IsoNameRefusal(QString(16, QChar(0xC9))).isEmpty());
    const QString refusal = IsoNameRefusal(QString(17, QChar(0xC9)));
    EXPECT_TRUE(refusal.contains(QLatin1String("34 octets"))) << refusal.toStdString();
    EXPECT_FALSE(IsoNameRefusal(QString(100000, QLatin1Char('x'))).isEmpty());
}

// The maps of a row with two audio streams, its second one chosen, from the
// IDs mediainfo gives in each container.
class DvdMapTest : public TestSupport::TempHomeTest {};

TEST_F(DvdMapTest, SecondAudioStreamIsMappedInEveryContainer) {
    // Gives mediainfo's answer to a template as trimmed text. If the program is absent or takes
    // longer than 30 seconds the text is empty, and the IDs taken from it become 0.
    const auto mediainfo = [](const QString &path, const char *templ) {
        QProcess p;
        p.start(QStringLiteral("mediainfo"), {QStringLiteral("--Inform=") + QLatin1String(templ), path});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // In three of the containers the streams are named by position, where the second audio stream
    // is the third stream. A transport stream is named by ID behind '#' instead.
    struct Case {
        const char *container;
        const char *video;
        const char *audio;
    } cases[] = {
        {"mkv", "0:0", "0:2"},
        {"avi", "0:0", "0:2"},
        {"mpg", "0:0", "0:2"},
        {"ts", "0:#256", "0:#258"},
    };
    for (const Case &c : cases) {
        TestSupport::ClipSpec spec;
        spec.container = QLatin1String(c.container);
        spec.audioStreams = 2;
        spec.duration = 1;
        const QString clip = TestSupport::makeClip(spec);
        ASSERT_FALSE(clip.isEmpty());
        // mediainfo writes each ID followed by a blank here, and program
        // streams' IDs in hexadecimal after the decimal one.
        const int videoId = mediainfo(clip, "Video;%ID%").section(QLatin1Char(' '), 0, 0).toInt();
        // mediainfo writes the answers of several streams one after the other. The blank at the
        // end of the template keeps them apart, so that section 1 can be the second stream's ID.
        const int audioId = mediainfo(clip, "Audio;%ID% ").section(QLatin1Char(' '), 1, 1).toInt();
        DvdRow r = row();
        r.input = clip;
        r.info.AudioLastIndex = 1;
        r.info.AudioStream = 1;
        r.info.VideoStream = 0;
        r.info.VideoStreamID = videoId;
        r.info.AudioStreamID = audioId;
        // The last argument is the position among the streams of the same kind: 0 for the one
        // video stream, 1 for the second audio stream.
        r.videoMap = StreamSpecifier(clip, StreamKind::Video, videoId, 0);
        r.audioMap = StreamSpecifier(clip, StreamKind::Audio, audioId, 1);
        EXPECT_EQ(DvdStreamOptions(DvdSettings::Defaults(), r),
                  QStringLiteral(" -map ") + QLatin1String(c.video) + QStringLiteral(" -map ") + QLatin1String(c.audio) +
                      QStringLiteral(" -ac 2"))
            << c.container << " video " << videoId << " audio " << audioId;
    }
}
