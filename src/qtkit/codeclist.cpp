/*
 * Holds the table of video codecs and turns a row, a quality or a frame rate into values for
 * libavcodec. codecsList offers the rows whose encoder the linked FFmpeg has, while codecOfType
 * searches the whole table, so a codec it finds may have no encoder there. Size and pixel shape
 * come from the Codec itself; quality goes through quantiserFor or crfFor, depending on the
 * encoder.
 */
#include "qtkit/codeclist.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>

namespace QtKit {

namespace {

struct Row {
    const char *type;
    const char *name;
    const char *encoder;
    AVPixelFormat format;
    int profile;
    // A default QSize is invalid, which legalSize and pixelAspect read as a free size.
    QSize fixedSize;
    AVRational fixedRate;
    int widthStep, heightStep;
};

const QSize kPal(720, 576), kNtsc(720, 480);
const AVRational kPalRate{25, 1}, kNtscRate{30000, 1001}, kAny{0, 1};

// The order of the popups, fixed: saved settings keep a row index.
const Row kRows[] = {
    {"mjpa", "Motion JPEG A", "mjpeg", AV_PIX_FMT_YUVJ420P, -1, {}, kAny, 2, 2},
    {"rle ", "Animation", "qtrle", AV_PIX_FMT_RGB24, -1, {}, kAny, 1, 1},
    {"apcn", "Apple ProRes 422", "prores_ks", AV_PIX_FMT_YUV422P10LE, 2, {}, kAny, 2, 2},
    {"apch", "Apple ProRes 422 (HQ)", "prores_ks", AV_PIX_FMT_YUV422P10LE, 3, {}, kAny, 2, 2},
    {"apcs", "Apple ProRes 422 (LT)", "prores_ks", AV_PIX_FMT_YUV422P10LE, 1, {}, kAny, 2, 2},
    // The DV flavour follows from the size and the sampling alone.
    {"dvcp", "DV PAL", "dvvideo", AV_PIX_FMT_YUV420P, -1, kPal, kPalRate, 1, 1},
    {"dvc ", "DV/DVCPRO NTSC", "dvvideo", AV_PIX_FMT_YUV411P, -1, kNtsc, kNtscRate, 1, 1},
    {"dvpp", "DVCPRO PAL", "dvvideo", AV_PIX_FMT_YUV411P, -1, kPal, kPalRate, 1, 1},
    {"dv5n", "DVCPRO50 NTSC", "dvvideo", AV_PIX_FMT_YUV422P, -1, kNtsc, kNtscRate, 1, 1},
    {"dv5p", "DVCPRO50 PAL", "dvvideo", AV_PIX_FMT_YUV422P, -1, kPal, kPalRate, 1, 1},
    {"cvid", "Cinepak", "cinepak", AV_PIX_FMT_RGB24, -1, {}, kAny, 4, 4},
    {"mp4v", "MPEG-4 Video", "mpeg4", AV_PIX_FMT_YUV420P, -1, {}, kAny, 2, 2},
    {"avc1", "H.264", "libx264", AV_PIX_FMT_YUV420P, -1, {}, kAny, 2, 2},
};

Codec codecOf(const Row &r) {
    Codec c;
    c.type = QString::fromLatin1(r.type);
    c.name = QString::fromUtf8(r.name);
    c.encoder = r.encoder;
    c.pixelFormat = r.format;
    c.profile = r.profile;
    c.fixedSize = r.fixedSize;
    c.fixedRate = r.fixedRate;
    c.widthStep = r.widthStep;
    c.heightStep = r.heightStep;
    return c;
}

} // namespace

QSize Codec::legalSize(QSize wanted) const {
    if (fixedSize.isValid())
        return fixedSize;
    // Rounds down to a multiple of the step: width 721 with step 2 gives 720, and width 0 gives
    // one step.
    const int w = std::max(widthStep, wanted.width() / widthStep * widthStep);
    const int h = std::max(heightStep, wanted.height() / heightStep * heightStep);
    return QSize(w, h);
}

AVRational Codec::pixelAspect() const {
    if (!fixedSize.isValid())
        return AVRational{1, 1};
    // The fixed sizes are shown as 4:3: 720x576 gives 2304/2160, reduced to 16/15, and 720x480
    // gives 8/9.
    AVRational sar{4 * fixedSize.height(), 3 * fixedSize.width()};
    av_reduce(&sar.num, &sar.den, sar.num, sar.den, 1000);
    return sar;
}

QList<Codec> codecsList() {
    QList<Codec> list;
    for (const Row &r : kRows)
        if (avcodec_find_encoder_by_name(r.encoder))
            list.append(codecOf(r));
    return list;
}

Codec codecOfType(const QString &type) {
    // Case is ignored but spaces count: "RLE " finds a row, "rle" does not. An unknown type gives
    // a default Codec.
    for (const Row &r : kRows)
        if (type.compare(QLatin1String(r.type), Qt::CaseInsensitive) == 0)
            return codecOf(r);
    return Codec();
}

static int clampQuality(int quality) {
    return std::clamp(quality, 1, 100);
}

int quantiserFor(const Codec &codec, int quality) {
    if (!codec.encoder)
        return 0;
    const QLatin1String e(codec.encoder);
    if (e != QLatin1String("mjpeg") && e != QLatin1String("mpeg4") && e != QLatin1String("prores_ks"))
        return 0;
    // Quality 100 gives 1 and quality 1 gives 31, so a lower result means a better picture.
    return 1 + int(std::lround((100 - clampQuality(quality)) * 30.0 / 99.0));
}

int crfFor(const Codec &codec, int quality) {
    if (!codec.encoder || QLatin1String(codec.encoder) != QLatin1String("libx264"))
        return -1;
    // Quality 100 gives 18 and quality 1 gives 51; the -1 above marks a codec without a CRF.
    return 51 - int(std::lround(0.33 * clampQuality(quality)));
}

AVRational rationalRate(double fps) {
    // The negated test also catches NaN, and the upper bound keeps the multiplications by 1000
    // within an int.
    if (!(fps > 0) || !std::isfinite(fps) || fps > 100000)
        return AVRational{0, 1};
    const double whole = std::round(fps);
    if (std::fabs(fps - whole) < 0.0005)
        return AVRational{int(whole), 1};
    // The NTSC family: 23.976, 29.97, 59.94 and their like.
    const double ntsc = std::round(fps * 1.001);
    // 29.97 has 30 as its nearest NTSC base and becomes 30000/1001.
    if (std::fabs(fps - ntsc * 1000.0 / 1001.0) < 0.0015)
        return AVRational{int(ntsc) * 1000, 1001};
    // 12.5 gets this far as 12500/1000 and is reduced to 25/2.
    AVRational r{int(std::lround(fps * 1000)), 1000};
    av_reduce(&r.num, &r.den, r.num, r.den, INT_MAX);
    return r;
}

} // namespace QtKit
