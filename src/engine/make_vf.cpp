/*
 * Assembles the filter chain in the order ffmpeg will apply it: deinterlacing, sharpening,
 * denoising, flips, crop with optional padding, then scaling. Each filter is added with a trailing
 * comma, and the last comma is dropped once the chain is complete.
 */
#include "engine/make_ffmpeg.h"

namespace Module1 {

// Half a crop sum: "8" for 16, "7.5" for 15.
static QString halfOf(qint64 sum) {
    return sum % 2 == 0 ? QString::number(sum / 2) : QString::number(sum / 2.0, 'f', 1);
}

QString Make_VF(const Infofile &info) {
    QString chain;
    // Deinterlacing comes first, while the lines of the two fields are still where the source had
    // them.
    if (info.Deinterlace)
        chain += QStringLiteral("yadif=0:-1:0,");
    if (info.Unsharp)
        chain += QStringLiteral("unsharp,");
    if (info.DenoiseMode == 2)
        chain += QStringLiteral("hqdn3d,");
    if (info.FlipHorizontal)
        chain += QStringLiteral("hflip,");
    if (info.FlipVertical)
        chain += QStringLiteral("vflip,");

    // Left 10, right 6, top and bottom 8 give "crop=in_w-16:in_h-16:10:8". Padding a 720x576
    // source then adds "pad=720:576:8:8", which centres the picture instead of putting it back at
    // 10.
    const qint64 l = info.CropLeft, t = info.CropTop, r = info.CropRight, b = info.CropBottom;
    if (l + t + r + b > 0) {
        chain += QStringLiteral("crop=in_w-%1:in_h-%2:%3:%4,").arg(l + r).arg(t + b).arg(l).arg(t);
        if (info.PadMode)
            chain += QStringLiteral("pad=%1:%2:%3:%4,")
                         .arg(info.SourceWidth)
                         .arg(info.SourceHeight)
                         .arg(halfOf(l + r), halfOf(t + b));
    }

    // An automatic side is -2, not -1: it keeps the proportions and stays
    // even, which every 4:2:0 encoder needs.
    switch (info.SizeMode) {
    case 1:
        chain += QStringLiteral("scale=%1:%2,").arg(info.TargetWidth).arg(info.TargetHeight);
        break;
    case 2:
        chain += QStringLiteral("scale=%1:-2,").arg(info.TargetWidth);
        break;
    case 3:
        chain += QStringLiteral("scale=-2:%1,").arg(info.TargetHeight);
        break;
    case 4: {
        static const int heights[] = {320, 360, 576, 720, 1080};
        // Preset 3 gives "scale=-2:720"; an index outside the table adds no scaling.
        if (info.SizePreset >= 0 && info.SizePreset < 5)
            chain += QStringLiteral("scale=-2:%1,").arg(heights[info.SizePreset]);
        break;
    }
    default:
        break;
    }

    if (chain.endsWith(QLatin1Char(',')))
        chain.chop(1);
    if (!chain.isEmpty())
        chain.prepend(QStringLiteral("-vf "));
    // An encoder option, not a filter, so it follows the finished chain.
    if (info.DenoiseMode == 2 && info.DenoiseStrength > 0)
        chain += QStringLiteral(" -nr ") + QString::number(info.DenoiseStrength);
    return chain;
}

} // namespace Module1
