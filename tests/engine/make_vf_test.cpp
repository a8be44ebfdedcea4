/*
 * Checks the video filter options that Module1::Make_VF writes for an Infofile, comparing the
 * whole string. Each case starts from the same fresh 720x576 settings, changes a few fields
 * through its own function, and names itself if the result differs. An empty string means that no
 * option is written at all.
 */
#include "engine/make_ffmpeg.h"

#include <gtest/gtest.h>
#include <functional>

using Module1::Infofile;

namespace {

TEST(MakeVF, FilterChainCases) {
    struct Case {
        const char *what;
        std::function<void(Infofile &)> set;
        const char *expected;
    } cases[] = {
        {"import defaults", [](Infofile &) {}, ""},
        {"deinterlace", [](Infofile &i) { i.Deinterlace = true; }, "-vf yadif=0:-1:0"},
        {"crop and pad",
         [](Infofile &i) {
             // Both sides add up to the crop width, 8 + 8 = 16. Padding returns to the source size
             // and centres the picture at half the removed amount, 16 / 2 = 8.
             i.CropLeft = 8;
             i.CropRight = 8;
             i.PadMode = true;
         },
         "-vf crop=in_w-16:in_h-0:8:0,pad=720:576:8:0"},
        {"odd pad offset",
         [](Infofile &i) {
             // Halves are not rounded: (5 + 0) / 2 gives 2.5 across and (2 + 1) / 2 gives 1.5
             // down.
             i.CropLeft = 5;
             i.CropTop = 2;
             i.CropBottom = 1;
             i.PadMode = true;
         },
         "-vf crop=in_w-5:in_h-3:5:2,pad=720:576:2.5:1.5"},
        {"pad without crop", [](Infofile &i) { i.PadMode = true; }, ""},
        {"3D denoise, no strength", [](Infofile &i) { i.DenoiseMode = 2; }, "-vf hqdn3d"},
        {"3D denoise with strength",
         [](Infofile &i) {
             i.DenoiseMode = 2;
             i.DenoiseStrength = 300;
         },
         "-vf hqdn3d -nr 300"},
        {"normal denoise",
         [](Infofile &i) {
             // The strength counts only with mode 2; here 300 is set and still nothing is written.
             i.DenoiseMode = 1;
             i.DenoiseStrength = 300;
         },
         ""},
        {"free size",
         [](Infofile &i) {
             i.SizeMode = 1;
             i.TargetWidth = 640;
             i.TargetHeight = 360;
         },
         "-vf scale=640:360"},
        // An automatic side is even: -2.
        {"width",
         [](Infofile &i) {
             i.SizeMode = 2;
             i.TargetWidth = 640;
         },
         "-vf scale=640:-2"},
        {"height",
         [](Infofile &i) {
             i.SizeMode = 3;
             i.TargetHeight = 320;
         },
         "-vf scale=-2:320"},
        {"preset 576",
         [](Infofile &i) {
             // The preset is an index that selects a height: 2 gives 576, and 0 gives 320 in the
             // last case.
             i.SizeMode = 4;
             i.SizePreset = 2;
         },
         "-vf scale=-2:576"},
        {"preset out of range",
         [](Infofile &i) {
             i.SizeMode = 4;
             i.SizePreset = 7;
         },
         ""},
        {"size mode out of range",
         [](Infofile &i) {
             i.SizeMode = 9;
             i.TargetWidth = 640;
         },
         ""},
        {"negative crop written as is",
         [](Infofile &i) {
             i.CropLeft = -4;
             i.CropTop = 10;
         },
         "-vf crop=in_w--4:in_h-10:-4:10"},
        {"everything, in order",
         [](Infofile &i) {
             // Fixes the order of the chain: crop comes before pad, and scaling is last. The -nr
             // option follows after a space, not a comma, since it is not a filter.
             i.Deinterlace = i.Unsharp = i.FlipHorizontal = i.FlipVertical = i.PadMode = true;
             i.DenoiseMode = 2;
             i.DenoiseStrength = 4;
             i.CropLeft = i.CropTop = i.CropRight = i.CropBottom = 2;
             i.SizeMode = 4;
             i.SizePreset = 0;
         },
         "-vf yadif=0:-1:0,unsharp,hqdn3d,hflip,vflip,crop=in_w-4:in_h-4:2:2,pad=720:576:2:2,scale=-2:320 -nr 4"},
    };
    for (const Case &c : cases) {
        Infofile info;
        info.SourceWidth = 720;
        info.SourceHeight = 576;
        info.KeepAspect = true; // plays no part
        // Runs after the common values are set, so a case may override any of them.
        c.set(info);
        EXPECT_EQ(Module1::Make_VF(info).toStdString(), std::string(c.expected)) << c.what;
    }
}

} // namespace
