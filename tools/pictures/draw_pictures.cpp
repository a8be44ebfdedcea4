// Draws Vantrelo's own pictures: the about-box logo with its mask, the DVD
// disc with its mask and the film reel of the QuickTime buttons.
// Usage: draw_pictures <folder>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// A clapperboard over a strip of film, on white.
QImage drawLogo(bool mask) {
    // Picture and mask go through the same shapes on the same canvas, so the black silhouette
    // lines up with the coloured drawing. A shape that changes the outline belongs outside the
    // mask branches, and details inside the outline belong within them.
    QImage img(136, 156, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = mask ? Qt::black : QColor(0x22, 0x26, 0x2e);

    // Film strip, tilted behind the board.
    p.save();
    // The origin moves to the strip's middle first, so the strip turns about (68, 112). Qt turns
    // clockwise for positive angles, so -12 lifts the right end. At 140 wide the strip still
    // reaches both edges of the 136 wide canvas.
    p.translate(68, 112);
    p.rotate(-12);
    QRectF strip(-70, -20, 140, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(mask ? QColor(Qt::black) : QColor(0x3a, 0x3f, 0x4a));
    p.drawRoundedRect(strip, 3, 3);
    if (!mask) {
        p.setBrush(Qt::white);
        // x runs from -66 to 54, giving eleven holes per row. The rows keep 3 units from the
        // strip's edges at -20 and 20 and leave -9 to 9 free for the frames.
        for (int x = -66; x < 66; x += 12) {
            p.drawRoundedRect(QRectF(x, -17, 6, 6), 1, 1);
            p.drawRoundedRect(QRectF(x, 11, 6, 6), 1, 1);
        }
        const QColor frames[] = {QColor(0xf4, 0xa2, 0x3c), QColor(0x4c, 0x9a, 0xd8), QColor(0x6c, 0xc0, 0x6a),
                                 QColor(0xe0, 0x5a, 0x4e)};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(frames[i]);
            p.drawRect(QRectF(-64 + i * 33, -9, 28, 18));
        }
    }
    p.restore();

    // Board.
    QRectF board(18, 46, 100, 62);
    // restore() brought back the default pen along with the untilted axes, so the outline has to
    // be switched off again.
    p.setPen(Qt::NoPen);
    if (mask) {
        p.setBrush(Qt::black);
    } else {
        QLinearGradient g(board.topLeft(), board.bottomLeft());
        g.setColorAt(0, QColor(0x3b, 0x42, 0x50));
        g.setColorAt(1, QColor(0x1d, 0x21, 0x29));
        p.setBrush(g);
    }
    p.drawRoundedRect(board, 4, 4);
    if (!mask) {
        p.setPen(QPen(QColor(0xe8, 0xec, 0xf2), 1.5));
        p.drawLine(QPointF(26, 68), QPointF(110, 68));
        p.drawLine(QPointF(26, 86), QPointF(110, 86));
        p.drawLine(QPointF(68, 68), QPointF(68, 102));
        QFont f(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
        p.setFont(f);
        p.drawText(QRectF(26, 50, 84, 16), Qt::AlignCenter, QStringLiteral("VANTRELO"));
    }

    // Hinged clapper, open at an angle, with its stripes.
    p.save();
    // The stick's lower left corner lies on the origin, which makes (20, 44) the hinge. Turned by
    // -18 degrees, its far lower end rises by 100 * sin 18, about 31, to y = 13, and its upper
    // corner just touches the top of the canvas.
    p.translate(20, 44);
    p.rotate(-18);
    QRectF stick(0, -14, 100, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(stick);
    if (!mask) {
        p.setBrush(Qt::white);
        for (int i = 0; i < 5; ++i) {
            QPainterPath stripe;
            const double x = 6 + i * 20;
            stripe.moveTo(x, -14);
            stripe.lineTo(x + 10, -14);
            stripe.lineTo(x + 3, 0);
            stripe.lineTo(x - 7, 0);
            stripe.closeSubpath();
            // The first stripe has x = 6, so its lower left corner falls at 6 - 7 = -1, beyond the
            // stick. Intersecting with the stick's rectangle cuts that corner off.
            p.drawPath(stripe.intersected([&] { QPainterPath r; r.addRect(stick); return r; }()));
        }
    }
    p.restore();
    p.setBrush(ink);
    p.drawRect(QRectF(18, 40, 100, 8));
    if (!mask) {
        p.setBrush(Qt::white);
        // These stripes need no clipping: the first begins at 18, the bar's left edge, and the
        // last ends at 34 + 80 = 114, short of 118.
        for (int i = 0; i < 5; ++i)
            p.drawPolygon(QPolygonF({QPointF(24 + i * 20, 40), QPointF(34 + i * 20, 40), QPointF(28 + i * 20, 48),
                                      QPointF(18 + i * 20, 48)}));
    }
    return img;
}

// A shining disc with its centre hole, on white.
QImage drawDisc(bool mask) {
    QImage img(64, 64, mask ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(32, 32);
    if (mask) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(c, 30, 30);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 4, 4);
        return img;
    }
    // The 30 here is the start angle in degrees, not a radius. The first and last stops share one
    // colour, so no seam shows where the sweep closes.
    QConicalGradient shine(c, 30);
    shine.setColorAt(0.00, QColor(0xd9, 0xde, 0xe6));
    shine.setColorAt(0.12, QColor(0x9f, 0xd4, 0xf5));
    shine.setColorAt(0.25, QColor(0xf2, 0xf4, 0xf7));
    shine.setColorAt(0.40, QColor(0xf7, 0xc9, 0xe6));
    shine.setColorAt(0.55, QColor(0xc9, 0xcf, 0xd8));
    shine.setColorAt(0.70, QColor(0xb8, 0xe8, 0xc4));
    shine.setColorAt(0.85, QColor(0xf0, 0xf2, 0xf5));
    shine.setColorAt(1.00, QColor(0xd9, 0xde, 0xe6));
    p.setPen(QPen(QColor(0x80, 0x88, 0x94), 1));
    p.setBrush(shine);
    p.drawEllipse(c, 30, 30);
    // Hub and hole are painted over the disc from large to small; another order would hide the
    // smaller circle. The hole's radius of 4 matches the mask's.
    p.setBrush(QColor(0xe4, 0xe8, 0xee));
    p.drawEllipse(c, 10, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 4, 4);
    p.setPen(QColor(0x1d, 0x3f, 0x8f));
    QFont f(QStringLiteral("DejaVu Sans"), 8, QFont::Bold);
    p.setFont(f);
    p.drawText(QRectF(14, 40, 36, 12), Qt::AlignCenter, QStringLiteral("DVD"));
    return img;
}

// A film reel on white.
QImage drawReel() {
    QImage img(48, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(22, 22);
    // Film leaving the reel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x2f, 0x37));
    // The film is drawn before the reel so that the reel covers its left end and the film seems to
    // come off it.
    p.drawRect(QRectF(22, 37, 24, 9));
    p.setBrush(QColor(0xfa, 0xfa, 0xfa));
    for (int x = 24; x < 46; x += 5)
        p.drawRect(QRectF(x, 39, 2, 2));
    // The focal point lies up and left of the centre, which puts the light spot there instead of
    // in the middle.
    QRadialGradient g(c, 21, QPointF(16, 14));
    g.setColorAt(0, QColor(0x6a, 0x9c, 0xd6));
    g.setColorAt(1, QColor(0x1f, 0x4e, 0x8c));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x16, 0x34, 0x5e), 1));
    p.drawEllipse(c, 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfe, 0xfe, 0xfe));
    // Six holes sit 60 degrees apart on a circle of radius 11, so neighbouring centres are also 11
    // apart and holes 9 wide leave a gap of 2.
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        p.drawEllipse(QPointF(c.x() + 11 * std::cos(a), c.y() + 11 * std::sin(a)), 4.5, 4.5);
    }
    p.setBrush(QColor(0x16, 0x34, 0x5e));
    p.drawEllipse(c, 3, 3);
    return img;
}

bool save(const QImage &img, const QString &path, const char *format, int quality = -1) {
    if (img.save(path, format, quality))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv) {
    // Drawing text needs the application object, so it comes before any picture. It also takes
    // Qt's own options out of argv, so argc is tested afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_pictures <folder>\n");
        return 2;
    }
    // The folder must exist already: nothing here creates it, and saving into a missing one fails.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    // With &= the call on the right still runs after a failure, so one unwritable picture does not
    // stop the others; the exit code is then 1.
    ok &= save(drawLogo(false), out.filePath(QStringLiteral("logo.jpg")), "JPG", 95);
    ok &= save(drawLogo(true), out.filePath(QStringLiteral("logo mask.jpg")), "JPG", 95);
    ok &= save(drawDisc(false), out.filePath(QStringLiteral("disque dvd 64x.png")), "PNG");
    ok &= save(drawDisc(true), out.filePath(QStringLiteral("disque dvd 64x mask.png")), "PNG");
    ok &= save(drawReel(), out.filePath(QStringLiteral("quicktime.png")), "PNG");
    return ok ? 0 : 1;
}
