// The picture operations: sizes and positions to the pixel, the very same
// picture where one is handed back, none where none can be made.

#include "effects_pictures.h"
#include "quicktime/imageplayeffects.h"
#include "support/dialogs.h"
#include "support/temphome.h"

#include <gtest/gtest.h>

using namespace ImagePlayEffectsLibrary;
using namespace EffectsTest;

namespace {

// Holds the picture operations Resize, CropAlign, Utility_CopyPicture, ScalePicture and Blur to
// exact sizes, positions and pixel values. The inputs are made in memory: noise where two results
// must be told apart, position-coded pictures where the origin of a pixel matters, solid fields
// where a colour must survive. Whether a call handed back its argument or made a new picture is
// read from QImage::cacheKey, which implicit copies share until one of them is modified. Average,
// Darkened and Dot work out expected pixels or build the blur's input apart from the code under
// test.
class Effects : public TestSupport::TempHomeTest {};

// ---------------------------------------------------------------- Resize to a size

struct SizeCase {
    const char *name;
    QSize source;
    // What width and height mean depends on mode: an exact size in mode 0, percentages in mode 1,
    // a box to fit into in mode 2. So 640x480 with 50, 25 and mode 1 becomes 320x120.
    int width, height, mode;
    QSize expected; // empty: the picture itself comes back
};

TEST_F(Effects, ResizeToASize) {
    // In the fitting rows the tighter side decides and the other is rounded to the nearest pixel:
    // 640 * 100 / 480 = 133.3 gives 133, while 1920 * 100 / 1080 = 177.8 gives 178. The 10000x1
    // strip would need a height of 178 / 10000, which rounds to no row at all, so it comes back
    // unchanged.
    const SizeCase cases[] = {
        {"fit 640x480 into the progress canvas", {640, 480}, 178, 100, 2, {133, 100}},
        {"fit 720x576", {720, 576}, 178, 100, 2, {125, 100}},
        {"fit 1920x1080 exactly", {1920, 1080}, 178, 100, 2, {178, 100}},
        {"fit a tall picture", {100, 400}, 178, 100, 2, {25, 100}},
        {"a picture that fits keeps its size", {100, 50}, 178, 100, 2, {100, 50}},
        {"1x1 fits anywhere", {1, 1}, 178, 100, 2, {1, 1}},
        {"exact size", {640, 480}, 320, 100, 0, {320, 100}},
        {"percentages each way", {640, 480}, 50, 25, 1, {320, 120}},
        {"mode 3 gives the picture itself", {64, 48}, 10, 10, 3, {}},
        {"an unknown mode likewise", {64, 48}, 10, 10, 9, {}},
        {"zero size gives the picture itself", {64, 48}, 0, 0, 0, {}},
        {"a size that cannot be made likewise", {64, 48}, 0, 10, 0, {}},
        {"negative size likewise", {64, 48}, -5, -5, 0, {}},
        {"a box with no room likewise", {64, 48}, 0, 0, 2, {}},
        {"a negative box likewise", {64, 48}, -10, 100, 2, {}},
        {"a picture too thin to shrink likewise", {10000, 1}, 178, 100, 2, {}},
        {"zero percent likewise", {64, 48}, 0, 0, 1, {}},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = Noise(c.source.width(), c.source.height());
        const QImage result = Resize(source, c.width, c.height, c.mode);
        // A default QSize counts as empty, which marks the rows that expect the argument back.
        // Equal cache keys show that no pixel was copied or rewritten, which comparing sizes alone
        // would miss.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(result.cacheKey(), source.cacheKey());
            continue;
        }
        EXPECT_EQ(result.size(), c.expected);
        EXPECT_NE(result.cacheKey(), source.cacheKey()) << "a new picture, even at the same size";
        EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
    }
}

TEST_F(Effects, ResizeToASizeKeepsThePicturesLookAndLeavesItAlone) {
    const QImage source = Noise(100, 50);
    // copy() gives this picture its own pixels. A plain assignment would share the buffer, and a
    // write that went round QImage's detaching would change both and go unnoticed.
    const QImage before = source.copy();
    const QImage same = Resize(source, 178, 100, 2);
    EXPECT_EQ(Differences(same, source), 0) << "a picture that fits is copied as it is";
    const QImage red = Solid(640, 480, QColor(200, 10, 10));
    const QImage fitted = Resize(red, 178, 100, 2);
    // Smooth scaling of a uniform field must give the same single colour. A second colour would
    // mean that the edges were blended with something outside the picture.
    EXPECT_EQ(Colours(fitted), QSet<QRgb>{qRgb(200, 10, 10)});
    EXPECT_EQ(Differences(source, before), 0);
}

TEST_F(Effects, ResizeMode4SaysItIsNotAvailable) {
    // Has to exist before the call, because it collects the text of the message that mode 4 shows.
    TestSupport::ScriptedDialogs dialogs;
    const QImage source = Noise(64, 48);
    EXPECT_TRUE(Resize(source, 10, 10, 4).isNull());
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("kResizeModeRestrictToPercent not implemented.")});
    EXPECT_TRUE(Resize(QImage(), 10, 10, 0).isNull());
}

// ---------------------------------------------------------------- Resize by percentage

TEST_F(Effects, ResizeByPercentage) {
    // Not const, because the percentage form can draw into the very picture it is given, as method
    // 2 does when it enlarges and keeps the size.
    QImage source = Noise(100, 50);
    const QImage before = source.copy();

    EXPECT_EQ(Resize(source, 100.0).cacheKey(), source.cacheKey());

    const QImage half = Resize(source, 50.0, 2, true);
    EXPECT_EQ(half.size(), QSize(50, 25)) << "keep size is dropped when shrinking";
    EXPECT_EQ(Differences(source, before), 0);

    // At 200 percent with the size kept, the canvas stays 100x50 and shows an enlarged part.
    // Method 0 makes a new picture for that and leaves the source untouched.
    const QImage kept = Resize(source, 200.0, 0, true);
    EXPECT_EQ(kept.size(), QSize(100, 50));
    EXPECT_NE(kept.cacheKey(), source.cacheKey());
    EXPECT_EQ(Differences(source, before), 0);

    // Nothing can be made of these: the picture comes back as it came.
    for (double percent : {0.0, 0.5, -50.0, std::nan("")}) {
        SCOPED_TRACE(percent);
        // Half a percent of 100x50 is 0.5 by 0.25, which truncates to no pixels. NaN compares
        // false with every number, so it has to end up here without matching any range.
        EXPECT_EQ(Resize(source, percent).cacheKey(), source.cacheKey());
    }
    EXPECT_TRUE(Resize(source, 0.5, 2).isNull()) << "four-tap averaging onto no picture gives none";
    QImage none;
    EXPECT_TRUE(Resize(none, 50.0).isNull());
}

TEST_F(Effects, ResizeKeepingTheSizeShowsTheCentreEnlarged) {
    // A red centre on blue: twice as large, the centre fills the picture.
    QImage picture = Solid(100, 60, Qt::blue);
    for (int y = 15; y < 45; ++y)
        for (int x = 25; x < 75; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    // The red block covers columns 25 to 74 and rows 15 to 44, half of each side. Doubled about
    // the centre it becomes 100x60, exactly the canvas, so no blue should be left.
    const QImage kept = Resize(picture, 200.0, 0, true);
    // The points lie two pixels or more inside the corners. Column 2 comes from source column 25 +
    // 2 / 2 = 26, far enough inside the red block that smoothing does not mix in blue.
    for (QPoint p : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 57), QPoint(97, 57), QPoint(50, 30)})
        EXPECT_EQ(kept.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();

    // Four-tap averaging draws the enlargement into the picture itself.
    const QImage before = picture.copy();
    const QImage drawn = Resize(picture, 200.0, 2, true);
    // constBits compares the buffers without detaching. With bits() each picture would first take
    // a copy of its own and the addresses would differ even for a shared buffer.
    EXPECT_EQ(drawn.constBits(), picture.constBits()) << "the picture itself comes back";
    EXPECT_GT(Differences(picture, before), 0) << "and it has changed";
    EXPECT_EQ(picture.pixel(3, 3), qRgb(255, 0, 0));
}

TEST_F(Effects, ResizeMethodOneChoosesByTheFactor) {
    QImage source = Noise(200, 100);
    // The rows stand on both sides of each switch: 10 percent uses method 4, 11 and 49 use method
    // 3, and 50 uses method 0. Moving a limit in Resize means moving these rows with it.
    const struct {
        double percent;
        int method;
    } cases[] = {{10, 4}, {11, 3}, {49, 3}, {50, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        const QImage chosen = Resize(source, c.percent, 1);
        const QImage direct = Resize(source, c.percent, c.method);
        // The sides are truncated after scaling: at 11 percent, 200x100 gives 22x11.
        EXPECT_EQ(chosen.size(), QSize(int(200 * c.percent / 100), int(100 * c.percent / 100)));
        EXPECT_EQ(Differences(chosen, direct), 0);
    }
    // The methods do differ on noise, so the comparisons above tell them apart.
    EXPECT_GT(Differences(Resize(source, 10.0, 4), Resize(source, 10.0, 3)), 0);
    // Compared at 49 percent, right beside the switch to method 0, so a limit that slipped there
    // would show up in the loop above.
    EXPECT_GT(Differences(Resize(source, 49.0, 3), Resize(source, 49.0, 0)), 0);
}

TEST_F(Effects, ResizeNearestPixelTakesTheTabledSourcePixels) {
    // Both sides are below 256, so red and green give each source column and row without wrapping
    // round.
    QImage source = Positions(200, 100);
    const QImage n = Resize(source, 10.0, 4);
    ASSERT_EQ(n.size(), QSize(20, 10));
    // At 10 percent the step is ten source pixels with no averaging: destination (3, 2) must be
    // exactly source (30, 20).
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(n.pixel(x, y), source.pixel(x * 10, y * 10)) << x << "," << y;
    // Row by row: each destination row comes from source row t(H / h * i).
    const QImage rows = Resize(source, 25.0, 3);
    // Here H / h is 100 / 25 = 4, so row 6 must show green 24. Green alone is compared, which
    // leaves open how the method samples along a row.
    ASSERT_EQ(rows.size(), QSize(50, 25));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(qGreen(rows.pixel(25, i)), i * 4) << i;
}

// ---------------------------------------------------------------- CropAlign

TEST_F(Effects, CropAlignPlacesThePicture) {
    // Blue is 77 in every pixel, so no part of the picture can be mistaken for the black or white
    // background.
    const QImage source = Positions(100, 50);
    // The offset is half the difference in size plus the shift times the picture's own side. On
    // 178x100 that is (178 - 100) / 2 = 39 and (100 - 50) / 2 = 25; a shift of 0.25 adds 0.25 *
    // 100 = 25 and gives 64. A negative offset means that this many columns or rows are cut off.
    const struct {
        const char *name;
        int width, height;
        double xShift, yShift;
        QPoint at; // where the picture's top left lands
        QSize size;
    } cases[] = {
        {"centred on a larger canvas", 178, 100, 0, 0, {39, 25}, {178, 100}},
        {"a quarter of its width to the right", 178, 100, 0.25, 0, {64, 25}, {178, 100}},
        {"half its height up", 178, 100, 0, -0.5, {39, 0}, {178, 100}},
        {"cropped about the centre", 50, 20, 0, 0, {-25, -15}, {50, 20}},
        {"wider and lower", 160, 30, 0, 0, {30, -10}, {160, 30}},
        {"sides below 1 mean the picture's", 0, -3, 0, 0, {0, 0}, {100, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage n = CropAlign(source, c.width, c.height, c.xShift, c.yShift, 1, Qt::black);
        ASSERT_EQ(n.size(), c.size);
        // One larger side is enough: 160x30 counts as growing although 30 is below the picture's
        // 50. Uncovered pixels there must have the background passed in, here black.
        const bool grows = c.size.width() > 100 || c.size.height() > 50;
        for (int y = 0; y < n.height(); ++y)
            for (int x = 0; x < n.width(); ++x) {
                // Undoes the placement to find the source pixel. With the picture at (30, -10),
                // result pixel (30, 0) must be source pixel (0, 10).
                const QPoint s(x - c.at.x(), y - c.at.y());
                const QRgb expected = source.rect().contains(s) ? source.pixel(s) : grows ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                ASSERT_EQ(n.pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(Effects, CropAlignWithoutGrowing) {
    const QImage source = Positions(100, 50);
    // The sixth argument is 0 here and was 1 above: the canvas may not outgrow the picture. A
    // request larger on both sides then leaves nothing to cut, so the argument itself comes back.
    EXPECT_EQ(CropAlign(source, 178, 100, 0, 0, 0, Qt::black).cacheKey(), source.cacheKey());
    EXPECT_EQ(CropAlign(source, 100, 50, 0, 0, 0, Qt::black).cacheKey(), source.cacheKey());
    const QImage cropped = CropAlign(source, 178, 20, 0, 0, 0, Qt::black);
    ASSERT_EQ(cropped.size(), QSize(100, 20)) << "never larger than the picture";
    // Of 50 rows 20 remain, centred, so (50 - 20) / 2 = 15 rows go at the top. The width asked
    // for, 178, is held to 100 and no column is lost.
    EXPECT_EQ(cropped.pixel(0, 0), source.pixel(0, 15));
    EXPECT_TRUE(CropAlign(QImage(), 10, 10, 0, 0, 1, Qt::black).isNull());
    EXPECT_TRUE(CropAlign(source, 40000, 10, 0, 0, 1, Qt::black).isNull()) << "a canvas that cannot be made";
}

// ---------------------------------------------------------------- Utility_CopyPicture

TEST_F(Effects, CopyPictureDrawsOverWhite) {
    QImage masked(4, 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before single pixels are set.
    masked.fill(Qt::transparent);
    // setPixel stores the value as given, so in this format it must already be premultiplied.
    // Black at alpha 128 lets 255 - 128 = 127 of the white through, the value expected below.
    masked.setPixel(0, 0, qPremultiply(qRgba(0, 0, 0, 128)));
    masked.setPixel(1, 0, qRgb(10, 20, 30));
    const QImage copy = Utility_CopyPicture(masked);
    ASSERT_EQ(copy.size(), QSize(4, 2));
    EXPECT_NE(copy.cacheKey(), masked.cacheKey());
    EXPECT_EQ(copy.pixel(1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(copy.pixel(2, 1), qRgb(255, 255, 255)) << "transparent shows the white start";
    EXPECT_NEAR(qRed(copy.pixel(0, 0)), 127, 1) << "half black over white";
    EXPECT_EQ(qAlpha(copy.pixel(0, 0)), 255) << "the copy has no mask";
    EXPECT_TRUE(Utility_CopyPicture(QImage()).isNull());
    // Three bytes a pixel and no alpha: the copy has to convert the layout, not just duplicate the
    // bytes.
    QImage other(QSize(3, 3), QImage::Format_RGB888);
    other.fill(Qt::green);
    EXPECT_EQ(Utility_CopyPicture(other).format(), QImage::Format_ARGB32_Premultiplied);
}

// ---------------------------------------------------------------- ScalePicture

// The expected pixel: the four taps summed per channel, divided by 4 with the
// remainder dropped.
QRgb Average(const QImage &source, int x0, int x1, int y0, int y1) {
    // At the edges x0 may equal x1, or y0 equal y1. The same pixel then counts twice and the
    // divisor stays 4.
    const QRgb p[4] = {source.pixel(x0, y0), source.pixel(x1, y0), source.pixel(x0, y1), source.pixel(x1, y1)};
    int r = 0, g = 0, b = 0;
    for (QRgb v : p) {
        r += qRed(v);
        g += qGreen(v);
        b += qBlue(v);
    }
    // The division comes once, after the sum. Taps of 10, 10, 11 and 11 give 42 / 4 = 10, where
    // dividing each tap first would give 8.
    return qRgb(r / 4, g / 4, b / 4);
}

TEST_F(Effects, ScalePictureAveragesFourTaps) {
    const QImage source = Noise(64, 40);
    // At exactly half size each result pixel averages its own 2x2 block: (3, 2) reads columns 6
    // and 7 of rows 4 and 5.
    const QImage half = ScalePicture(source, 32, 20);
    ASSERT_EQ(half.size(), QSize(32, 20));
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 32; ++j)
            ASSERT_EQ(half.pixel(j, i), Average(source, 2 * j, 2 * j + 1, 2 * i, 2 * i + 1)) << j << "," << i;

    // Even at an unchanged size each pixel is averaged with its left and upper neighbours, so the
    // result is softened and not a plain copy. In column 0 and row 0 the missing neighbour is
    // replaced by the pixel itself.
    const QImage same = ScalePicture(source, 64, 40);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 64; ++j)
            ASSERT_EQ(same.pixel(j, i), Average(source, std::max(j - 1, 0), j, std::max(i - 1, 0), i)) << j << "," << i;

    // Below half size the taps are two pixels apart, from 0.75 before each position.
    const QImage third = ScalePicture(source, 21, 13);
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 21; ++j) {
            // The conversion to int drops towards zero. For j = 0, x0 is -0.75 and the taps are
            // columns 0 and 1; for j = 1, 3.05 - 0.75 = 2.30 gives columns 2 and 4.
            const double x0 = (64.0 / 21) * j - 0.75, y0 = (40.0 / 13) * i - 0.75;
            ASSERT_EQ(third.pixel(j, i), Average(source, int(x0), int(x0 + 2), int(y0), int(y0 + 2))) << j << "," << i;
        }
    EXPECT_EQ(qAlpha(half.pixel(0, 0)), 255);
}

TEST_F(Effects, ScalePictureEdgeCases) {
    const QImage source = Noise(64, 40);
    EXPECT_TRUE(ScalePicture(QImage(), 10, 10).isNull());
    for (QSize size : {QSize(0, 10), QSize(10, 0), QSize(-4, -4), QSize(40000, 2)}) {
        SCOPED_TRACE(size.width());
        EXPECT_TRUE(ScalePicture(source, size.width(), size.height()).isNull());
    }
    // Twenty times and more: the last taps stay on the last column and row.
    const QImage dot = Solid(1, 1, QColor(10, 20, 30));
    const QImage large = ScalePicture(dot, 40, 25);
    EXPECT_EQ(Colours(large), QSet<QRgb>{qRgb(10, 20, 30)});
    const QImage wide = ScalePicture(Positions(3, 2), 90, 40);
    // All four taps of the last pixel must fall on source pixel (2, 1). Their average is then that
    // pixel unchanged, while a tap beyond the edge would alter it.
    EXPECT_EQ(wide.pixel(89, 39), Positions(3, 2).pixel(2, 1));
    // A half-transparent pixel is read by its colour, not by what shows.
    QImage masked = Solid(2, 2, QColor(100, 0, 0));
    masked.setPixel(0, 0, qPremultiply(qRgba(100, 0, 0, 60)));
    // Red 100 at alpha 60 is stored as 24 and reads back as 102, so the average is (102 + 3 * 100)
    // / 4 = 100. Taking the stored 24 instead would give 81.
    EXPECT_EQ(ScalePicture(masked, 1, 1).pixel(0, 0), qRgb(100, 0, 0));
    // Other layouts are read too.
    EXPECT_EQ(ScalePicture(source.convertToFormat(QImage::Format_RGB888), 32, 20).pixel(5, 5),
              ScalePicture(source, 32, 20).pixel(5, 5));
}

// ---------------------------------------------------------------- Blur

// The pixels that are no longer white.
QSet<QPoint> Darkened(const QImage &picture) {
    // One level away from white is enough, so the set shows the full reach of a blur. It makes
    // sense just for pictures on a pure white ground.
    QSet<QPoint> points;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != qRgb(255, 255, 255))
                points.insert(QPoint(x, y));
    return points;
}

// One black pixel in the middle of 11x11 white ones. The five white pixels on each side keep the
// shifts of a small blur away from the border.
QImage Dot() {
    QImage picture = Solid(11, 11, Qt::white);
    picture.setPixel(5, 5, qRgb(0, 0, 0));
    return picture;
}

TEST_F(Effects, BlurSpreadsOnePixelAlongItsShifts) {
    // The points two pixels away come from one diagonal shift on top of another: (-1, -1) and then
    // (1, -1) leads from (5, 5) to (5, 3). With straight shifts, one to the left and one up meet
    // at (4, 4), so that set has the nine pixels of a 3x3 block.
    const QSet<QPoint> diagonal{{5, 5}, {4, 4}, {6, 6}, {4, 6}, {6, 4}, {3, 5}, {7, 5}, {5, 3}, {5, 7}};
    const QSet<QPoint> straight{{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}, {4, 4}, {6, 6}, {4, 6}, {6, 4}};
    const struct {
        const char *name;
        int kind, straight;
        const QSet<QPoint> &darkened;
    } cases[] = {
        {"diagonal shifts", 0, 0, diagonal},
        {"straight shifts", 0, 1, straight},
        {"kind 1 at amount 1 takes the plain path", 1, 0, diagonal},
        {"kind 2 at amount 1 likewise", 2, 1, straight},
    };
    const QImage dot = Dot();
    const QImage plain = Blur(dot, 1, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage blurred = Blur(dot, 1, c.kind, c.straight, false, false);
        ASSERT_EQ(blurred.size(), dot.size());
        EXPECT_EQ(Darkened(blurred), c.darkened);
        // The plain result was made with diagonal shifts, as the kind 1 row is, so these two can
        // be compared pixel by pixel. The kind 2 row uses straight shifts and can be checked by
        // its reach alone.
        if (c.kind == 1) {
            EXPECT_EQ(Differences(blurred, plain), 0);
        }
    }
    EXPECT_EQ(Darkened(dot), QSet<QPoint>{QPoint(5, 5)}) << "the picture itself is left alone";
    // Each step keeps 127/255 of a pixel and adds 128/255 of its shifted
    // neighbour: the dot itself keeps a quarter of its darkness or so.
    EXPECT_NEAR(qRed(plain.pixel(5, 5)), 191, 3);
}

TEST_F(Effects, BlurAmountsAndGrowth) {
    const QImage dot = Dot();
    EXPECT_EQ(Blur(dot, 0, 0).cacheKey(), dot.cacheKey());
    EXPECT_TRUE(Blur(QImage(), 0, 0).isNull()) << "amount 0 hands back what came, none included";
    EXPECT_TRUE(Blur(QImage(), 2, 0).isNull());

    const QImage copy = Blur(dot, 0.5, 0);
    EXPECT_NE(copy.cacheKey(), dot.cacheKey());
    EXPECT_EQ(Differences(copy, dot), 0) << "no pass below amount 1: a plain copy";

    // At amount 2 the margin of 6.6 truncates to 6, and 10 + 2 * 6 = 22.
    const QImage grown = Blur(Solid(10, 10, Qt::black), 2, 0, 0, false, true);
    ASSERT_EQ(grown.size(), QSize(22, 22)) << "a margin of t(6.6) on every side";
    EXPECT_EQ(grown.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_LT(qRed(grown.pixel(11, 11)), 40) << "the middle stays dark";
    // The black square starts at (6, 6), so (5, 5) is the margin pixel diagonally next to its
    // corner.
    EXPECT_NE(grown.pixel(5, 5), qRgb(255, 255, 255)) << "the blur spreads into the margin";

    // The reduced kinds keep the size and spread the dot over a wider area.
    const QImage big = [] {
        QImage p = Solid(64, 64, Qt::white);
        for (int y = 30; y < 34; ++y)
            for (int x = 30; x < 34; ++x)
                p.setPixel(x, y, qRgb(0, 0, 0));
        return p;
    }();
    // The plain blur at amount 3 is the yardstick for the reduced kinds below.
    const QRect plainBox = InkBox(Blur(big, 3, 0), qRgb(255, 255, 255));
    for (const auto &[amount, kind] : {std::pair{3.0, 1}, std::pair{5.0, 2}, std::pair{6.0, 2}, std::pair{12.0, 2}}) {
        SCOPED_TRACE(QStringLiteral("amount %1 kind %2").arg(amount).arg(kind).toStdString());
        const QImage reduced = Blur(big, amount, kind);
        ASSERT_EQ(reduced.size(), big.size());
        const QRect box = InkBox(reduced, qRgb(255, 255, 255));
        // The 4x4 block covers 30 to 33, with its middle at 31.5. The tolerance leaves room for
        // QRect's whole-number centre and for a small shift from shrinking and enlarging.
        EXPECT_NEAR(box.center().x(), 31.5, 2);
        EXPECT_NEAR(box.center().y(), 31.5, 2);
        // From amount 5 the reduced blur must reach at least as far as the plain one at 3. At
        // amount 3 it need only double the block's width of 4.
        EXPECT_GE(box.width(), amount >= 5 ? plainBox.width() : 8);
    }
}

TEST_F(Effects, BlurOverlayLaysTheSharpPictureOverAtHalfStrength) {
    const QImage dot = Dot();
    const QImage soft = Blur(dot, 1, 0);
    const QImage overlaid = Blur(dot, 1, 0, 0, true, false);
    // 128/255 of the black dot over 127/255 of the blurred pixel.
    EXPECT_NEAR(qRed(overlaid.pixel(5, 5)), qRed(soft.pixel(5, 5)) * 127 / 255, 2);
    EXPECT_EQ(overlaid.pixel(0, 0), qRgb(255, 255, 255));
    const QImage grown = Blur(dot, 1, 0, 0, true, true);
    ASSERT_EQ(grown.size(), QSize(17, 17));
    // At amount 1 the margin is 3 on each side, as 11 + 2 * 3 = 17 shows, so the dot moves from
    // (5, 5) to (8, 8).
    EXPECT_NEAR(qRed(grown.pixel(8, 8)), qRed(soft.pixel(5, 5)) * 127 / 255, 2);
    const QImage reduced = Blur(Solid(40, 40, Qt::black), 3, 1, 0, true, false);
    EXPECT_NEAR(qRed(reduced.pixel(20, 20)), 0, 2);
}

TEST_F(Effects, BlurWithAbsurdAmountsEndsAndCrashesNothing) {
    const QImage dot = Dot();
    // 1e12 does not fit a 32-bit int, so shifts worked out from it have to be bounded before they
    // are used as pixel offsets.
    const QImage huge = Blur(dot, 1e12, 0);
    EXPECT_EQ(huge.size(), dot.size()) << "passes wider than the picture change nothing and are skipped";
    EXPECT_EQ(Blur(dot, 1e12, 2).size(), dot.size());
    EXPECT_TRUE(Blur(dot, 1e12, 0, 0, false, true).isNull()) << "a margin that no picture can hold";
    EXPECT_TRUE(Blur(dot, -4, 0, 0, false, true).isNull()) << "a negative margin leaves no picture";
    EXPECT_EQ(Darkened(Blur(dot, -1, 0)), Darkened(Blur(dot, 1, 0))) << "the passes use the magnitude";
    EXPECT_EQ(Blur(dot, std::nan(""), 1).size(), dot.size());
    const QImage one = Solid(1, 1, Qt::black);
    // A single pixel has no neighbours to take in, so it must keep its black through every pass.
    EXPECT_EQ(Blur(one, 3, 0).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Blur(one, 3, 1).size(), QSize(1, 1));
}

} // namespace
