// The preview window's filter argument, as pure cases.
#include "preview/previewchain.h"
#include "support/appfixture.h"

#include <functional>
#include <gtest/gtest.h>

using Module1::PreviewChainInput;
using Module1::PreviewFilterChain;

namespace {

// Checks the exact filter text that PreviewFilterChain builds from a PreviewChainInput. Each row
// of the table starts from a default input, lets its function change the fields it is about, and
// compares the whole string, so the order of filters and the commas count. A second test covers
// inputs that are refused, and a last one checks where PreviewFrames places a picture inside an
// area.
struct ChainCase {
    const char *name;
    std::function<void(PreviewChainInput &)> set;
    const char *chain;
};

} // namespace

TEST(PreviewChain, WorkedExamplesAndEdges) {
    const ChainCase cases[] = {
        {"nothing set", [](PreviewChainInput &) {}, ""},
        {"hflip", [](PreviewChainInput &in) { in.hFlip = true; }, "-vf hflip"},
        {"deinterlace, crop and width",
         [](PreviewChainInput &in) {
             // The two side crops add up, 8 + 8 = 16 off the width, while the left one alone gives
             // the x offset 8. Width-only sizing writes -2 for the height, which lets ffmpeg keep
             // the proportions with an even number.
             in.deinterlace = true;
             in.samples = 250;
             in.cropLeft = QStringLiteral("8");
             in.cropRight = QStringLiteral("8");
             in.sizeMode = 2;
             in.widthText = QStringLiteral("640");
         },
         "-vf yadif=0:-1:0,crop=in_w-16:in_h-0:8:0,scale=640:-2"},
        {"crop with pad, half offset",
         [](PreviewChainInput &in) {
             // Padding restores the source size and centres what is left: the offset is half the
             // rows removed, 5 / 2 = 2.5, and is not rounded.
             in.cropTop = QStringLiteral("5");
             in.padMode = true;
             in.sourceWidth = 720;
             in.sourceHeight = 576;
         },
         "-vf crop=in_w-0:in_h-5:0:5,pad=720:576:0:2.5"},
        {"3D denoise with strength",
         [](PreviewChainInput &in) {
             in.denoise = 2;
             // The strength is a separate option after the whole filter list, not a parameter of
             // hqdn3d.
             in.denoiseStrength = 300;
         },
         "-vf hqdn3d -nr 300"},
        {"preset 320p",
         [](PreviewChainInput &in) {
             in.sizeMode = 4;
             // The sample count has to be set here: with the default one, size mode 4 fails, as
             // the second test shows.
             in.samples = 50;
         },
         "-vf scale=-2:320"},
        {"preset 1080p",
         [](PreviewChainInput &in) {
             in.sizeMode = 4;
             in.samples = 50;
             in.modele = 4;
         },
         "-vf scale=-2:1080"},
        {"preset without item",
         [](PreviewChainInput &in) {
             in.sizeMode = 4;
             in.samples = 5;
             // With no preset selected the scale is left out and the call still succeeds.
             in.modele = -1;
         },
         ""},
        {"deinterlace on a ten-frame preview",
         [](PreviewChainInput &in) {
             in.deinterlace = true;
             // Ten samples is the last count at which yadif is dropped; the next case, with
             // eleven, keeps it.
             in.samples = 10;
             in.unsharp = true;
         },
         "-vf unsharp"},
        {"deinterlace on eleven frames comes first",
         [](PreviewChainInput &in) {
             in.deinterlace = true;
             in.samples = 11;
             in.vFlip = true;
         },
         "-vf yadif=0:-1:0,vflip"},
        {"zero crops with pad",
         [](PreviewChainInput &in) {
             in.cropLeft = in.cropTop = in.cropRight = in.cropBottom = QStringLiteral("0");
             in.padMode = true;
         },
         ""},
        {"crops adding up to zero",
         [](PreviewChainInput &in) {
             // The sum for the axis decides: 10 + -10 = 0, so no crop is written although both
             // fields are filled.
             in.cropLeft = QStringLiteral("10");
             in.cropRight = QStringLiteral("-10");
         },
         ""},
        {"free size with empty height",
         [](PreviewChainInput &in) {
             in.sizeMode = 1;
             // The height text goes in as it stands, so an empty one leaves nothing after the
             // colon.
             in.widthText = QStringLiteral("640");
         },
         "-vf scale=640:"},
        {"height only",
         [](PreviewChainInput &in) {
             in.sizeMode = 3;
             in.heightText = QStringLiteral("360");
         },
         "-vf scale=-2:360"},
        {"normal denoise adds nothing",
         [](PreviewChainInput &in) {
             in.denoise = 1;
             // The strength counts only with denoise 2; here even 500 adds no -nr.
             in.denoiseStrength = 500;
         },
         ""},
        {"3D denoise at zero", [](PreviewChainInput &in) { in.denoise = 2; }, "-vf hqdn3d"},
        {"everything in order",
         [](PreviewChainInput &in) {
             // Fields are set in no special order; the builder fixes it as unsharp, denoise,
             // flips, crop, pad, scale, then -nr. The pad offsets are 16 / 2 = 8 and 3 / 2 = 1.5.
             in.unsharp = true;
             in.denoise = 2;
             in.denoiseStrength = 7;
             in.hFlip = in.vFlip = true;
             in.cropLeft = QStringLiteral("16");
             in.cropBottom = QStringLiteral("3");
             in.padMode = true;
             in.sourceWidth = 320;
             in.sourceHeight = 240;
             in.sizeMode = 1;
             in.widthText = QStringLiteral("160");
             in.heightText = QStringLiteral("128");
         },
         "-vf unsharp,hqdn3d,hflip,vflip,crop=in_w-16:in_h-3:16:0,pad=320:240:8:1.5,scale=160:128 -nr 7"},
    };
    for (const ChainCase &c : cases) {
        // A fresh input for each case keeps settings from leaking into the next one.
        PreviewChainInput in;
        c.set(in);
        const auto out = PreviewFilterChain(in);
        EXPECT_FALSE(out.failed) << c.name;
        EXPECT_EQ(out.chain, QString::fromUtf8(c.chain)) << c.name;
    }
}

TEST(PreviewChain, NeedsTheOpenPreviewForDeinterlaceAndPresets) {
    PreviewChainInput in;
    in.hFlip = true;
    in.deinterlace = true;
    EXPECT_TRUE(PreviewFilterChain(in).failed);
    in.deinterlace = false;
    in.sizeMode = 4;
    const auto out = PreviewFilterChain(in);
    EXPECT_TRUE(out.failed);
    // A failure keeps the part built so far, with its trailing comma, so failed has to be read
    // before chain is used.
    EXPECT_EQ(out.chain, QStringLiteral("hflip,"));
}

#include "preview/previewframes.h"

TEST(PreviewFrames, PictureAreaShowsTheWholePictureCentred) {
    // 16:9 is wider than the area, so the width is kept: 570 / (16/9) is about 321, and the 27
    // spare rows put the top at 13. 4:3 is narrower: 348 * 4/3 = 464, leaving 53 on each side. A
    // ratio of 0 gives the full area.
    EXPECT_EQ(PreviewFrames::PictureArea(570, 348, 16.0 / 9), QRect(0, 13, 570, 321));
    EXPECT_EQ(PreviewFrames::PictureArea(570, 348, 4.0 / 3), QRect(53, 0, 464, 348));
    EXPECT_EQ(PreviewFrames::PictureArea(570, 348, 0), QRect(0, 0, 570, 348));
}
