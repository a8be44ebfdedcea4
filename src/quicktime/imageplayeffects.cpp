#include "quicktime/imageplayeffects.h"

#include "core/trace.h"
#include "framework/seams.h"

#include <QApplication>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ImagePlayEffectsLibrary {

namespace {

// Beyond this a picture is refused rather than risk exhausting the memory:
// 2^28 pixels is a 1 GiB picture, and the painter's coordinates stop at 32767.
constexpr int MaxSide = 32767;
constexpr qint64 MaxPixels = qint64(1) << 28;

// Draws `source` stretched into `target` of the painter's device.
void Stretch(QPainter &painter, const QRectF &target, const QImage &source) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, source);
}

// Turns an opaque picture into a half-strength overlay: mask grey 127, so it
// adds 128/255 of itself and keeps 127/255 of what lies beneath.
void MakeHalfStrength(QImage &picture) {
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 128));
}

// Draws into a picture's colours and leaves its mask as it is, as drawing
// into an overlay does.
void DrawKeepingMask(QImage &target, int x, int y, const QImage &source) {
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.drawImage(x, y, source);
}

void DrawOver(QImage &target, int x, int y, const QImage &source) {
    QPainter painter(&target);
    painter.drawImage(x, y, source);
}

// A new half-strength overlay of the picture's size holding the picture.
QImage HalfStrengthCopy(const QImage &picture) {
    QImage overlay = NewPicture(picture.width(), picture.height());
    if (overlay.isNull())
        return overlay;
    DrawOver(overlay, 0, 0, picture);
    MakeHalfStrength(overlay);
    return overlay;
}

// Pixels read through the scan lines in one of the three 32-bit layouts; any
// other layout is converted once.
QImage Readable(const QImage &picture) {
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return picture;
    default:
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

// The colour of a pixel without its mask, as the pixel surface reads it.
inline QRgb ColourOf(QRgb pixel, bool premultiplied) {
    if (premultiplied && qAlpha(pixel) != 255)
        return qUnpremultiply(pixel);
    return pixel;
}

// Offset and step of ScalePicture's taps along one direction.
void Taps(double scale, double &offset, double &step) {
    if (scale > 0.5) {
        offset = 0.45;
        step = 0.5;
    } else if (scale < 0.5) {
        offset = 0.75;
        step = 2;
    } else {
        offset = 0;
        step = 1;
    }
}

} // namespace

int Whole(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value); // truncates toward zero
}

QImage NewPicture(int width, int height) {
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide || qint64(width) * height > MaxPixels)
        return QImage();
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(0xffffffffu);
    return picture;
}

// ---------------------------------------------------------------- Blur

QImage Blur(const QImage &picture, double amount, int kind, int straight, bool overlay, bool grow) {
    if (amount == 0)
        return picture;
    if (picture.isNull())
        return QImage();
    const int W = picture.width();
    const int H = picture.height();

    const int m = grow ? Whole(amount * 3.3) : 0;
    QImage q = NewPicture(Whole(double(W) + 2.0 * m), Whole(double(H) + 2.0 * m));
    if (q.isNull())
        return q;
    DrawOver(q, m, m, picture);
    const int qw = q.width();
    const int qh = q.height();

    if ((kind == 1 || kind == 2) && amount > 1) {
        const double N = std::round(amount * 0.4);
        const int r = Whole(amount - N);
        if (kind == 2 && amount > 5) {
            q = Resize(q, 25.0);
            q = Blur(q, r * 0.5, 0, straight, false);
            q = Resize(q, 200.0);
            q = Blur(q, std::max(amount * 0.4, 1.0), 0, straight, false);
            q = Resize(q, qw, qh, 0);
        } else {
            q = Resize(q, 50.0);
            q = Blur(q, r, 0, straight, false);
            q = Resize(q, qw, qh, 0);
            if (kind == 1)
                q = Blur(q, 1, 0, straight, false);
        }
        if (overlay) {
            const QImage half = HalfStrengthCopy(picture);
            if (!half.isNull())
                DrawOver(q, m, m, half);
        }
        return q;
    }

    QImage e = NewPicture(qw, qh);
    if (e.isNull())
        return e;
    MakeHalfStrength(e);
    // A shift as wide as the picture leaves nothing covered: such passes
    // change nothing, and a huge amount would otherwise run for ever.
    const int passes = Whole(std::min(std::fabs(amount), double(std::max(qw, qh) - 1)));
    for (int n = passes; n >= 1; --n) {
        const int shifts[2][4][2] = {{{-n, -n}, {-n, n}, {n, n}, {n, -n}}, {{-n, 0}, {n, 0}, {0, -n}, {0, n}}};
        for (const auto &shift : shifts[straight != 0 ? 1 : 0]) {
            if (std::abs(shift[0]) >= qw || std::abs(shift[1]) >= qh)
                continue;
            DrawKeepingMask(e, 0, 0, q);
            DrawOver(q, shift[0], shift[1], e);
        }
    }
    if (overlay) {
        if (!grow) {
            DrawKeepingMask(e, 0, 0, picture);
            DrawOver(q, 0, 0, e);
        } else {
            const QImage half = HalfStrengthCopy(picture);
            if (!half.isNull())
                DrawOver(q, m, m, half);
        }
    }
    return q;
}

// ---------------------------------------------------------------- Resize

QImage Resize(QImage &picture, double percent, int method, bool keepSize) {
    if (picture.isNull() || percent == 100)
        return picture;
    const int W = picture.width();
    const int H = picture.height();
    const double f = percent / 100;
    const double w = W * f;
    const double h = H * f;
    if (w == 0 || h == 0)
        return picture;
    if (keepSize && percent < 100)
        keepSize = false;

    if (method == 2) {
        const QImage s = ScalePicture(picture, Whole(w), Whole(h));
        if (s.isNull())
            return s;
        if (keepSize) {
            DrawOver(picture, (W - s.width()) / 2, (H - s.height()) / 2, s);
            return picture;
        }
        return s;
    }
    if (method == 1)
        method = f < 0.11 ? 4 : f < 0.5 ? 3 : 0;

    if (keepSize) {
        QImage n = NewPicture(W, H);
        if (n.isNull())
            return picture;
        QPainter painter(&n);
        Stretch(painter, QRectF(Whole(W - w) / 2, Whole(H - h) / 2, Whole(w), Whole(h)), picture);
        return n;
    }

    QImage n = NewPicture(Whole(w), Whole(h));
    if (n.isNull())
        return picture;
    const int nw = n.width();
    const int nh = n.height();
    if (method == 3) {
        QPainter painter(&n);
        const QImage source = Readable(picture);
        for (int i = 0; i <= h && i < nh; ++i) {
            const int k = Whole((double(H) / nh) * i);
            if (k >= H)
                continue;
            // One source row, seen in place.
            const QImage row(source.constScanLine(k), W, 1, source.bytesPerLine(), source.format());
            Stretch(painter, QRectF(0, i, nw, 1), row);
        }
    } else if (method == 4) {
        const QImage source = Readable(picture);
        const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
        std::vector<int> columns(nw);
        for (int j = 0; j < nw; ++j)
            columns[j] = std::min(Whole((double(W) / nw) * j), W - 1);
        for (int y = 0; y < nh; ++y) {
            const int R = std::min(Whole((double(H) / nh) * y), H - 1);
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(R));
            auto *out = reinterpret_cast<QRgb *>(n.scanLine(y));
            for (int j = 0; j < nw; ++j)
                out[j] = 0xff000000u | ColourOf(in[columns[j]], premultiplied);
        }
    } else {
        QPainter painter(&n);
        Stretch(painter, QRectF(0, 0, nw, nh), picture);
    }
    return n;
}

QImage Resize(const QImage &picture, int width, int height, int mode) {
    if (picture.isNull())
        return QImage();
    const int W = picture.width();
    const int H = picture.height();
    int tw = 0;
    int th = 0;
    switch (mode) {
    case 0:
        tw = width;
        th = height;
        break;
    case 1:
        tw = Whole(W * (width / 100.0));
        th = Whole(H * (height / 100.0));
        break;
    case 2:
        // A box with no room gives no size: the picture comes back as it is.
        if (width < 1 || height < 1)
            break;
        tw = W;
        th = H;
        while (width < tw || height < th) {
            const double f = width < tw ? double(width) / tw : double(height) / th;
            tw = Whole(tw * f);
            th = Whole(th * f);
        }
        break;
    case 4: {
        const QString text = QStringLiteral("kResizeModeRestrictToPercent not implemented.");
        // A message box belongs to the event loop's thread; elsewhere it is traced.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) &&
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            QApplication::beep();
            Framework::MsgBox(text);
        } else {
            Module1::trace(text);
        }
        return QImage();
    }
    default:
        break;
    }
    if (tw == 0 && th == 0)
        return picture;
    QImage n = NewPicture(tw, th);
    if (n.isNull())
        return picture;
    QPainter painter(&n);
    Stretch(painter, QRectF(0, 0, tw, th), picture);
    return n;
}

// ---------------------------------------------------------------- ScalePicture

QImage ScalePicture(const QImage &picture, int width, int height) {
    if (picture.isNull())
        return QImage();
    QImage n = NewPicture(width, height);
    if (n.isNull())
        return n;
    const QImage source = Readable(picture);
    const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
    const int W = source.width();
    const int H = source.height();
    double hOffset, hStep, vOffset, vStep;
    Taps(double(width) / W, hOffset, hStep);
    Taps(double(height) / H, vOffset, vStep);

    // The two taps of each column, once per call. A tap beyond the last
    // column or row (enlargements of 20 times and more) reads the last one.
    std::vector<int> left(width), right(width);
    for (int j = 0; j < width; ++j) {
        const double x0 = (double(W) / width) * j - hOffset;
        left[j] = std::min(Whole(x0), W - 1);
        right[j] = std::min(Whole(x0 + hStep), W - 1);
    }
    // The two horizontal taps of a source row, summed per column: red and
    // blue side by side in their own 16-bit fields, green apart. Consecutive
    // destination rows share source rows, so the last two rows are kept.
    struct RowSums {
        int row = -1;
        std::vector<quint32> rb, g;
    };
    RowSums kept[2];
    for (RowSums &k : kept) {
        k.rb.resize(width);
        k.g.resize(width);
    }
    const auto sumsOf = [&](int row, int otherRow) -> const RowSums & {
        for (const RowSums &k : kept)
            if (k.row == row)
                return k;
        RowSums &k = kept[0].row != otherRow ? kept[0] : kept[1];
        k.row = row;
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(row));
        for (int j = 0; j < width; ++j) {
            const QRgb a = ColourOf(line[left[j]], premultiplied);
            const QRgb b = ColourOf(line[right[j]], premultiplied);
            k.rb[j] = (a & 0xff00ffu) + (b & 0xff00ffu);
            k.g[j] = (a & 0xff00u) + (b & 0xff00u);
        }
        return k;
    };
    for (int i = 0; i < height; ++i) {
        const double Y = (double(H) / height) * i - vOffset;
        const int r0 = std::min(Whole(Y), H - 1);
        const int r1 = std::min(Whole(Y + vStep), H - 1);
        const RowSums &top = sumsOf(r0, r1);
        const RowSums &bottom = sumsOf(r1, r0);
        auto *out = reinterpret_cast<QRgb *>(n.scanLine(i));
        // The four taps' sum divided by 4, the remainder dropped.
        for (int j = 0; j < width; ++j) {
            const quint32 rb = top.rb[j] + bottom.rb[j];
            const quint32 g = top.g[j] + bottom.g[j];
            out[j] = 0xff000000u | ((rb >> 2) & 0xff00ffu) | ((g >> 2) & 0xff00u);
        }
    }
    return n;
}

// ---------------------------------------------------------------- CropAlign

QImage CropAlign(const QImage &picture, int width, int height, double xShift, double yShift, int allowGrow,
                 const QColor &background) {
    if (picture.isNull())
        return QImage();
    const int W = picture.width();
    const int H = picture.height();
    if (width < 1)
        width = W;
    if (height < 1)
        height = H;
    if (allowGrow == 0) {
        if (width >= W && height >= H)
            return picture;
        width = std::min(width, W);
        height = std::min(height, H);
    }
    QImage n = NewPicture(width, height);
    if (n.isNull())
        return n;
    const double dx = xShift != 0 ? xShift * W : 0;
    const double dy = yShift != 0 ? yShift * H : 0;
    if (W < width || H < height)
        n.fill(background.rgb());
    DrawOver(n, Whole((width / 2 - W / 2) + dx), Whole((height / 2 - H / 2) + dy), picture);
    return n;
}

// ---------------------------------------------------------------- Utility_CopyPicture

QImage Utility_CopyPicture(const QImage &picture) {
    if (picture.isNull())
        return QImage();
    QImage n = NewPicture(picture.width(), picture.height());
    if (n.isNull())
        return n;
    DrawOver(n, 0, 0, picture);
    return n;
}

} // namespace ImagePlayEffectsLibrary
