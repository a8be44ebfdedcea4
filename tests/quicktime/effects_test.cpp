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

class Effects : public TestSupport::TempHomeTest {};

// ---------------------------------------------------------------- Resize to a size

struct SizeCase {
    const char *name;
    QSize source;
    int width, height, mode;
    QSize expected; // empty: the picture itself comes back
};

TEST_F(Effects, ResizeToASize) {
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
    const QImage before = source.copy();
    const QImage same = Resize(source, 178, 100, 2);
    EXPECT_EQ(Differences(same, source), 0) << "a picture that fits is copied as it is";
    const QImage red = Solid(640, 480, QColor(200, 10, 10));
    const QImage fitted = Resize(red, 178, 100, 2);
    EXPECT_EQ(Colours(fitted), QSet<QRgb>{qRgb(200, 10, 10)});
    EXPECT_EQ(Differences(source, before), 0);
}

TEST_F(Effects, ResizeMode4SaysItIsNotAvailable) {
    TestSupport::ScriptedDialogs dialogs;
    const QImage source = Noise(64, 48);
    EXPECT_TRUE(Resize(source, 10, 10, 4).isNull());
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("kResizeModeRestrictToPercent not implemented.")});
    EXPECT_TRUE(Resize(QImage(), 10, 10, 0).isNull());
}

// ---------------------------------------------------------------- Resize by percentage

TEST_F(Effects, ResizeByPercentage) {
    QImage source = Noise(100, 50);
    const QImage before = source.copy();

    EXPECT_EQ(Resize(source, 100.0).cacheKey(), source.cacheKey());

    const QImage half = Resize(source, 50.0, 2, true);
    EXPECT_EQ(half.size(), QSize(50, 25)) << "keep size is dropped when shrinking";
    EXPECT_EQ(Differences(source, before), 0);

    const QImage kept = Resize(source, 200.0, 0, true);
    EXPECT_EQ(kept.size(), QSize(100, 50));
    EXPECT_NE(kept.cacheKey(), source.cacheKey());
    EXPECT_EQ(Differences(source, before), 0);

    // Nothing can be made of these: the picture comes back as it came.
    for (double percent : {0.0, 0.5, -50.0, std::nan("")}) {
        SCOPED_TRACE(percent);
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
    const QImage kept = Resize(picture, 200.0, 0, true);
    for (QPoint p : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 57), QPoint(97, 57), QPoint(50, 30)})
        EXPECT_EQ(kept.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();

    // Four-tap averaging draws the enlargement into the picture itself.
    const QImage before = picture.copy();
    const QImage drawn = Resize(picture, 200.0, 2, true);
    EXPECT_EQ(drawn.constBits(), picture.constBits()) << "the picture itself comes back";
    EXPECT_GT(Differences(picture, before), 0) << "and it has changed";
    EXPECT_EQ(picture.pixel(3, 3), qRgb(255, 0, 0));
}

TEST_F(Effects, ResizeMethodOneChoosesByTheFactor) {
    QImage source = Noise(200, 100);
    const struct {
        double percent;
        int method;
    } cases[] = {{10, 4}, {11, 3}, {49, 3}, {50, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        const QImage chosen = Resize(source, c.percent, 1);
        const QImage direct = Resize(source, c.percent, c.method);
        EXPECT_EQ(chosen.size(), QSize(int(200 * c.percent / 100), int(100 * c.percent / 100)));
        EXPECT_EQ(Differences(chosen, direct), 0);
    }
    // The methods do differ on noise, so the comparisons above tell them apart.
    EXPECT_GT(Differences(Resize(source, 10.0, 4), Resize(source, 10.0, 3)), 0);
    EXPECT_GT(Differences(Resize(source, 49.0, 3), Resize(source, 49.0, 0)), 0);
}

TEST_F(Effects, ResizeNearestPixelTakesTheTabledSourcePixels) {
    QImage source = Positions(200, 100);
    const QImage n = Resize(source, 10.0, 4);
    ASSERT_EQ(n.size(), QSize(20, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(n.pixel(x, y), source.pixel(x * 10, y * 10)) << x << "," << y;
    // Row by row: each destination row comes from source row t(H / h * i).
    const QImage rows = Resize(source, 25.0, 3);
    ASSERT_EQ(rows.size(), QSize(50, 25));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(qGreen(rows.pixel(25, i)), i * 4) << i;
}

// ---------------------------------------------------------------- CropAlign

TEST_F(Effects, CropAlignPlacesThePicture) {
    const QImage source = Positions(100, 50);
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
        const bool grows = c.size.width() > 100 || c.size.height() > 50;
        for (int y = 0; y < n.height(); ++y)
            for (int x = 0; x < n.width(); ++x) {
                const QPoint s(x - c.at.x(), y - c.at.y());
                const QRgb expected = source.rect().contains(s) ? source.pixel(s) : grows ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                ASSERT_EQ(n.pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(Effects, CropAlignWithoutGrowing) {
    const QImage source = Positions(100, 50);
    EXPECT_EQ(CropAlign(source, 178, 100, 0, 0, 0, Qt::black).cacheKey(), source.cacheKey());
    EXPECT_EQ(CropAlign(source, 100, 50, 0, 0, 0, Qt::black).cacheKey(), source.cacheKey());
    const QImage cropped = CropAlign(source, 178, 20, 0, 0, 0, Qt::black);
    ASSERT_EQ(cropped.size(), QSize(100, 20)) << "never larger than the picture";
    EXPECT_EQ(cropped.pixel(0, 0), source.pixel(0, 15));
    EXPECT_TRUE(CropAlign(QImage(), 10, 10, 0, 0, 1, Qt::black).isNull());
    EXPECT_TRUE(CropAlign(source, 40000, 10, 0, 0, 1, Qt::black).isNull()) << "a canvas that cannot be made";
}

// ---------------------------------------------------------------- Utility_CopyPicture

TEST_F(Effects, CopyPictureDrawsOverWhite) {
    QImage masked(4, 2, QImage::Format_ARGB32_Premultiplied);
    masked.fill(Qt::transparent);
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
    QImage other(QSize(3, 3), QImage::Format_RGB888);
    other.fill(Qt::green);
    EXPECT_EQ(Utility_CopyPicture(other).format(), QImage::Format_ARGB32_Premultiplied);
}

} // namespace
