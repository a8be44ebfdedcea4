/*
 * Builds the picture and sound part of an ffmpeg command line by appending options to b.command in
 * a fixed order. The size step sits ahead of the frame rate and aspect steps because it may
 * rewrite the settings those two read. A setting that is empty or not recognised adds nothing,
 * which leaves the choice to ffmpeg. The source's standard and frame rate are worked out on first
 * request and then kept in the Build.
 */
#include "engine/ffmpeg_segments.h"

#include "framework/text.h"

namespace Module1::detail {

namespace {

bool isNumber(const QString &text) {
    return !text.isEmpty() && Framework::Text::IsNumeric(text);
}

// "CIF" and the two D1 sizes: the frame-rate popup decides, else the source.
QString byStandard(Build &b, const char *pal, const char *ntsc) {
    switch (b.settings.Framerate.index) {
    case 2: return QLatin1String(ntsc);
    case 1: return QLatin1String(pal);
    default: return QLatin1String(b.sourceIsPal() ? pal : ntsc);
    }
}

// Not a plain lookup: the two D1 sizes also change b.settings, so the caller must run this before
// it reads the aspect and frame rate indexes. An unknown size gives an empty text.
QString pictureSize(Build &b) {
    ConversionSettings &s = b.settings;
    const QString size = s.Resolution.text();
    if (SameText(size, "QVGA"))
        return QStringLiteral(" -s 320x240");
    if (SameText(size, "VGA"))
        return QStringLiteral(" -s 640x480");
    if (SameText(size, "QCIF"))
        return QStringLiteral(" -s 176x144");
    if (SameText(size, "CIF"))
        return byStandard(b, " -s 352x288", " -s 352x240");
    if (SameText(size, "DV/D1 4/3")) {
        s.Aspect_ratio.index = 1;
        return byStandard(b, " -s 720x576", " -s 720x480");
    }
    if (SameText(size, "DV/D1 16/9 Large")) {
        s.Aspect_ratio.index = 2;
        // Taken before the index below is rewritten, since byStandard reads Framerate.index to
        // choose between the two sizes.
        const QString option = byStandard(b, " -s 720x576", " -s 720x480");
        if (b.palProbed())
            s.Framerate.index = b.sourceIsPal() ? 1 : 2;
        return option;
    }
    if (SameText(size, "720 (HD Ready)"))
        return QStringLiteral(" -s 1280x720");
    if (SameText(size, "HDV"))
        return QStringLiteral(" -s 1440x1080");
    if (SameText(size, "1080 (Full HD)"))
        return QStringLiteral(" -s 1920x1080");
    if (SameText(size, "Source personnalisée")) {
        const QString chain = Make_VF(b.info);
        return chain.isEmpty() ? QString() : QLatin1Char(' ') + chain;
    }
    return QString();
}

// "OGG" and "Vorbis" are not synonyms here: the first takes the libvorbis library, the second
// ffmpeg's built-in encoder.
QString audioCodec(const QString &codec) {
    if (SameText(codec, "AAC"))
        return QStringLiteral(" -strict experimental -c:a aac");
    if (SameText(codec, "MP3"))
        return QStringLiteral(" -c:a libmp3lame");
    if (SameText(codec, "MP2"))
        return QStringLiteral(" -c:a mp2");
    if (SameText(codec, "AC3"))
        return QStringLiteral(" -c:a ac3");
    if (SameText(codec, "PCM"))
        return QStringLiteral(" -c:a pcm_u16le");
    if (SameText(codec, "OGG"))
        return QStringLiteral(" -c:a libvorbis");
    if (SameText(codec, "Vorbis"))
        return QStringLiteral(" -c:a vorbis");
    if (SameText(codec, "COPY"))
        return QStringLiteral(" -c:a copy");
    return QString();
}

} // namespace

// Once m_pal is filled, later calls return it without asking again, even if info.FrameRate has
// changed meanwhile.
bool Build::sourceIsPal() {
    if (!m_pal)
        m_pal = IsPalSource(sourcePath, info.FrameRate, query);
    return *m_pal;
}

double Build::frameRate() {
    if (!m_rate)
        m_rate = SourceFrameRate(sourcePath, info.FrameRate);
    return *m_rate;
}

void AppendPictureAudioOptions(Build &b) {
    ConversionSettings &s = b.settings;
    QString &c = b.command;

    if (s.Deinterlace)
        c += QStringLiteral(" -deinterlace");

    const QString scaler = s.ResizeMethod.text();
    if (!scaler.isEmpty() && scaler.toUpper() != QLatin1String("AUTOMATIQUE"))
        c += QStringLiteral(" -sws_flags ") + scaler;

    const QString bitrate = s.Bitrate_video.text();
    if (isNumber(bitrate)) {
        const QString codec = s.Codec_video.text();
        // For these codecs the row's own bitrate wins over the setting unless it is -1. With a
        // setting of "2000" and x264, a row at 1500 gives "-b:v 1500k" and a row at -1 gives "-b:v
        // 2000k".
        const bool rowBitrate = b.info.VideoBitrate != -1 &&
                                (SameText(codec, "x264") || SameText(codec, "MPEG-4") || SameText(codec, "XviD") ||
                                 SameText(codec, "DivX") || SameText(codec, "H.264"));
        c += QStringLiteral(" -b:v ") + (rowBitrate ? QString::number(b.info.VideoBitrate) : bitrate) +
             QLatin1Char('k');
    }

    // Keep this above the two tests that follow: "DV/D1 16/9 Large" sets the aspect index to 2
    // here, which then yields "-aspect 16:9".
    c += pictureSize(b);

    if (s.Framerate.index == 1)
        c += QStringLiteral(" -r 25");
    else if (s.Framerate.index == 2)
        c += QStringLiteral(" -r 30000/1001");

    if (s.Aspect_ratio.index == 1)
        c += QStringLiteral(" -aspect 4:3");
    else if (s.Aspect_ratio.index == 2)
        c += QStringLiteral(" -aspect 16:9");

    if (b.info.AudioStream == -1)
        c += QStringLiteral(" -an");
    else
        c += audioCodec(s.Codec_audio.text());

    if (isNumber(s.Bitrate_audio.text()))
        c += QStringLiteral(" -b:a ") + s.Bitrate_audio.text() + QLatin1Char('k');
    if (isNumber(s.Sample_rate.text()))
        c += QStringLiteral(" -ar ") + s.Sample_rate.text();

    if (b.info.SubtitleLastIndex > 0)
        c += QStringLiteral(" -sn");
}

} // namespace Module1::detail
