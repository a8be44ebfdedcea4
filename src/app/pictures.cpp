/*
 * Loads each picture once into a cache owned by its accessor, and hands out a pointer that stays
 * valid while the program runs. Between reading and caching, a picture may have its white removed,
 * a mask applied, or both. Masks are pictures with accessors of their own, so loading a masked
 * picture also loads its mask.
 */
#include "app/pictures.h"

#include "framework/specialfolders.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QImage>
#include <optional>

namespace Pictures {

// Counts attempts, failed ones included; an answer from the cache adds nothing. A first call to
// logo() adds two, for the picture and its mask.
static int g_filesRead = 0;

namespace {

// White pixels drawn as transparent, as the pictures were made for.
QImage whiteTransparent(const QImage &in) {
    // A format with separate alpha, so each pixel's colour can be tested and rewritten directly.
    // Only exact white matches: 254, 255, 255 stays as it is.
    QImage img = in.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00ffffff) == 0x00ffffff)
                line[x] = qRgba(255, 255, 255, 0);
    }
    return img;
}

// A grey mask: black is opaque, white transparent, and so is whatever the
// mask itself has made transparent. Combines with what transparency the
// picture already has.
QImage applyMask(const QImage &in, const QPixmap *mask) {
    QImage img = in.convertToFormat(QImage::Format_ARGB32);
    if (!mask)
        return img;
    // Stretched to the picture's size without keeping proportions, so both images can be walked
    // with the same coordinates.
    const QImage m = mask->toImage().convertToFormat(QImage::Format_ARGB32).scaled(img.size());
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const auto *ml = reinterpret_cast<const QRgb *>(m.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The most transparent of the three wins. An opaque picture pixel under an opaque mask
            // grey of 100 gets min(255, 255, 155) = 155.
            const int alpha = std::min({qAlpha(line[x]), qAlpha(ml[x]), 255 - qGray(ml[x])});
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return img;
}

// Empty until a load succeeds, which is what makes a failed load run again.
struct Cached {
    std::optional<QPixmap> picture;
};

enum class After { Nothing, Transparent, MaskLogo, TransparentMaskDvd };

// Can call itself through a mask's accessor, but no deeper than that, because neither mask uses a
// mask.
const QPixmap *load(Cached &cache, const char *fileName, After after) {
    if (cache.picture)
        return &*cache.picture;
    const QString folder = Framework::SpecialFolder::Resources();
    if (!QFileInfo(folder).isDir())
        return nullptr;
    QImage img;
    ++g_filesRead;
    if (!img.load(QDir(folder).filePath(QString::fromUtf8(fileName))))
        return nullptr;
    switch (after) {
    case After::Nothing: break;
    case After::Transparent: img = whiteTransparent(img); break;
    case After::MaskLogo: img = applyMask(img, logomask()); break;
    // White goes first, so that applyMask can keep those pixels transparent where the mask is
    // dark.
    case After::TransparentMaskDvd: img = applyMask(whiteTransparent(img), disquedvd64xmask()); break;
    }
    cache.picture = QPixmap::fromImage(img);
    return &*cache.picture;
}

} // namespace

// Each expansion has its own static cache, so the pictures load independently of each other.
#define PICTURE(name, file, after)                                                                \
    const QPixmap *name() {                                                                        \
        static Cached cache;                                                                       \
        return load(cache, file, after);                                                           \
    }

PICTURE(logo, "logo.jpg", After::MaskLogo)
PICTURE(logomask, "logo mask.jpg", After::Transparent)
PICTURE(disquedvd64x, "disque dvd 64x.png", After::TransparentMaskDvd)
PICTURE(disquedvd64xmask, "disque dvd 64x mask.png", After::Nothing)
PICTURE(quicktime, "quicktime.png", After::Transparent)
PICTURE(bullet_toggle_minus, "bullet_toggle_minus.png", After::Nothing)
PICTURE(bullet_toggle_plus, "bullet_toggle_plus.png", After::Nothing)
PICTURE(control_end, "control_end.png", After::Nothing)
PICTURE(control_start, "control_start.png", After::Nothing)
PICTURE(time, "time.png", After::Nothing)

#undef PICTURE

int filesRead() { return g_filesRead; }

} // namespace Pictures
