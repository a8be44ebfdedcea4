/*
 * Adds the video encoder's part of an ffmpeg command to b.command, chosen by the name of the
 * selected codec. Several branches also rewrite b.settings where the codec cannot go with the
 * user's choice, so whatever reads the sound, size or bitrate settings must run afterwards to see
 * the corrected values. Some codecs begin with restart, which discards the command built so far;
 * their own options must therefore come after it. A name that matches no branch leaves command and
 * settings as they were.
 */
#include "engine/ffmpeg_segments.h"

#include "framework/text.h"

#include <cmath>

namespace Module1::detail {

namespace {

// The list is separated by asterisks and an entry must match as a whole, apart from case: "mp2" is
// in "AC3*MP2", "MP" is not.
bool inList(const QString &text, const char *list) {
    const QStringList values = QString::fromLatin1(list).split(QLatin1Char('*'));
    for (const QString &v : values)
        if (text.compare(v, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Codecs that start the command afresh: no thread count before the input,
// but the cut stays (a cut dropped here would convert the whole file).
void restart(Build &b) {
    // Assigns instead of appending, so every option added to b.command earlier is lost.
    b.command = b.cut + QStringLiteral(" -y -i ") + b.quotedInput;
}

void mpeg1(Build &b) {
    ConversionSettings &s = b.settings;
    b.command += QStringLiteral(" -c:v mpeg1video -minrate 1150k -trellis 2 -mbd 2 -cmp 2 -subcmp 2 -g 12 -bf 2"
                                " -flags2 sgop -flags cgop -sc_threshold 1000000000");
    if (!SameText(s.Codec_audio.text(), "MP2"))
        s.Codec_audio.select(QStringLiteral("MP2"));
    // Set whatever the user chose, since MPEG-1 is made here at CIF size only.
    s.Resolution.select(QStringLiteral("CIF"));
    // The encoder refuses a bitrate below its minimum rate, "Automatique"
    // (200k) included.
    const double rate = Framework::Text::Val(s.Bitrate_video.text());
    // Rates from 1150 to 2000 are kept; 800 and 2500 both become 1150, the same figure as -minrate
    // above.
    if (rate > 2000 || rate < 1150)
        s.Bitrate_video.select(QStringLiteral("1150"));
    if (!inList(s.Bitrate_audio.text(), "32*48*56*64*80*96*112*128*160*192*224*256*320*384"))
        s.Bitrate_audio.select(QStringLiteral("224"));
    if (!inList(s.Sample_rate.text(), "32000*44100*48000"))
        s.Sample_rate.select(QStringLiteral("44100"));
}

void mpeg2(Build &b) {
    ConversionSettings &s = b.settings;
    b.command += QStringLiteral(" -c:v mpeg2video");
    if (!inList(s.Codec_audio.text(), "AC3*MP2"))
        s.Codec_audio.select(QStringLiteral("MP2"));
    // Unlike in mpeg1, the sample rate is not checked against a list: a choice of 44100 is
    // replaced too.
    s.Sample_rate.select(QStringLiteral("48000"));
}

// The DVD and DV targets follow the source's standard, not its recorded
// rate alone: many files record no rate, and a PAL source made NTSC would
// come out at the wrong size and speed.
void dvd(Build &b) {
    // -target brings its own codec, size and rates, so no -c:v is added. A 50 frames a second PAL
    // source is first brought to 25, the PAL DVD rate.
    if (!b.sourceIsPal())
        b.command += QStringLiteral(" -target ntsc-dvd");
    else if (std::fabs(b.frameRate() - 50) < 0.01)
        b.command += QStringLiteral(" -r 25 -target pal-dvd");
    else
        b.command += QStringLiteral(" -target pal-dvd");
}

void dv(Build &b) {
    ConversionSettings &s = b.settings;
    // The index chooses the standard: 0 follows the source and puts the size, bitrate and sound
    // choices back to index 0, 1 forces PAL and 2 forces NTSC. Any other index adds no target.
    switch (s.Framerate.index) {
    case 0:
        s.Resolution.index = 0;
        s.Bitrate_video.index = 0;
        s.Codec_audio.index = 0;
        s.Bitrate_audio.index = 0;
        s.Sample_rate.index = 0;
        b.command += b.sourceIsPal() ? QStringLiteral(" -target pal-dv") : QStringLiteral(" -target ntsc-dv");
        break;
    case 1:
        b.command += QStringLiteral(" -target pal-dv");
        break;
    case 2:
        b.command += QStringLiteral(" -target ntsc-dv");
        break;
    default:
        break;
    }
}

void x264(Build &b) {
    const double rate = b.info.FrameRate;
    b.command += QStringLiteral(" -c:v libx264");
    b.command += QStringLiteral(" -tune film -preset slow");
    b.command += QStringLiteral(" -flags +loop+mv4 -cmp 256 -me_method hex -subq 7 -trellis 1 -refs 5 -bf 3"
                                " -coder 1 -me_range 16 -sc_threshold 40 -i_qfactor 0.71 -qmin 10 -qmax 51 -qdiff 4");
    // The longest gap between keyframes is about ten seconds: 240 frames at 24 a second, 250 at
    // 25, 300 at 30. An unknown rate of 0 takes the first branch.
    if (rate < 25)
        b.command += QStringLiteral(" -g 240 -keyint_min 24");
    else if (rate == 25 || rate == 50)
        b.command += QStringLiteral(" -g 250 -keyint_min 25");
    else
        b.command += QStringLiteral(" -g 300 -keyint_min 30");
    // Halving the rate keeps that gap for fast sources: 250 frames last five seconds at 50 a
    // second, but ten at 25.
    if (rate == 50)
        b.command += QStringLiteral(" -r 25");
    else if (rate == 60)
        b.command += QStringLiteral(" -r 30000/1001");
}

void xvid(Build &b) {
    const double rate = b.info.FrameRate;
    b.command += QStringLiteral(" -c:v mpeg4 -vtag xvid -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2"
                                " -flags +qprd+mv0");
    // The same steps as in x264, but the rate is not halved here, so 250 frames cover only five
    // seconds of a 50 frames a second source.
    if (rate < 25)
        b.command += QStringLiteral(" -g 240");
    else if (rate == 25 || rate == 50)
        b.command += QStringLiteral(" -g 250");
    else
        b.command += QStringLiteral(" -g 300");
}

void dnxhd(Build &b) {
    ConversionSettings &s = b.settings;
    restart(b);
    b.command += QStringLiteral(" -c:v dnxhd");
    // DNxHD accepts only fixed pairs of size and bitrate for each frame rate, so the user's
    // bitrate is dropped and one is written below.
    s.Bitrate_video.index = 0;
    const QString size = s.Resolution.text();
    if (SameText(size, "720 (HD Ready)")) {
        b.command += b.sourceIsPal() ? QStringLiteral(" -b:v  175M") : QStringLiteral(" -b:v  220M");
        // Returning here keeps 720 away from the interlaced flag at the end, as DNxHD has no
        // interlaced 720 format.
        s.Deinterlace = true;
        return;
    }
    if (SameText(size, "1080 (Full HD)")) {
        b.command += b.sourceIsPal() ? QStringLiteral(" -b:v 185M") : QStringLiteral(" -b:v 220M");
    } else {
        // Any size other than 720 or 1080 is replaced by 1080, so that the setting agrees with the
        // bitrate written next.
        s.Resolution.select(QStringLiteral("1080 (Full HD)"));
        b.command += b.sourceIsPal() ? QStringLiteral(" -b:v  185M") : QStringLiteral(" -b:v  220M");
    }
    // Interlaced coding is asked for only when the fields are still there, that is, when the
    // picture is not deinterlaced.
    if (!s.Deinterlace)
        b.command += QStringLiteral(" -flags +ildct");
}

} // namespace

void AppendVideoCodecOptions(Build &b) {
    ConversionSettings &s = b.settings;
    const QString codec = s.Codec_video.text();
    if (SameText(codec, "MPEG-1")) {
        mpeg1(b);
    } else if (SameText(codec, "MPEG-2")) {
        mpeg2(b);
    } else if (SameText(codec, "DVD")) {
        dvd(b);
    } else if (SameText(codec, "DV")) {
        dv(b);
    } else if (SameText(codec, "Flash")) {
        restart(b);
        b.command += QStringLiteral(" -c:v flv");
        if (!inList(s.Codec_audio.text(), "AAC*MP3"))
            s.Codec_audio.select(QStringLiteral("AAC"));
    } else if (SameText(codec, "H.264")) {
        // The same encoder as the "x264" entry, but without the tuning, keyframe and rate options
        // that x264() adds.
        b.command += QStringLiteral(" -c:v libx264");
    } else if (SameText(codec, "x264")) {
        x264(b);
    } else if (SameText(codec, "XviD")) {
        xvid(b);
    } else if (SameText(codec, "DivX")) {
        // Shares its encoder options with xvid(), but starts the command afresh, carries another
        // tag and sets no keyframe gap.
        restart(b);
        b.command += QStringLiteral(" -c:v mpeg4 -vtag DX50 -mbd rd -flags +mv4+aic -trellis 2 -cmp 2 -subcmp 2"
                                    " -flags +qprd+mv0");
    } else if (SameText(codec, "MPEG-4")) {
        b.command += QStringLiteral(" -c:v mpeg4");
    } else if (SameText(codec, "MJPEG")) {
        restart(b);
        // A fixed quantiser of 1 asks for the finest quality, at the price of large files.
        b.command += QStringLiteral(" -c:v mjpeg -qscale 1");
    } else if (SameText(codec, "HuffYUV")) {
        restart(b);
        b.command += QStringLiteral(" -c:v huffyuv");
    } else if (SameText(codec, "DNxHD")) {
        dnxhd(b);
    } else if (SameText(codec, "Windows Media")) {
        restart(b);
        b.command += QStringLiteral(" -vcodec wmv2");
        if (!SameText(s.Codec_audio.text(), "MP3"))
            s.Codec_audio.select(QStringLiteral("MP3"));
    } else if (SameText(codec, "Apple ProRes")) {
        restart(b);
        b.command += QStringLiteral(" -vcodec prores");
    }
}

} // namespace Module1::detail
