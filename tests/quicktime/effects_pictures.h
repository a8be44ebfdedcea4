#pragma once
// Pictures for the picture-effect tests: solid fields, reproducible noise,
// and the box of pixels that differ from a background.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QRandomGenerator>

namespace EffectsTest {

inline QImage Solid(int w, int h, const QColor &colour) {
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour.rgb());
    return picture;
}

// Opaque pixels of random colours, the same for the same seed.
inline QImage Noise(int w, int h, quint32 seed = 7) {
    QRandomGenerator random(seed);
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return picture;
}

// A picture whose every pixel tells its position: red = x, green = y.
inline QImage Positions(int w, int h) {
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, 77));
    return picture;
}

// The smallest rectangle holding every pixel other than `background`
// (null when there is none).
inline QRect InkBox(const QImage &picture, QRgb background) {
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The pixels where two pictures of one size differ.
inline int Differences(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

// The distinct colours of a picture.
inline QSet<QRgb> Colours(const QImage &picture) {
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    return colours;
}

} // namespace EffectsTest
