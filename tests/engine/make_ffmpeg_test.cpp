/*
 * Checks the argument text that make_ffmpeg builds from popup settings, a source row, cut ranges
 * and a destination, and the settings it hands back for the next row. Tests mostly choose popups
 * through with(), make a source with row() and go through buildFor, which answers the mediainfo
 * query with a fixed video standard; runTable does this for whole tables. Where a full text is
 * compared, the order of the options and the spaces between them count. Tests that need other
 * paths call make_ffmpeg directly.
 */
#include "engine/make_ffmpeg.h"
#include "framework/quoting.h"
#include "support/temphome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using Module1::ConversionSettings;
using Module1::Infofile;
using TestSupport::TempHomeTest;

// Lets a failed comparison print readable text. It sits outside the unnamed namespace because
// GoogleTest finds PrintTo by argument-dependent lookup, and QString is a global type.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Cut and thread options go before this piece and the other options after it, so expected texts
// are built around it.
const QString kInput = QStringLiteral(" -y -i \"/films/clip.mov\"");

// At the default rate of 25 and with no standard from mediainfo, a source counts as PAL. A bitrate
// of the row's own would replace the popup's for some codecs, so -1 is put there.
Infofile row(double frameRate = 25) {
    Infofile info;
    info.FrameRate = frameRate;
    info.VideoBitrate = -1;
    return info;
}

// Starts from the defaults and applies the choices in turn, so popups that are not named stay at
// their default. The last branch of the chain takes any name not tested before it, "ResizeMethod"
// included.
ConversionSettings with(std::initializer_list<std::pair<const char *, const char *>> choices) {
    ConversionSettings s = ConversionSettings::Defaults();
    for (const auto &[popup, text] : choices) {
        const QString name = QLatin1String(popup);
        // The popup texts hold accents, as in "Source personnalisée", so they are read as UTF-8;
        // the names are plain ASCII.
        const QString t = QString::fromUtf8(text);
        Module1::PopupChoice *p = name == QLatin1String("Codec_video")     ? &s.Codec_video
                                  : name == QLatin1String("Bitrate_video") ? &s.Bitrate_video
                                  : name == QLatin1String("Framerate")     ? &s.Framerate
                                  : name == QLatin1String("Resolution")    ? &s.Resolution
                                  : name == QLatin1String("Aspect_ratio")  ? &s.Aspect_ratio
                                  : name == QLatin1String("Codec_audio")   ? &s.Codec_audio
                                  : name == QLatin1String("Bitrate_audio") ? &s.Bitrate_audio
                                  : name == QLatin1String("Sample_rate")   ? &s.Sample_rate
                                                                           : &s.ResizeMethod;
        p->select(t);
        // Reads the choice back, so a text the popup did not take is reported here, not as a
        // puzzling difference in the arguments later.
        EXPECT_EQ(p->text(), t) << popup;
    }
    return s;
}

class MakeFfmpeg : public TempHomeTest {
public:
    // The folder "sortie" is not made here: make_ffmpeg has to create it, which the first test
    // checks.
    QString destination() { return home().path(QStringLiteral("sortie")) + QStringLiteral("/clip.avi"); }
    // Adds quotes but escapes nothing, so it fits as long as the temporary home's path holds no
    // character special to the shell.
    QString output() { return QStringLiteral(" \"") + destination() + QStringLiteral("\""); }
    // The arguments for the source /films/clip.mov, whose video standard
    // mediainfo gives as standard.
    Module1::FfmpegArguments buildFor(const ConversionSettings &s, const Infofile &info = row(),
                                      const QList<QTPlgTimeRange64> &ranges = {}, const QString &standard = {}) {
        int probes = 0;
        // Takes the place of the mediainfo call: it checks the path and the template asked for,
        // counts the call and gives the chosen standard. An empty standard means that mediainfo
        // knows none, and the choice between PAL and NTSC then falls back on the frame rate.
        auto query = [&](const QString &path, const QString &templ) {
            EXPECT_EQ(path, QStringLiteral("/films/clip.mov"));
            EXPECT_EQ(templ, QStringLiteral("Video;%Standard%"));
            ++probes;
            return standard;
        };
        auto result = Module1::make_ffmpeg(s, QStringLiteral("/films/clip.mov"), destination(), info, ranges, query);
        // One build may ask for the standard once at most, even when both the size and the codec
        // depend on it. Zero is fine, since many settings never need it.
        EXPECT_LE(probes, 1);
        // The leading space lets the text be put straight after the program's name.
        EXPECT_TRUE(result.arguments.startsWith(QLatin1Char(' ')));
        return result;
    }
    Module1::FfmpegArguments build(const ConversionSettings &s) { return buildFor(s); }
};

TEST_F(MakeFfmpeg, EveryPopupOnAutomatiqueAddsNothing) {
    const auto r = build(ConversionSettings::Defaults());
    EXPECT_EQ(r.arguments, kInput + output());
    // Settings come back unchanged too: nothing is forced on the next row when nothing was chosen.
    EXPECT_EQ(r.settings, ConversionSettings::Defaults());
    EXPECT_TRUE(QFileInfo(home().path(QStringLiteral("sortie"))).isDir());
}

TEST_F(MakeFfmpeg, WorkedExampleOfThePictureAndAudioOptions) {
    // The choices are listed in another order than the options come out, which shows that
    // make_ffmpeg fixes the order itself. The PAL frame rate gives "DV/D1 4/3" its 576 lines.
    ConversionSettings s = with({{"ResizeMethod", "lanczos"},
                                 {"Bitrate_video", "1500"},
                                 {"Codec_video", "MPEG-2"},
                                 {"Resolution", "DV/D1 4/3"},
                                 {"Framerate", "PAL (25.00 fps)"},
                                 {"Codec_audio", "MP2"},
                                 {"Bitrate_audio", "224"},
                                 {"Sample_rate", "48000"}});
    s.Deinterlace = true;
    const auto r = build(s);
    EXPECT_EQ(r.arguments, kInput + QStringLiteral(" -c:v mpeg2video -deinterlace -sws_flags lanczos -b:v 1500k"
                                                   " -s 720x576 -r 25 -aspect 4:3 -c:a mp2 -b:a 224k -ar 48000") +
                               output());
    // No aspect ratio was chosen: the size brings 4:3 with it, and the settings handed back show
    // it.
    EXPECT_EQ(r.settings.Aspect_ratio.text(), QStringLiteral("4:3"));
}


// One row of a table: the popups chosen, the row's frame rate, the source's
// video standard, and what follows the input.
struct Row {
    // An initializer_list only points to its elements, so rows are written straight into the
    // runTable call and not kept beyond it.
    std::initializer_list<std::pair<const char *, const char *>> choices;
    double frameRate;
    // Empty when mediainfo gives no standard.
    const char *standard;
    // The text between the input and the output; wrap adds both ends.
    const char *expected;
};

// Builds each row with no cut and compares the whole argument text. A mismatch does not stop the
// loop, and the message gives the table's name and the row's number, counted from 0.
void runTable(MakeFfmpeg &t, const char *table, std::initializer_list<Row> rows,
              const std::function<QString(const QString &)> &wrap) {
    int n = 0;
    for (const Row &r : rows) {
        const auto result = t.buildFor(with(r.choices), row(r.frameRate), {}, QString::fromUtf8(r.standard));
        EXPECT_EQ(result.arguments, wrap(QString::fromUtf8(r.expected))) << table << " row " << n;
        ++n;
    }
}

TEST_F(MakeFfmpeg, VideoCodecRows) {
    auto plain = [this](const QString &middle) { return kInput + middle + output(); };
    // For DVD and DV, a Framerate choice decides first where there is one, then mediainfo's
    // standard, then the rate: 25 and 50 give PAL, 29.97 and an unknown 0 give NTSC. XviD's -g is
    // ten times the rate, with 50 halved first: 24 gives 240 and 50 gives 250. MPEG-2 brings MP2
    // sound and 48000 Hz, but leaves a chosen AC3 alone while still replacing 44100.
    runTable(*this, "codecs",
             {
                 {{{"Codec_video", "MPEG-1"}}, 25, "PAL",
                  " -c:v mpeg1video -minrate 1150k -trellis 2 -mbd 2 -cmp 2 -subcmp 2 -g 12 -bf 2 -flags2 sgop"
                  " -flags cgop -sc_threshold 1000000000 -b:v 1150k -s 352x288 -c:a mp2 -b:a 224k -ar 44100"},
                 {{{"Codec_video", "MPEG-2"}}, 25, "", " -c:v mpeg2video -c:a mp2 -ar 48000"},
                 {{{"Codec_video", "MPEG-2"}, {"Codec_audio", "AC3"}, {"Sample_rate", "44100"}}, 25, "",
                  " -c:v mpeg2video -c:a ac3 -ar 48000"},
                 {{{"Codec_video", "DVD"}}, 25, "", " -target pal-dvd"},
                 {{{"Codec_video", "DVD"}}, 50, "", " -r 25 -target pal-dvd"},
                 {{{"Codec_video", "DVD"}}, 0, "", " -target ntsc-dvd"},
                 {{{"Codec_video", "DVD"}}, 29.97, "", " -target ntsc-dvd"},
                 // mediainfo's video standard, when it gives one, outweighs the rate.
                 {{{"Codec_video", "DVD"}}, 0, "PAL", " -target pal-dvd"},
                 {{{"Codec_video", "DVD"}}, 25, "NTSC", " -target ntsc-dvd"},
                 {{{"Codec_video", "DV"}, {"Codec_audio", "MP3"}, {"Bitrate_video", "1000"}}, 25, "",
                  " -target pal-dv"},
                 {{{"Codec_video", "DV"}}, 29.97, "", " -target ntsc-dv"},
                 {{{"Codec_video", "DV"}}, 0, "PAL", " -target pal-dv"},
                 {{{"Codec_video", "DV"}}, 0, "", " -target ntsc-dv"},
                 {{{"Codec_video", "DV"}, {"Framerate", "PAL (25.00 fps)"}, {"Codec_audio", "MP2"}}, 29.97, "",
                  " -target pal-dv -r 25 -c:a mp2"},
                 {{{"Codec_video", "DV"}, {"Framerate", "NTSC (29.97 fps)"}}, 25, "",
                  " -target ntsc-dv -r 30000/1001"},
                 {{{"Codec_video", "H.264"}}, 25, "", " -c:v libx264"},
                 {{{"Codec_video", "XviD"}}, 30, "",
                  " -c:v mpeg4 -vtag xvid -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2 -flags +qprd+mv0"
                  " -g 300"},
                 {{{"Codec_video", "XviD"}}, 24, "",
                  " -c:v mpeg4 -vtag xvid -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2 -flags +qprd+mv0"
                  " -g 240"},
                 {{{"Codec_video", "XviD"}}, 50, "",
                  " -c:v mpeg4 -vtag xvid -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2 -flags +qprd+mv0"
                  " -g 250"},
                 {{{"Codec_video", "MPEG-4"}}, 25, "", " -c:v mpeg4"},
                 {{{"Codec_video", "Automatique"}}, 25, "", ""},
             },
             plain);
    // The same wrapping as plain: these codecs drop a thread count written before the input, but
    // no row here sets one.
    auto restarted = [this](const QString &middle) { return kInput + middle + output(); };
    // DNxHD ignores the bitrate chosen and takes one from size and standard: at 1080, 185M for PAL
    // and 220M for NTSC; at 720, 175M for 25 or 50 and 220M for 29.97. Size 1080 is written with
    // interlaced flags, while 720 is deinterlaced. The doubled space before some of these bitrates
    // is part of the text compared.
    runTable(*this, "restarting codecs",
             {
                 {{{"Codec_video", "Flash"}}, 25, "", " -c:v flv -strict experimental -c:a aac"},
                 {{{"Codec_video", "Flash"}, {"Codec_audio", "MP3"}}, 25, "", " -c:v flv -c:a libmp3lame"},
                 {{{"Codec_video", "DivX"}}, 25, "",
                  " -c:v mpeg4 -vtag DX50 -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2 -flags +qprd+mv0"},
                 {{{"Codec_video", "MJPEG"}}, 25, "", " -c:v mjpeg -qscale 1"},
                 {{{"Codec_video", "HuffYUV"}}, 25, "", " -c:v huffyuv"},
                 {{{"Codec_video", "Windows Media"}}, 25, "", " -vcodec wmv2 -c:a libmp3lame"},
                 {{{"Codec_video", "Apple ProRes"}}, 25, "", " -vcodec prores"},
                 {{{"Codec_video", "DNxHD"}, {"Bitrate_video", "3000"}}, 25, "PAL",
                  " -c:v dnxhd -b:v  185M -flags +ildct -s 1920x1080"},
                 {{{"Codec_video", "DNxHD"}, {"Resolution", "1080 (Full HD)"}}, 25, "NTSC",
                  " -c:v dnxhd -b:v 220M -flags +ildct -s 1920x1080"},
                 {{{"Codec_video", "DNxHD"}, {"Resolution", "720 (HD Ready)"}}, 29.97, "",
                  " -c:v dnxhd -b:v  220M -deinterlace -s 1280x720"},
                 {{{"Codec_video", "DNxHD"}, {"Resolution", "720 (HD Ready)"}}, 50, "",
                  " -c:v dnxhd -b:v  175M -deinterlace -s 1280x720"},
                 {{{"Codec_video", "DNxHD"}, {"Resolution", "720 (HD Ready)"}}, 25, "PAL",
                  " -c:v dnxhd -b:v  175M -deinterlace -s 1280x720"},
             },
             restarted);
}

TEST_F(MakeFfmpeg, X264GopAndRateFollowTheSourceRate) {
    const QString options =
        QStringLiteral(" -c:v libx264 -tune film -preset slow -flags +loop+mv4 -cmp 256 -me_method hex -subq 7"
                       " -trellis 1 -refs 5 -bf 3 -coder 1 -me_range 16 -sc_threshold 40 -i_qfactor 0.71 -qmin 10"
                       " -qmax 51 -qdiff 4");
    // The shortest key frame interval is the rounded rate and -g is ten times that: 23.976 gives
    // 24 and 240. Rates of 50 and above are halved first, so 59.94 gives 30 and 300. Of these, 50
    // and 60 also get an explicit -r, and 59.94 does not. An unknown rate of 0 is treated like 24.
    const std::pair<double, const char *> rates[] = {
        {23.976, " -g 240 -keyint_min 24"}, {25, " -g 250 -keyint_min 25"},
        {29.97, " -g 300 -keyint_min 30"},  {50, " -g 250 -keyint_min 25 -r 25"},
        {59.94, " -g 300 -keyint_min 30"},  {60, " -g 300 -keyint_min 30 -r 30000/1001"},
        {0, " -g 240 -keyint_min 24"},
    };
    for (const auto &[rate, tail] : rates)
        EXPECT_EQ(buildFor(with({{"Codec_video", "x264"}}), row(rate)).arguments,
                  kInput + options + QString::fromUtf8(tail) + output())
            << rate;
}

TEST_F(MakeFfmpeg, CompanionSettingsAreForcedAndCarriedToTheNextRow) {
    // MPEG-1: audio MP2, size CIF, bitrates and sample rate into range.
    struct Mpeg1 {
        // A value out of range is replaced by a fixed one, not moved to the nearest limit: 3000
        // and 1000 both become 1150, and audio bitrates of 448 and 24 both become 224. Values in
        // range stay, such as 2000, 192 and 32000.
        const char *bitrate, *audioBitrate, *sampleRate;
        const char *bitrateAfter, *audioBitrateAfter, *sampleRateAfter;
    } mpeg1[] = {
        {"2000", "192", "48000", "2000", "192", "48000"},
        {"3000", "448", "22050", "1150", "224", "44100"},
        {"Automatique", "Automatique", "Automatique", "1150", "224", "44100"},
        {"1000", "24", "32000", "1150", "224", "32000"},
    };
    for (const Mpeg1 &m : mpeg1) {
        // AAC and VGA are chosen so that both have to be overridden.
        const auto r = buildFor(with({{"Codec_video", "MPEG-1"},
                                      {"Codec_audio", "AAC"},
                                      {"Resolution", "VGA"},
                                      {"Bitrate_video", m.bitrate},
                                      {"Bitrate_audio", m.audioBitrate},
                                      {"Sample_rate", m.sampleRate}}));
        EXPECT_EQ(r.settings.Codec_audio.text(), QStringLiteral("MP2"));
        EXPECT_EQ(r.settings.Resolution.text(), QStringLiteral("CIF"));
        EXPECT_EQ(r.settings.Bitrate_video.text(), QString::fromUtf8(m.bitrateAfter)) << m.bitrate;
        EXPECT_EQ(r.settings.Bitrate_audio.text(), QString::fromUtf8(m.audioBitrateAfter)) << m.audioBitrate;
        EXPECT_EQ(r.settings.Sample_rate.text(), QString::fromUtf8(m.sampleRateAfter)) << m.sampleRate;
        // The settings alone are not enough: the command of this very row must already use the
        // corrected bitrate and size. The row's rate of 25 makes CIF 352x288.
        EXPECT_TRUE(r.arguments.contains(QStringLiteral(" -b:v ") + QString::fromUtf8(m.bitrateAfter) +
                                         QStringLiteral("k -s 352x288")))
            << r.arguments.toStdString();
    }

    // DV on "Automatique" frame rate resets five popups.
    const auto dv = buildFor(with({{"Codec_video", "DV"},
                                   {"Resolution", "VGA"},
                                   {"Bitrate_video", "1000"},
                                   {"Codec_audio", "AAC"},
                                   {"Bitrate_audio", "128"},
                                   {"Sample_rate", "44100"}}));
    ConversionSettings reset = with({{"Codec_video", "DV"}});
    // Compares the whole settings against defaults with DV alone chosen, so a popup left at its
    // old value or changed by mistake would show.
    EXPECT_EQ(dv.settings, reset);

    // "DV/D1 16/9 Large" sets the rate from the probed PAL source; the next
    // row, from an NTSC source, keeps it without a probe.
    const auto first = buildFor(with({{"Resolution", "DV/D1 16/9 Large"}}), row(), {}, QStringLiteral("PAL"));
    EXPECT_EQ(first.arguments, kInput + QStringLiteral(" -s 720x576 -r 25 -aspect 16:9") + output());
    // The index is that of "PAL (25.00 fps)", which explains the -r 25 above although no frame
    // rate was chosen.
    EXPECT_EQ(first.settings.Framerate.index, 1);
    EXPECT_EQ(first.settings.Aspect_ratio.index, 2);
    // Taken alone, this source would give 720x480 and 30000/1001. The frame rate carried over from
    // the first row comes before the source's own standard, so both rows get the same format.
    const auto second = buildFor(first.settings, row(29.97), {}, QStringLiteral("NTSC"));
    EXPECT_EQ(second.arguments, kInput + QStringLiteral(" -s 720x576 -r 25 -aspect 16:9") + output());

    // DNxHD: bitrate popup back to "Automatique", size to 1080, deinterlace
    // ticked for 720.
    const auto dnx = buildFor(with({{"Codec_video", "DNxHD"}, {"Bitrate_video", "3000"}}));
    EXPECT_EQ(dnx.settings.Bitrate_video.index, 0);
    EXPECT_EQ(dnx.settings.Resolution.text(), QStringLiteral("1080 (Full HD)"));
    const auto dnx720 = buildFor(with({{"Codec_video", "DNxHD"}, {"Resolution", "720 (HD Ready)"}}));
    EXPECT_TRUE(dnx720.settings.Deinterlace);
    ConversionSettings ticked = with({{"Codec_video", "DNxHD"}, {"Resolution", "1080 (Full HD)"}});
    ticked.Deinterlace = true;
    // With deinterlacing ticked, -deinterlace takes the place of the interlaced flags that 1080
    // gets otherwise. The rate of 25 gives 185M here without any standard.
    EXPECT_EQ(buildFor(ticked).arguments,
              kInput + QStringLiteral(" -c:v dnxhd -b:v 185M -deinterlace -s 1920x1080") + output());

    // Windows Media and Flash force their audio codec.
    EXPECT_EQ(buildFor(with({{"Codec_video", "Windows Media"}})).settings.Codec_audio.text(), QStringLiteral("MP3"));
    EXPECT_EQ(buildFor(with({{"Codec_video", "Flash"}, {"Codec_audio", "AC3"}})).settings.Codec_audio.text(),
              QStringLiteral("AAC"));
}

TEST_F(MakeFfmpeg, SizeRows) {
    auto plain = [this](const QString &middle) { return kInput + middle + output(); };
    // CIF has 288 lines for PAL and 240 for NTSC. A chosen frame rate outweighs the standard: NTSC
    // on a PAL source gives 352x240. "DV/D1 4/3" replaces a chosen 16:9 with 4:3 but adds no -r,
    // whereas "DV/D1 16/9 Large" also writes the rate that goes with its size. "Source
    // personnalisée" writes nothing while the row itself asks for no change.
    runTable(*this, "sizes",
             {
                 {{{"Resolution", "QVGA"}}, 25, "", " -s 320x240"},
                 {{{"Resolution", "VGA"}}, 25, "", " -s 640x480"},
                 {{{"Resolution", "QCIF"}}, 25, "", " -s 176x144"},
                 {{{"Resolution", "CIF"}}, 25, "PAL", " -s 352x288"},
                 {{{"Resolution", "CIF"}}, 25, "NTSC", " -s 352x240"},
                 // No standard from mediainfo: the rate tells PAL from NTSC.
                 {{{"Resolution", "CIF"}}, 25, "", " -s 352x288"},
                 {{{"Resolution", "CIF"}}, 50, "", " -s 352x288"},
                 {{{"Resolution", "CIF"}}, 29.97, "", " -s 352x240"},
                 {{{"Resolution", "CIF"}}, 23.976, "", " -s 352x240"},
                 {{{"Resolution", "CIF"}}, 0, "", " -s 352x240"},
                 {{{"Resolution", "CIF"}}, 29.97, "PAL", " -s 352x288"},
                 {{{"Resolution", "CIF"}, {"Framerate", "PAL (25.00 fps)"}}, 25, "", " -s 352x288 -r 25"},
                 {{{"Resolution", "CIF"}, {"Framerate", "NTSC (29.97 fps)"}}, 25, "PAL",
                  " -s 352x240 -r 30000/1001"},
                 {{{"Resolution", "DV/D1 4/3"}}, 29.97, "", " -s 720x480 -aspect 4:3"},
                 {{{"Resolution", "DV/D1 4/3"}}, 25, "", " -s 720x576 -aspect 4:3"},
                 {{{"Resolution", "DV/D1 4/3"}, {"Aspect_ratio", "16:9"}}, 25, "PAL", " -s 720x576 -aspect 4:3"},
                 {{{"Resolution", "DV/D1 16/9 Large"}}, 29.97, "", " -s 720x480 -r 30000/1001 -aspect 16:9"},
                 {{{"Resolution", "DV/D1 16/9 Large"}}, 25, "", " -s 720x576 -r 25 -aspect 16:9"},
                 {{{"Resolution", "DV/D1 16/9 Large"}, {"Framerate", "PAL (25.00 fps)"}}, 25, "",
                  " -s 720x576 -r 25 -aspect 16:9"},
                 {{{"Resolution", "720 (HD Ready)"}}, 25, "", " -s 1280x720"},
                 {{{"Resolution", "HDV"}}, 25, "", " -s 1440x1080"},
                 {{{"Resolution", "1080 (Full HD)"}}, 25, "", " -s 1920x1080"},
                 {{{"Resolution", "Source"}}, 25, "", ""},
                 {{{"Resolution", "Source personnalisée"}}, 25, "", ""},
                 {{{"Aspect_ratio", "4:3"}}, 25, "", " -aspect 4:3"},
                 {{{"Aspect_ratio", "16:9"}}, 25, "", " -aspect 16:9"},
             },
             plain);

    // Here the deinterlacing and the size belong to the row, not to the settings, and come out as
    // one -vf chain instead of -deinterlace and -s.
    Infofile custom = row();
    custom.Deinterlace = true;
    custom.SizeMode = 3;
    custom.TargetHeight = 320;
    // The filters run in the order written, so the fields are handled before the picture is
    // scaled. A width of -2 has ffmpeg work it out from the height of 320, keeping the proportions
    // and an even number.
    EXPECT_EQ(buildFor(with({{"Resolution", "Source personnalisée"}}), custom).arguments,
              kInput + QStringLiteral(" -vf yadif=0:-1:0,scale=-2:320") + output());
}

TEST_F(MakeFfmpeg, AudioRowsBitratesAndSubtitles) {
    auto plain = [this](const QString &middle) { return kInput + middle + output(); };
    // AAC needs -strict experimental, which is written ahead of its -c:a. The last row shows the
    // scaling flags coming before the video bitrate.
    runTable(*this, "audio",
             {
                 {{{"Codec_audio", "AAC"}}, 25, "", " -strict experimental -c:a aac"},
                 {{{"Codec_audio", "MP3"}}, 25, "", " -c:a libmp3lame"},
                 {{{"Codec_audio", "MP2"}}, 25, "", " -c:a mp2"},
                 {{{"Codec_audio", "AC3"}}, 25, "", " -c:a ac3"},
                 {{{"Codec_audio", "PCM"}}, 25, "", " -c:a pcm_u16le"},
                 {{{"Codec_audio", "OGG"}}, 25, "", " -c:a libvorbis"},
                 {{{"Bitrate_audio", "128"}, {"Sample_rate", "22050"}}, 25, "", " -b:a 128k -ar 22050"},
                 {{{"ResizeMethod", "bicubic"}, {"Bitrate_video", "800"}}, 25, "", " -sws_flags bicubic -b:v 800k"},
             },
             plain);

    Infofile silent = row();
    // With -1 for the audio stream, -an replaces the codec option, yet the audio bitrate and
    // sample rate are still written.
    silent.AudioStream = -1;
    // One subtitle stream in the source is enough for -sn to appear.
    silent.SubtitleLastIndex = 1;
    EXPECT_EQ(buildFor(with({{"Codec_audio", "AAC"}, {"Bitrate_audio", "128"}, {"Sample_rate", "44100"}}), silent)
                  .arguments,
              kInput + QStringLiteral(" -an -b:a 128k -ar 44100 -sn") + output());

    // The row's own bitrate counts for the MPEG-4 family only, and only when
    // the popup asks for a bitrate at all.
    Infofile own = row();
    own.VideoBitrate = 2500;
    // With the bitrate popup on "Automatique", the row's 2500 must not appear.
    EXPECT_EQ(buildFor(with({{"Codec_video", "MPEG-4"}}), own).arguments, kInput + QStringLiteral(" -c:v mpeg4") + output());
    // The 1000 chosen in the popup only opens the way: the number written is the row's 2500.
    for (const char *codec : {"x264", "MPEG-4", "XviD", "DivX", "H.264"})
        EXPECT_TRUE(buildFor(with({{"Codec_video", codec}, {"Bitrate_video", "1000"}}), own)
                        .arguments.contains(QStringLiteral(" -b:v 2500k")))
            << codec;
    // MPEG-2 is outside that family, so the popup's 1000 stands although the row has 2500.
    EXPECT_TRUE(buildFor(with({{"Codec_video", "MPEG-2"}, {"Bitrate_video", "1000"}}), own)
                    .arguments.contains(QStringLiteral(" -b:v 1000k")));
}

TEST_F(MakeFfmpeg, CutThreadsMapsAndExtraOptions) {
    // A range is a start, a duration and the units per second: 1500 over 1000 gives 1.5 s. Three
    // ranges are passed, but the first alone sets -ss and -t.
    const QList<QTPlgTimeRange64> ranges{{1500, 2000, 1000}, {5000, 1000, 1000}, {9000, 1000, 1000}};
    ConversionSettings s = with({{"Codec_video", "MPEG-4"}});
    // The number written is one more than the number set, so 2 becomes -threads 3.
    s.Thread = QStringLiteral("2");
    s.otherparam = QStringLiteral("-metadata title=\"Été\"");
    // The cut and the thread count come before -y -i. The extra options go last before the output
    // and keep their own quotes and accents.
    EXPECT_EQ(buildFor(s, row(), ranges).arguments,
              QStringLiteral(" -ss 00:00:01.500 -t 00:00:02.000 -threads 3") + kInput +
                  QStringLiteral(" -c:v mpeg4 -metadata title=\"Été\"") + output());

    // A restarting codec drops the thread count but keeps the cut.
    s.Codec_video.select(QStringLiteral("Apple ProRes"));
    // Cleared so that the next comparison shows the codec's effect on the thread count and nothing
    // else.
    s.otherparam.clear();
    EXPECT_EQ(buildFor(s, row(), ranges).arguments,
              QStringLiteral(" -ss 00:00:01.500 -t 00:00:02.000") + kInput + QStringLiteral(" -vcodec prores") +
                  output());

    // A cut from 0 still writes -ss; "0" threads write nothing.
    s = ConversionSettings::Defaults();
    s.Thread = QStringLiteral("0");
    // With 48000 units per second, a duration of 48000 is one second: times are divided by the
    // range's own scale, not by a fixed 1000.
    EXPECT_EQ(buildFor(s, row(), {{0, 48000, 48000}}).arguments,
              QStringLiteral(" -ss 00:00:00.000 -t 00:00:01.000") + kInput + output());
    s.Thread = QStringLiteral("4");
    EXPECT_TRUE(buildFor(s).arguments.startsWith(QStringLiteral(" -threads 5 -y -i ")));

    // Maps only with two audio streams or more (the file is not there to be
    // read, so mediainfo's IDs are written as they are).
    Infofile two = row();
    // Two audio streams are what brings in the -map options; the IDs 1 and 3 below are written
    // after "#" without any shift.
    two.AudioLastIndex = 2;
    two.VideoStreamID = 1;
    two.AudioStreamID = 3;
    // Dropping the sound does not remove the audio map: both -map options stay and -an follows
    // them.
    two.AudioStream = -1;
    EXPECT_EQ(buildFor(ConversionSettings::Defaults(), two).arguments,
              kInput + QStringLiteral(" -map 0:#1 -map 0:#3 -an") + output());
    Infofile videos = row();
    // Two video streams with no second audio stream write no map, even though a stream ID is set.
    videos.VideoLastIndex = 2;
    videos.VideoStreamID = 4;
    EXPECT_EQ(buildFor(ConversionSettings::Defaults(), videos).arguments, kInput + output());
}

TEST_F(MakeFfmpeg, MissingEncodersAreSwappedButPathsKept) {
    ConversionSettings s = with({{"Codec_video", "x264"}, {"Codec_audio", "MP3"}});
    // The lists hold h264 and mp3 but neither libx264 nor libmp3lame, so both library encoders
    // must give way to the names that are listed.
    s.VideoEncoders = QStringList{QString(), QStringLiteral("h264"), QStringLiteral("mpeg4")};
    s.AudioEncoders = QStringList{QString(), QStringLiteral("mp3")};
    // The source and destination paths contain the encoder names on purpose: a replacement made
    // over the whole text would change the paths and send the output elsewhere.
    const QString dest = home().path(QStringLiteral("libx264")) + QStringLiteral("/libmp3lame.avi");
    const auto r = Module1::make_ffmpeg(s, QStringLiteral("/films/libx264.mov"), dest, row(), {});
    EXPECT_TRUE(r.arguments.startsWith(QStringLiteral(" -y -i \"/films/libx264.mov\" -c:v h264 -tune film")));
    EXPECT_TRUE(r.arguments.endsWith(QStringLiteral(" -c:a mp3 \"") + dest + QStringLiteral("\"")));
}

TEST_F(MakeFfmpeg, PresetForms) {
    const QString folder = home().path(QStringLiteral("sortie"));
    ConversionSettings s = with({{"Codec_video", "MPEG-1"}, {"Resolution", "VGA"}});
    // "Manuel" builds the manual command whatever quick model is shown.
    s.Modele = QStringLiteral("MPEG-2 DIRECT");
    // The category is still at its default here, so the model's name has no effect until the
    // category is set to 2 below.
    EXPECT_TRUE(buildFor(s).arguments.startsWith(kInput + QStringLiteral(" -c:v mpeg1video")));
    s.Categorie = 2;
    // Written in lower case, the model is still found: names are matched without regard to case.
    s.Modele = QStringLiteral("mpeg-2 direct");
    s.otherparam = QStringLiteral("-map_metadata -1");
    // One unit per second, so the cut starts at 1 s and lasts 1 s.
    const QList<QTPlgTimeRange64> cut{{1, 1, 1}};
    // Both forms keep the cut (and drop the thread count).
    s.Thread = QStringLiteral("3");
    const QString cutText = QStringLiteral(" -ss 00:00:01.000 -t 00:00:01.000");
    const auto copy = buildFor(s, row(), cut);
    // The preset's own options replace those of the popups, but the extra options are still added
    // after them. The .avi of the destination stays.
    EXPECT_EQ(copy.arguments,
              cutText + kInput + QStringLiteral(" -vcodec copy -acodec copy -map_metadata -1") + output());
    // The codec's companions are forced all the same.
    EXPECT_EQ(copy.settings.Resolution.text(), QStringLiteral("CIF"));

    s.Modele = QStringLiteral("Pas dans le fichier");
    s.otherparam.clear();
    // A model that is not found gives no options, hence the two spaces, and no extension, so the
    // file name ends in a bare dot.
    EXPECT_EQ(buildFor(s, row(), cut).arguments,
              cutText + kInput + QStringLiteral("  \"") + folder + QStringLiteral("/clip.\""));

    s.Modele = QStringLiteral("H.264 / AAC (MKV) - haute qualité");
    // The preset's extension replaces the destination's: clip.avi becomes clip.mkv.
    EXPECT_EQ(buildFor(s, row(), cut).arguments,
              cutText + kInput +
                  QStringLiteral(" -c:v libx264 -preset slow -crf 18 -pix_fmt yuv420p -c:a aac -b:a 192k \"") +
                  folder + QStringLiteral("/clip.mkv\""));

    // A destination name without ".": the folder, "/." and the extension.
    const auto r = Module1::make_ffmpeg(s, QStringLiteral("/films/clip.mov"), folder + QStringLiteral("/sans"), row(), {});
    // Without a dot there is no place to put the extension, and the name "sans" is lost: what
    // remains is a file called ".mkv" in the folder.
    EXPECT_TRUE(r.arguments.endsWith(QStringLiteral(" \"") + folder + QStringLiteral("/.mkv\"")));

    // The row shows the preset's extension in the container popup's capitals:
    // the file written is the one the row names.
    for (const char *shown : {"MKV", "Mkv", "mkv"}) {
        // The preset's extension is written as mkv, so these differ from it in case at most, and
        // the destination must come through exactly as given.
        const QString destination = folder + QStringLiteral("/clip.") + QString::fromLatin1(shown);
        const auto same = Module1::make_ffmpeg(s, QStringLiteral("/films/clip.mov"), destination, row(), {});
        EXPECT_TRUE(same.arguments.endsWith(QStringLiteral(" \"") + destination + QStringLiteral("\"")))
            << same.arguments.toStdString();
    }
}

TEST_F(MakeFfmpeg, PathsAreQuotedAndFoldersMade) {
    // Holds a space, a dollar sign and a double quote. It stays unescaped, since the last check
    // looks for the folder under its real name.
    const QString dir = home().path(QStringLiteral("a b")) + QStringLiteral("/c$d/e\"f");
    const QString dest = Framework::ShellPath(dir + QStringLiteral("/x`y\\z.mp4"));
    // The name contains a command substitution. In double quotes the shell would still run it
    // unless the dollar sign is escaped; the parentheses and spaces need nothing more than the
    // quotes.
    const QString src = Framework::ShellPath(QStringLiteral("/films/un \"film\" $(rm -rf x) \\.mov"));
    const auto r = Module1::make_ffmpeg(ConversionSettings::Defaults(), src, dest, row(), {});
    // Inside double quotes the dollar sign, the backquote, the double quote and the backslash each
    // get a backslash. The two replacements on dir can run in either order, because neither
    // touches the backslashes the other adds.
    EXPECT_EQ(r.arguments, QStringLiteral(" -y -i \"/films/un \\\"film\\\" \\$(rm -rf x) \\\\.mov\" \"") +
                               QString(dir).replace(QLatin1Char('$'), QStringLiteral("\\$")).replace(
                                   QLatin1Char('"'), QStringLiteral("\\\"")) +
                               QStringLiteral("/x\\`y\\\\z.mp4\""));
    // The folder must be made from the plain path, not from its escaped form, or ffmpeg would be
    // sent to a folder that does not exist.
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

} // namespace
