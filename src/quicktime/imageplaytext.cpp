// A block of text drawn onto a picture: measured lines, a position in percent
// of the free room, a hard or blurred shadow or a solid background.

#include "quicktime/imageplayeffects.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace ImagePlayEffectsLibrary {

namespace {

// The font's size is in pixels: a picture counts pixels, whatever its dots
// per inch. A size below one pixel draws no letters (the caller checks).
QFont TextFont(const QString &family, int pixelSize, bool bold, bool italic, bool underline) {
    QFont font(family);
    if (pixelSize >= 1)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void DrawLines(QImage &target, const QFont &font, const QColor &colour, int x, int y, const QStringList &lines,
               const QList<int> &widths, int align) {
    QPainter painter(&target);
    painter.setFont(font);
    painter.setPen(colour);
    DrawTextArray(painter, x, y, lines, widths, align);
}

// The blurred letters as a mask: a picture of the shadow colour, opaque
// where the blurred letters are dark and transparent where they are white.
void ShadowFromBlur(QImage &shadow, const QImage &blurred, const QColor &colour) {
    const QRgb solid = colour.rgb();
    for (int y = 0; y < shadow.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(blurred.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < shadow.width(); ++x) {
            const int grey = qGray(qUnpremultiply(in[x]));
            out[x] = qPremultiply(qRgba(qRed(solid), qGreen(solid), qBlue(solid), 255 - grey));
        }
    }
}

} // namespace

void DrawTextArray(QPainter &graphics, int x, int y, const QStringList &lines, const QList<int> &widths,
                   int align) {
    if (align < 0 || align > 2)
        return;
    const int Lh = QFontMetrics(graphics.font(), graphics.device()).lineSpacing();
    const int count = std::min(lines.size(), widths.size());
    int M = 0;
    for (int i = 0; i < count; ++i)
        M = std::max(M, widths[i]);
    const int graphicsWidth = graphics.device()->width();
    for (int i = 0; i < count; ++i) {
        int left = x;
        if (align == 1)
            left = x + M / 2 - widths[i] / 2;
        else if (align == 2)
            left = graphicsWidth - widths[i] - x;
        graphics.drawText(QPoint(left, y + i * Lh), lines[i]);
    }
}

QImage Text(QImage &picture, const QString &text, const QColor &textColor, const QColor &shadowColor, double x,
            double y, double size, int shadow, const QString &font, bool bold, bool italic, bool underline,
            bool fill, int align) {
    if (text.isEmpty())
        return picture;
    const int s = shadow;
    const int S = picture.isNull() ? Whole(size) : Whole(picture.width() * (size / 100));
    const bool letters = S >= 1;

    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    normalised.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList lines = normalised.split(QLatin1Char('\r'));

    // Measured on a 1 x 1 scratch picture: no full-size picture for that.
    const QFont textFont = TextFont(font, S, bold, italic, underline);
    const QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF exact(textFont, &scratch);
    const QFontMetrics whole(textFont, &scratch);
    QList<int> widths(lines.size(), 0);
    int w = 0;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        widths[i] = letters ? Whole(exact.horizontalAdvance(lines[i])) : 0;
        w = std::max(w, widths[i]);
    }
    // The block runs from the first line's ascent to the last line's descent;
    // a trailing line break counts as one more (empty) line.
    const int A = letters ? whole.ascent() : 0;
    const int Hb = letters ? int(lines.size() - 1) * whole.lineSpacing() + whole.ascent() + whole.descent() : 0;

    QImage made;
    if (picture.isNull()) {
        made = NewPicture(Whole(w + double(s) * s), Whole(Hb + double(s) * s));
        if (made.isNull())
            return made;
    }
    QImage &target = picture.isNull() ? made : picture;
    const int pw = target.width();
    const int ph = target.height();
    const int y0 = Whole((y / 100) * (ph + Hb) - (Hb - A));
    const int x0 = Whole((x / 100) * (pw - w));

    if (fill) {
        if (s < 1) {
            target.fill(QColor(textColor.rgb()));
            return target;
        }
        target.fill(QColor(shadowColor.rgb()));
        if (letters)
            DrawLines(target, textFont, textColor, x0, y0, lines, widths, align);
        return target;
    }
    if (letters && s == 1)
        DrawLines(target, textFont, shadowColor, x0, y0 + 2, lines, widths, align);
    if (letters && s >= 2) {
        const int k = s - 1;
        const int m = Whole(k * 3.3);
        QImage g = NewPicture(Whole(w + 2.0 * m), Whole(Hb + 2.0 * m));
        // A shadow too large to be made is left out; the letters still come.
        if (!g.isNull()) {
            DrawLines(g, textFont, Qt::black, m, A + m, lines, widths, align);
            const QImage b = Blur(g, k, std::min(k / 2, 1));
            if (b.size() == g.size()) {
                ShadowFromBlur(g, b, shadowColor);
                const int L = align == 2 ? pw - x0 - w : x0;
                QPainter painter(&target);
                painter.drawImage(L - m, y0 - A - m + 2, g);
            }
        }
    }
    if (letters)
        DrawLines(target, textFont, textColor, x0, y0, lines, widths, align);
    return target;
}

} // namespace ImagePlayEffectsLibrary
