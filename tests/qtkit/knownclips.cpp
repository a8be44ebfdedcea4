/*
 * Paints each frame's number into its colour when a clip is made and works the number back out of
 * a decoded picture. A KnownClip describes the clip, makeKnownClip turns it into a ClipSpec with
 * the painting filter added, and frameNumberOf reverses the filter's arithmetic. Numbers start
 * again from 0 after 512 frames, so longer clips would be ambiguous.
 */
#include "knownclips.h"

#include <QColor>

#include <cmath>

namespace QtKitTest {

// Eight levels per channel, 32 apart: n = r + 8 g + 64 b (512 frames).
static const char *kColourOfFrame =
    "geq=r='16+32*mod(N,8)':g='16+32*mod(floor(N/8),8)':b='16+32*mod(floor(N/64),8)'";

void PrintTo(const KnownClip &clip, std::ostream *out) {
    *out << clip.name.toStdString();
}

// A field takes effect only if it is copied here, so one added to KnownClip needs its line too.
QString makeKnownClip(const KnownClip &clip) {
    TestSupport::ClipSpec spec;
    spec.name = QStringLiteral("known-") + clip.name;
    spec.container = clip.container;
    spec.videoCodec = clip.videoCodec;
    spec.rate = clip.rate;
    spec.duration = clip.duration;
    spec.audioStreams = clip.audioStreams;
    spec.width = clip.width;
    spec.height = clip.height;
    spec.extraVideoFilter = QString::fromLatin1(kColourOfFrame);
    spec.extraOutputOptions = clip.extraOutputOptions;
    return TestSupport::makeClip(spec);
}

// A mean colour of (116, 44, 50) gives 3.125, 0.875 and 1.0625, which round to levels 3, 1 and 1:
// frame 3 + 8 + 64 = 75.
int frameNumberOf(const QImage &image) {
    if (image.isNull())
        return -1;
    // The mean of the middle of the picture, away from the edges' ringing.
    const QRect r(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            sum[0] += c.red();
            sum[1] += c.green();
            sum[2] += c.blue();
            ++n;
        }
    int level[3];
    for (int i = 0; i < 3; ++i) {
        const double v = (sum[i] / n - 16.0) / 32.0;
        level[i] = int(std::lround(v));
        // A channel may stray about 12 steps from its level: 60 still reads as level 1 (48), but
        // 62 is 1.4375 and is refused. Black gives -0.5, which rounds to -1 and is refused too.
        if (level[i] < 0 || level[i] > 7 || std::abs(v - level[i]) > 0.4)
            return -1;
    }
    return level[0] + 8 * level[1] + 64 * level[2];
}

// Four seconds at the default rate of 25 make 100 frames, fewer than the key frame interval of
// 250.
KnownClip h264LongGop() {
    KnownClip c;
    c.name = QStringLiteral("h264-longgop");
    c.container = QStringLiteral("mp4");
    c.duration = 4.0;
    c.audioStreams = 1;
    c.extraOutputOptions = {QStringLiteral("-bf"), QStringLiteral("3"), QStringLiteral("-g"), QStringLiteral("250")};
    return c;
}

// The truncation test in movie_test.cpp halves this file and expects its last frame between 11 and
// 59, so length and bit rate matter there.
KnownClip mpeg2OpenGop() {
    KnownClip c;
    c.name = QStringLiteral("mpeg2-opengop");
    c.container = QStringLiteral("mpg");
    c.duration = 3.0;
    c.audioStreams = 1;
    c.extraOutputOptions = {QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("15"),
                            QStringLiteral("-b:v"), QStringLiteral("2M")};
    return c;
}

KnownClip h264TransportStream() {
    KnownClip c;
    c.name = QStringLiteral("h264-ts-longgop");
    c.container = QStringLiteral("ts");
    c.duration = 3.0;
    c.audioStreams = 1;
    c.extraOutputOptions = {QStringLiteral("-bf"), QStringLiteral("3"), QStringLiteral("-g"), QStringLiteral("250")};
    return c;
}

// A frame lasts about 33.37 ms, so whole milliseconds cannot hold each start exactly; at 90000
// units per second it is 3003 units.
KnownClip mkvNtsc() {
    KnownClip c;
    c.name = QStringLiteral("mkv-ntsc");
    c.container = QStringLiteral("mkv");
    c.rate = QStringLiteral("30000/1001");
    c.duration = 2.0;
    c.extraOutputOptions = {QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("30")};
    return c;
}

} // namespace QtKitTest
