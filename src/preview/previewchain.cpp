/*
 * Turns the preview controls' values into one string of ffmpeg arguments. Each step appends its
 * filter with a trailing comma, in the order ffmpeg will apply them, and the end of the function
 * trims the last comma and puts the option in front. The two settings that depend on an open fast
 * preview break off with the failed flag instead.
 */
#include "preview/previewchain.h"

#include "framework/text.h"

namespace Module1 {

QString ChainNumber(double value) {
    return QString::number(value, 'g', 15);
}

int PresetHeight(int modele) {
    static const int heights[] = {320, 360, 576, 720, 1080};
    return modele >= 0 && modele < 5 ? heights[modele] : 0;
}

PreviewChain PreviewFilterChain(const PreviewChainInput &in) {
    QString vf;
    // The deinterlacer and the preset size both need the open fast preview.
    if (in.deinterlace && !in.samples)
        return {vf, true};
    // A preview of 10 frames or fewer is left without yadif, but that is no failure.
    if (in.deinterlace && *in.samples > 10)
        vf += QStringLiteral("yadif=0:-1:0,");
    if (in.unsharp)
        vf += QStringLiteral("unsharp,");
    if (in.denoise == 2)
        vf += QStringLiteral("hqdn3d,");
    if (in.hFlip)
        vf += QStringLiteral("hflip,");
    if (in.vFlip)
        vf += QStringLiteral("vflip,");

    const double l = Framework::Text::Val(in.cropLeft);
    const double t = Framework::Text::Val(in.cropTop);
    const double r = Framework::Text::Val(in.cropRight);
    const double b = Framework::Text::Val(in.cropBottom);
    if (l + t + r + b > 0) {
        // Left 10, right 6, top 4 and bottom 0 give crop=in_w-16:in_h-4:10:4; padding on a
        // 1920x1080 source then adds pad=1920:1080:8:2, which centres the picture.
        vf += QStringLiteral("crop=in_w-%1:in_h-%2:%3:%4,")
                  .arg(ChainNumber(l + r), ChainNumber(t + b), ChainNumber(l), ChainNumber(t));
        if (in.padMode)
            vf += QStringLiteral("pad=%1:%2:%3:%4,")
                      .arg(in.sourceWidth)
                      .arg(in.sourceHeight)
                      .arg(ChainNumber((l + r) / 2), ChainNumber((t + b) / 2));
    }

    // An automatic dimension is -2: the encoder needs it even.
    switch (in.sizeMode) {
    case 1:
        vf += QStringLiteral("scale=") + in.widthText + QLatin1Char(':') + in.heightText + QLatin1Char(',');
        break;
    case 2:
        vf += QStringLiteral("scale=") + in.widthText + QStringLiteral(":-2,");
        break;
    case 3:
        vf += QStringLiteral("scale=-2:") + in.heightText + QLatin1Char(',');
        break;
    case 4: {
        if (!in.samples)
            return {vf, true};
        // An index outside the presets gives height 0 and so adds no scale.
        if (const int height = PresetHeight(in.modele))
            vf += QStringLiteral("scale=-2:%1,").arg(height);
        break;
    }
    default:
        break;
    }

    if (vf.endsWith(QLatin1Char(',')))
        vf.chop(1);
    if (!vf.isEmpty())
        vf.prepend(QStringLiteral("-vf "));
    // -nr is an option of its own, so it goes on after the filter list is closed.
    if (in.denoise == 2 && in.denoiseStrength > 0)
        vf += QStringLiteral(" -nr ") + QString::number(in.denoiseStrength);
    return {vf, false};
}

} // namespace Module1
