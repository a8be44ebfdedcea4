// Text blocks on pictures, checked on their geometry: the block's place from
// the font's metrics, the lines' alignment, the shadows, the fill, and a
// rendered caption against a stored reference.

#include "effects_pictures.h"
#include "quicktime/imageplayeffects.h"
#include "support/temphome.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace ImagePlayEffectsLibrary;
using namespace EffectsTest;

namespace {

// Most tests draw a caption with Text, work out on their own where it should lie, and count the
// pixels that differ. The expected picture comes from Measure, which turns a font and lines into a
// Block, then X0 and Y0, which turn percentages into pixels, then DrawReference, which paints the
// lines there. The pixel size given to Measure is the caption's size as a percentage of the
// picture's width, cut to a whole number. Other tests look at ink boxes, colour sets or a stored
// image instead, and the last one repeats the drawing on several threads.
class TextTest : public TestSupport::TempHomeTest {};

const QRgb White = qRgb(255, 255, 255);

// The block's measures as the text rendering defines them: whole-pixel line
// widths, the ascent, the line spacing, and the block's height from the first
// line's ascent to the last line's descent.
struct Block {
    QFont font;
    QStringList lines;
    // Runs parallel to lines: widths[i] belongs to lines[i], and DrawReference indexes both with
    // the same number.
    QList<int> widths;
    // In pixels: w is the widest line, A the font's ascent, Lh the distance between baselines, and
    // Hb the height of the whole block.
    int w = 0, A = 0, Lh = 0, Hb = 0;
};

// Mixes two metrics on purpose of exact pixels: widths come from the fractional metrics and are
// cut down, so an advance of 57.8 counts as 57, while the vertical measures come from the
// whole-pixel metrics. Rounding instead would shift centred and right-aligned lines against Text.
Block Measure(const QStringList &lines, int pixelSize, const QString &family = QStringLiteral("Arial")) {
    Block b;
    b.font = QFont(family);
    b.font.setPixelSize(pixelSize);
    b.lines = lines;
    const QFontMetricsF exact(b.font);
    const QFontMetrics whole(b.font);
    for (const QString &line : lines) {
        b.widths << int(exact.horizontalAdvance(line));
        b.w = std::max(b.w, b.widths.last());
    }
    b.A = whole.ascent();
    b.Lh = whole.lineSpacing();
    // Line spacing counts between baselines only, so one line is just ascent plus descent, and two
    // lines add a single Lh.
    b.Hb = int(lines.size() - 1) * b.Lh + whole.ascent() + whole.descent();
    return b;
}

// The percentage shares out the room left beside the widest line: with w 100 on a picture 400
// wide, x 50 gives 150, and x 100 gives 300, flush with the far edge. For alignment 2
// DrawReference measures this distance from the right edge instead.
int X0(const Block &b, double x, int pictureWidth) {
    return int((x / 100) * (pictureWidth - b.w));
}
// Gives the baseline of the first line, not the block's top. The block travels from just above the
// picture at y 0 to just below it at y 100. With height 200, Hb 80 and A 30, y 50 gives 140 - 50 =
// 90, so the block covers rows 60 to 139 and is centred.
int Y0(const Block &b, double y, int pictureHeight) {
    return int((y / 100) * (pictureHeight + b.Hb) - (b.Hb - b.A));
}

// The lines drawn with plain painter calls where the block must lie.
void DrawReference(QImage &picture, const Block &b, int x0, int y0, int align, const QColor &colour) {
    QPainter painter(&picture);
    painter.setFont(b.font);
    painter.setPen(colour);
    for (int i = 0; i < b.lines.size(); ++i) {
        int left = x0;
        // The two halves are cut separately, which matters for a pixel-exact match: w 100 and a
        // line of 51 give 50 - 25 = 25, while halving the difference of 49 would give 24. A value
        // other than 1 or 2 keeps the line at x0.
        if (align == 1)
            left = x0 + b.w / 2 - b.widths[i] / 2;
        else if (align == 2)
            left = picture.width() - b.widths[i] - x0;
        // drawText with a point puts the baseline there, which is why Y0 includes the ascent and
        // each further line adds Lh.
        painter.drawText(QPoint(left, y0 + i * b.Lh), b.lines[i]);
    }
}

TEST_F(TextTest, TheBlockLiesWhereTheMetricsPutIt) {
    // The first line reaches the ascent (accents), the last the descent.
    const QStringList lines{QStringLiteral("ÉWi"), QStringLiteral("Åjg wide")};
    const struct {
        int align;
        // The places include blocks cut by an edge. At y 90 on a height of 200, a block 70 high
        // starts at row 173 and would end near 243, so its lower part is lost; at y 20 its top
        // lies above the picture.
        double x, y;
    } cases[] = {{0, 30, 40}, {1, 30, 40}, {2, 30, 40}, {0, 0, 50}, {1, 50, 50}, {2, 0, 60}, {2, 100, 20}, {0, 100, 100 * 0.9}};
    const QSize size(400, 200);
    const Block b = Measure(lines, 32); // 8 % of 400
    ASSERT_EQ(b.A, QFontMetrics(b.font).ascent());
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("align %1 x %2 y %3").arg(c.align).arg(c.x).arg(c.y).toStdString());
        QImage picture = Solid(size.width(), size.height(), Qt::white);
        const QImage result = Text(picture, lines.join(QLatin1Char('\n')), Qt::red, Qt::black, c.x, c.y, 8, 0,
                                   QStringLiteral("Arial"), false, false, false, false, c.align);
        // Compares the addresses of the pixel data, not the pixels: Text must draw into the buffer
        // it was given and return an image sharing it. constBits is needed because bits would
        // detach a shared image and give it a new address.
        EXPECT_EQ(result.constBits(), picture.constBits()) << "the picture itself, changed";

        const int x0 = X0(b, c.x, size.width());
        const int y0 = Y0(b, c.y, size.height());
        QImage expected = Solid(size.width(), size.height(), Qt::white);
        DrawReference(expected, b, x0, y0, c.align, Qt::red);
        EXPECT_EQ(Differences(result, expected), 0);

        // The letters fill the block the metrics give, within the glyphs' bearings.
        const int left = c.align == 2 ? size.width() - x0 - b.w : x0;
        const QRect ink = InkBox(result, White);
        // Starts at the block's top, an ascent above the baseline. For alignment 2, left is the
        // left end of the widest line, as x0 counts from the right there.
        const QRect block(left, y0 - b.A, b.w, b.Hb);
        // Ink can be found only inside the picture, so a block that runs over an edge is cut to it
        // before its top and bottom are compared.
        const QRect visible = block & result.rect();
        EXPECT_NEAR(ink.top(), visible.top(), 1);
        EXPECT_NEAR(ink.bottom(), visible.bottom(), 1);
        EXPECT_GE(ink.left(), block.left() - 1);
        EXPECT_LE(ink.right(), block.right() + 1);
        // The full width can be asked for only when no part is cut off; the six pixels allow for
        // the empty space beside the outer glyphs.
        if (result.rect().contains(block)) {
            EXPECT_GE(ink.width(), b.w - 6);
        }
        if (c.align == 2 && c.x == 0) {
            EXPECT_GE(ink.right(), size.width() - 4) << "the lines end at the right edge";
        }
    }
}

// At y 0 the block ends right above row 0, and at y 100 it starts at row 100, one past the last.
// The hard shadow lies two pixels lower, but the last line, 37%, has no descenders, so at y 0 the
// shadow stays within the empty descent.
TEST_F(TextTest, AboveTheTopAndBelowTheBottomNothingShows) {
    for (int align : {0, 1, 2})
        for (double y : {0.0, 100.0}) {
            SCOPED_TRACE(QStringLiteral("align %1 y %2").arg(align).arg(y).toStdString());
            QImage picture = Solid(178, 100, Qt::white);
            Text(picture, QStringLiteral("Éjg|\n37%"), Qt::black, Qt::black, 50, y, 14, 1, QStringLiteral("Arial"),
                 false, false, false, false, align);
            EXPECT_EQ(Colours(picture), QSet<QRgb>{White});
        }
}

// Comparing the three renderings proves that they agree, and the reference at the end proves that
// they are right. A "\r\n" taken as two breaks would add an empty line, make the block higher and
// move the letters.
TEST_F(TextTest, EveryLineEndingBreaksTheLine) {
    const auto render = [](const QString &text) {
        QImage picture = Solid(200, 120, Qt::white);
        Text(picture, text, Qt::black, Qt::black, 50, 50, 10, 0, QStringLiteral("Arial"), false, false, false, false, 1);
        return picture;
    };
    const QImage lf = render(QStringLiteral("Alpha\nBe"));
    EXPECT_EQ(Differences(render(QStringLiteral("Alpha\r\nBe")), lf), 0);
    EXPECT_EQ(Differences(render(QStringLiteral("Alpha\rBe")), lf), 0);
    const Block b = Measure({QStringLiteral("Alpha"), QStringLiteral("Be")}, 20);
    EXPECT_GT(InkBox(lf, White).height(), b.Lh) << "two lines";
    QImage expected = Solid(200, 120, Qt::white);
    DrawReference(expected, b, X0(b, 50, 200), Y0(b, 50, 120), 1, Qt::black);
    EXPECT_EQ(Differences(lf, expected), 0) << "the shorter line centred on the longer";
}

TEST_F(TextTest, AHardShadowIsTheSameLinesTwoPixelsLower) {
    const QStringList lines{QStringLiteral("Ombre"), QStringLiteral("dure")};
    for (int align : {0, 1, 2}) {
        SCOPED_TRACE(align);
        QImage picture = Solid(240, 120, Qt::white);
        Text(picture, lines.join(QLatin1Char('\r')), Qt::yellow, Qt::blue, 20, 50, 12, 1, QStringLiteral("Arial"), false,
             false, false, false, align);
        // 12 % of 240 is 28.8, cut to 28.
        const Block b = Measure(lines, 28);
        const int x0 = X0(b, 20, 240);
        const int y0 = Y0(b, 50, 120);
        QImage expected = Solid(240, 120, Qt::white);
        // The shadow is drawn first so that the letters cover it where they overlap; the other
        // order would leave blue on top of yellow.
        DrawReference(expected, b, x0, y0 + 2, align, Qt::blue);
        DrawReference(expected, b, x0, y0, align, Qt::yellow);
        EXPECT_EQ(Differences(picture, expected), 0);
        EXPECT_TRUE(Colours(picture).contains(qRgb(0, 0, 255)));
    }
}

// The centre of the dark pixels, weighted by their darkness.
QPointF DarkCentre(const QImage &picture) {
    // White adds nothing to the sums. A pixel of darkness 255 at x 10 and one of 85 at x 14 give
    // (2550 + 1190) / 340 = 11. An all-white picture has no centre and gives (-1, -1), which also
    // avoids dividing by zero.
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const double dark = 255 - qGray(picture.pixel(x, y));
            sum += dark;
            sx += dark * x;
            sy += dark * y;
        }
    return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF(-1, -1);
}

// Blurring spreads the ink about evenly, so its centre of darkness should stay where a hard
// shadow, two pixels below the letters, has its own. Position is therefore checked by centre, and
// softness by a wider ink box and more touched pixels.
TEST_F(TextTest, ABlurredShadowLiesUnderTheLetters) {
    const QString text = QStringLiteral("Flou");
    for (int shadow : {2, 3, 5})
        for (int align : {0, 1, 2}) {
            SCOPED_TRACE(QStringLiteral("shadow %1 align %2").arg(shadow).arg(align).toStdString());
            // White letters on white: only the shadow shows.
            QImage picture = Solid(300, 120, Qt::white);
            Text(picture, text, Qt::white, Qt::black, 25, 50, 12, shadow, QStringLiteral("Arial"), false, false, false,
                 false, align);
            const Block b = Measure({text}, 36);
            QImage hard = Solid(300, 120, Qt::white);
            DrawReference(hard, b, X0(b, 25, 300), Y0(b, 50, 120) + 2, align, Qt::black);
            const QPointF seen = DarkCentre(picture);
            const QPointF expected = DarkCentre(hard);
            EXPECT_NEAR(seen.x(), expected.x(), 1.5);
            EXPECT_NEAR(seen.y(), expected.y(), 1.5);
            // Softer than the letters: it spreads wider and is nowhere as dark.
            EXPECT_GT(InkBox(picture, White).width(), InkBox(hard, White).width());
            // Counts each pixel that is not exactly white, however faint, so the thin outer edge
            // of the blur counts as much as its core.
            const auto touched = [](const QImage &p) {
                int count = 0;
                for (int y = 0; y < p.height(); ++y)
                    for (int x = 0; x < p.width(); ++x)
                        count += p.pixel(x, y) != White;
                return count;
            };
            EXPECT_GT(touched(picture), touched(hard));
        }
}

TEST_F(TextTest, WithoutAPictureOneJustLargeEnoughIsMade) {
    // With no picture to take a percentage of, the size 14 is the letter height in pixels itself.
    const Block b = Measure({QStringLiteral("Titre")}, 14);
    QImage none;
    const QImage plain = Text(none, QStringLiteral("Titre"), Qt::black, Qt::black, 0, 50, 14, 0, QStringLiteral("Arial"),
                              false, false, false, false, 0);
    EXPECT_TRUE(none.isNull()) << "the argument stays none";
    ASSERT_EQ(plain.size(), QSize(b.w, b.Hb));
    QImage expected = Solid(b.w, b.Hb, Qt::white);
    // Y0 with the height equal to Hb gives half of 2 Hb, less Hb - A, which leaves A: the block
    // fills the picture from its top row.
    DrawReference(expected, b, 0, b.A, 0, Qt::black); // y 50 on a picture of the block's height
    EXPECT_EQ(Differences(plain, expected), 0);
    // The added room is the square of the shadow value in both directions: 2 and -2 add 4 pixels,
    // 3 adds 9.
    for (const auto &[shadow, grow] : {std::pair{2, 4}, std::pair{3, 9}, std::pair{-2, 4}}) {
        const QImage shadowed = Text(none, QStringLiteral("Titre"), Qt::black, Qt::gray, 0, 0, 14, shadow,
                                     QStringLiteral("Arial"), false, false, false, false, 0);
        EXPECT_EQ(shadowed.size(), QSize(b.w + grow, b.Hb + grow)) << shadow;
    }
    EXPECT_TRUE(Text(none, QStringLiteral("\n\n"), Qt::black, Qt::black, 0, 0, 14, 0, QStringLiteral("Arial"), false,
                     false, false, false, 0)
                    .isNull())
        << "empty lines have no width";
}

TEST_F(TextTest, FillPaintsThePicture) {
    // Starting from noise shows that the fill replaces the old pixels, since any left over would
    // add colours or differences.
    QImage picture = Noise(120, 60);
    Text(picture, QStringLiteral("Plein"), Qt::red, Qt::blue, 50, 50, 20, 0, QStringLiteral("Arial"), false, false, false,
         true, 1);
    EXPECT_EQ(Colours(picture), QSet<QRgb>{qRgb(255, 0, 0)}) << "one colour, no letters";

    picture = Noise(120, 60);
    Text(picture, QStringLiteral("Plein"), Qt::red, Qt::blue, 50, 50, 20, 2, QStringLiteral("Arial"), false, false, false,
         true, 1);
    // 20 % of 120 is 24. With fill on, a shadow value other than 0 selects the second colour as
    // the ground, and the letters are drawn over it without a shadow of their own.
    const Block b = Measure({QStringLiteral("Plein")}, 24);
    QImage expected = Solid(120, 60, Qt::blue);
    DrawReference(expected, b, X0(b, 50, 120), Y0(b, 50, 60), 1, Qt::red);
    EXPECT_EQ(Differences(picture, expected), 0) << "the letters on the shadow colour, no shadow";

    picture = Noise(120, 60);
    Text(picture, QStringLiteral("Plein"), Qt::red, Qt::blue, 50, 50, 20, 1, QStringLiteral("Arial"), false, false, false,
         true, 7);
    EXPECT_EQ(Colours(picture), QSet<QRgb>{qRgb(0, 0, 255)}) << "an unknown alignment still fills";
}

TEST_F(TextTest, BadInputDrawsNothingOrWhatItCan) {
    const QImage original = Noise(178, 100);
    struct Case {
        const char *name;
        QString text;
        int shadow;
        int align;
        // Whether the pixels must differ from the original after the call.
        bool changes;
    } cases[] = {
        {"empty text", QString(), 3, 1, false},
        {"only line breaks", QStringLiteral("\r\n\n\r"), 1, 1, false},
        {"alignment 7", QStringLiteral("37%"), 0, 7, false},
        {"alignment 7 with a blurred shadow", QStringLiteral("37%"), 3, 7, false},
        {"alignment -1 with a hard shadow", QStringLiteral("37%"), 1, -1, false},
        {"a plain caption", QStringLiteral("37%"), 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = original.copy();
        // The cache key changes when an image is modified or detached, so an equal key is stricter
        // than equal pixels. It is demanded for empty text alone; the other cases that change
        // nothing are held to equal pixels.
        const qint64 key = picture.cacheKey();
        const QImage result = Text(picture, c.text, Qt::yellow, Qt::black, 50, 50, 14, c.shadow,
                                   QStringLiteral("Arial"), false, false, false, false, c.align);
        EXPECT_EQ(Differences(result, original) > 0, c.changes);
        if (c.text.isEmpty()) {
            EXPECT_EQ(result.cacheKey(), key);
        }
    }
    QImage none;
    EXPECT_TRUE(Text(none, QString(), Qt::black, Qt::black, 0, 0, 14, 0, QStringLiteral("Arial"), false, false, false,
                     false, 0)
                    .isNull());

    // A one-pixel picture has room for no letters at all.
    QImage dot = Solid(1, 1, Qt::white);
    // 14 % of a width of 1 is less than one pixel of letter height.
    Text(dot, QStringLiteral("37%"), Qt::black, Qt::black, 50, 50, 14, 3, QStringLiteral("Arial"), false, false, false,
         false, 1);
    EXPECT_EQ(dot.pixel(0, 0), White);

    // Absurd sizes: letters far larger than the picture, or none at all.
    for (double size : {5000.0, -14.0, std::nan("")}) {
        SCOPED_TRACE(size);
        QImage frame = Solid(178, 100, Qt::white);
        // At 5000 the letters would be 8900 pixels high. Nothing is asked of the drawing here,
        // only that the call returns and the picture keeps its size.
        Text(frame, QStringLiteral("37%"), Qt::black, Qt::black, 50, 50, size, 0, QStringLiteral("Arial"), false, false,
             false, false, 1);
        EXPECT_EQ(frame.size(), QSize(178, 100));
    }

    // A font that does not exist is replaced by one that does.
    QImage picture = Solid(178, 100, Qt::white);
    Text(picture, QStringLiteral("37%"), Qt::black, Qt::black, 50, 50, 14, 0, QStringLiteral("Pas Une Police Du Tout"),
         true, true, true, false, 1);
    EXPECT_FALSE(InkBox(picture, White).isNull());
}

TEST_F(TextTest, ACaptionLooksAsStored) {
    QImage picture = Solid(178, 100, QColor(60, 90, 120));
    Text(picture, QStringLiteral("37%"), QColor(255, 255, 0), Qt::black, 50, 50, 14, 0, QStringLiteral("Arial"), false,
         false, false, false, 1);
    const QString stored = TestSupport::sourceDir() + QStringLiteral("/tests/quicktime/data/caption_37.png");
    const QImage reference(stored);
    // Without a stored image the rendering is saved beside the test program, so it can be looked
    // at, and the test still fails. FAIL leaves the test, so the comparison below has a reference
    // to read.
    if (reference.isNull()) {
        const QString written = QCoreApplication::applicationDirPath() + QStringLiteral("/caption_37.png");
        picture.save(written);
        FAIL() << "no reference at " << stored.toStdString() << "; this rendering is in " << written.toStdString();
    }
    // The loop reads both images at the same coordinates, so their sizes must match first.
    ASSERT_EQ(reference.size(), picture.size());
    // Font engines differ a little in their anti-aliasing: a few soft edges
    // may move, the letters may not.
    int off = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = reference.pixel(x, y);
            // One channel off by more than 24 is enough, and a pixel counts once however many
            // channels differ. Up to 20 of the 17800 pixels may be off.
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                std::abs(qBlue(a) - qBlue(b)) > 24)
                ++off;
        }
    EXPECT_LE(off, 20);
    // Pure yellow must appear somewhere, so the letters have solid cores and not just blended
    // edges.
    EXPECT_TRUE(Colours(picture).contains(qRgb(255, 255, 0)));
}

// The join's frame as its workers make it: no state shared between calls, so
// pictures made at the same time on several threads match the ones made alone.
QImage JoinFrame(const QImage &frame, int shadow) {
    // Text draws into the picture it is given, and the threads share one frame, so the work starts
    // from a copy.
    QImage f = Utility_CopyPicture(frame);
    f = ScalePicture(f, 320, 180);
    f = CropAlign(f, 352, 200, 0, 0, 1, Qt::black);
    return Text(f, QStringLiteral("Vacances d'été\n2026"), Qt::white, Qt::darkBlue, 50, 80, 8, shadow,
                QStringLiteral("Arial"), true, false, false, false, 1);
}

TEST_F(TextTest, WorkerThreadsMakeTheSamePictures) {
    const QImage frame = Noise(640, 360);
    // Made before any thread starts, so these two serve as the undisturbed result.
    const QImage alone[2] = {JoinFrame(frame, 0), JoinFrame(frame, 3)};
    std::vector<std::unique_ptr<QThread>> workers;
    // Each thread writes to its own row, so the array needs no lock; it is read only after the
    // threads have been waited for.
    QImage made[4][2];
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs; by
        // reference, threads could write to the wrong row.
        workers.emplace_back(QThread::create([&, t] {
            // The rounds make the threads overlap for longer. Each overwrites the last, so the
            // comparison sees the pictures of the fifth.
            for (int round = 0; round < 5; ++round)
                for (int k = 0; k < 2; ++k)
                    made[t][k] = JoinFrame(frame, k == 0 ? 0 : 3);
        }));
        workers.back()->start();
    }
    for (auto &worker : workers)
        ASSERT_TRUE(worker->wait(60000));
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(Differences(made[t][k], alone[k]), 0) << "thread " << t << " shadow " << k * 3;
}

} // namespace
