// The QuickTime codecs offered for writing: their fixed order, their names,
// the sizes and rates each encoder takes and the quality mapping.

#include "qtkit/codeclist.h"
#include "qtkit/framereader.h"

#include <gtest/gtest.h>

using namespace QtKit;

// The tests look codecs up by their four-character type and compare what the list says about them
// with fixed tables: order, names, frame sizes, rates and encoder settings. Two more check the
// arithmetic for frame rates and for pixels that are not square. No file is opened and nothing is
// encoded.
TEST(CodecListTest, ThirteenTypesInTheFixedOrderWithTheirNames) {
    const QList<Codec> list = codecsList();
    // Types are always four characters long, so "rle " and "dvc " end in a space that belongs to
    // them.
    const QStringList types{"mjpa", "rle ", "apcn", "apch", "apcs", "dvcp", "dvc ",
                            "dvpp", "dv5n", "dv5p", "cvid", "mp4v", "avc1"};
    ASSERT_EQ(list.size(), types.size()); // every encoder is in Debian's libavcodec
    for (int i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].type, types[i]) << i;
    EXPECT_EQ(list[1].name, QStringLiteral("Animation"));
    EXPECT_EQ(list[4].name, QStringLiteral("Apple ProRes 422 (LT)"));
    EXPECT_EQ(list[6].name, QStringLiteral("DV/DVCPRO NTSC"));
    EXPECT_EQ(list[12].name, QStringLiteral("H.264"));
    // Types compare ignoring case; the decode-only ones are not offered.
    EXPECT_EQ(QString::fromLatin1(codecOfType(QStringLiteral("AVC1")).encoder), QStringLiteral("libx264"));
    for (const char *decodeOnly : {"icod", "mjpb", "pxlt", "jpeg", "png "})
        EXPECT_FALSE(codecOfType(QString::fromLatin1(decodeOnly)).isValid()) << decodeOnly;
}

TEST(CodecListTest, LegalSizesPerEncoder) {
    struct Case {
        const char *type;
        QSize wanted, legal;
    } cases[] = {
        {"avc1", {641, 361}, {640, 360}},  // 4:2:0 wants even sides
        {"mjpa", {641, 361}, {640, 360}},
        {"rle ", {641, 361}, {641, 361}},  // RGB takes any size
        {"cvid", {642, 362}, {640, 360}},  // multiples of 4
        {"cvid", {3, 3}, {4, 4}},          // never below one step
        {"dvcp", {1920, 1080}, {720, 576}},
        {"dv5n", {160, 120}, {720, 480}},
    };
    // Sides are rounded down to the encoder's step, as 641 to 640, but never below one step. The
    // DV types ignore the wanted size and give their own fixed frame.
    for (const Case &c : cases)
        EXPECT_EQ(codecOfType(QString::fromLatin1(c.type)).legalSize(c.wanted), c.legal) << c.type;
    // av_cmp_q compares values and returns 0 when they are equal.
    EXPECT_EQ(av_cmp_q(codecOfType(QStringLiteral("dvc ")).fixedRate, AVRational{30000, 1001}), 0);
    EXPECT_EQ(av_cmp_q(codecOfType(QStringLiteral("dvpp")).fixedRate, AVRational{25, 1}), 0);
}

TEST(CodecListTest, QualityGivesQuantiserOrCrf) {
    const Codec mjpeg = codecOfType(QStringLiteral("mjpa")), x264 = codecOfType(QStringLiteral("avc1")),
                rle = codecOfType(QStringLiteral("rle "));
    // The scale runs backwards: the best quality gives the smallest quantiser, from 1 at 100 to 31
    // at 1.
    EXPECT_EQ(quantiserFor(mjpeg, 100), 1);
    EXPECT_EQ(quantiserFor(mjpeg, 1), 31);
    EXPECT_EQ(quantiserFor(mjpeg, 50), 1 + 15); // round(50 * 30 / 99) = 15
    // round(70 * 30 / 99) = 21, counted from 100 - 30 = 70.
    EXPECT_EQ(quantiserFor(codecOfType(QStringLiteral("apch")), 30), 1 + 21);
    // 0 stands for an encoder without a quantiser, and -1 below for one without a CRF.
    EXPECT_EQ(quantiserFor(rle, 50), 0);
    EXPECT_EQ(crfFor(x264, 100), 51 - 33);
    EXPECT_EQ(crfFor(x264, 1), 51);
    EXPECT_EQ(crfFor(mjpeg, 100), -1);
}

TEST(CodecListTest, RatesAreStoredAsRationals) {
    struct Case {
        double fps;
        AVRational r;
    } cases[] = {{29.97, {30000, 1001}}, {29.970, {30000, 1001}}, {23.976, {24000, 1001}}, {59.94, {60000, 1001}},
                 {25, {25, 1}}, {30.0, {30, 1}}, {12.5, {25, 2}}, {14.985, {15000, 1001}}, {12.34, {617, 50}}, {0, {0, 1}}, {-3, {0, 1}}};
    for (const Case &c : cases) {
        // Numerator and denominator are compared one by one, so the fraction must also be in
        // lowest terms: 12.34 is 617/50, not 1234/100. Zero and negative rates both give 0/1.
        const AVRational got = rationalRate(c.fps);
        EXPECT_TRUE(got.num == c.r.num && got.den == c.r.den) << c.fps << " gave " << got.num << "/" << got.den;
    }
}

TEST(CodecListTest, SquarePixelsChangeTheHeightAlone) {
    struct Case {
        QSize shown;
        AVRational aspect;
        QSize square;
    } cases[] = {
        {{1440, 1080}, {4, 3}, {1440, 810}},
        {{720, 576}, {64, 45}, {720, 404}},    // 1.422
        {{720, 576}, {16, 15}, {720, 540}},
        {{720, 480}, {8, 9}, {720, 540}},      // narrower pixels make it taller
        {{641, 361}, {1, 1}, {641, 361}},      // exactly square keeps even an odd height
        {{641, 361}, {0, 1}, {641, 361}},      // no aspect known: the stored height
    };
    // The height is divided by the pixel aspect: 1080 * 3 / 4 = 810, and 480 * 9 / 8 = 540. A
    // result that is odd goes down to an even one: 576 * 45 / 64 = 405 becomes 404.
    for (const Case &c : cases)
        EXPECT_EQ(FrameReader::squareSize(c.shown, c.aspect), c.square) << c.shown.width() << "x" << c.shown.height();
}
