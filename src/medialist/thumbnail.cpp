/*
 * Makes a one-frame picture of a source by running ffmpeg, and works out the aspect that picture
 * should have. UprightAspectOf asks mediainfo for sizes, pixel aspect and rotation in one answer,
 * and UprightAspect turns the result. The caller derives the width from that aspect and passes it
 * to MakeFfmpegThumbnail.
 */
#include "medialist/thumbnail.h"

#include "core/helpers.h"
#include "core/tools.h"
#include "framework/text.h"
#include "framework/shell.h"

#include <QFile>
#include <cmath>

namespace Module1 {

QString ThumbnailCommand(const QString &ffmpeg, const QString &source, int width, const QString &out) {
    return ffmpeg + QStringLiteral(" -y -i ") + Quote(source) + QStringLiteral(" -s ")
        + QString::number(width) + QStringLiteral("x64 -vframes 1 -f mjpeg ") + Quote(out);
}

QImage MakeFfmpegThumbnail(const QString &ffmpeg, const QString &source, int width, const QString &out) {
    QFile::remove(out);
    Framework::Shell::Run(ThumbnailCommand(ffmpeg, source, width, out));
    QImage picture(out);
    return picture;
}

double UprightAspect(double aspect, double rotation) {
    // The nearest count of quarter turns: 90 gives 1, 270 gives 3, 180 gives 2. Only odd counts
    // within one degree swap the sides; 45 rounds to 1 but is 45 degrees off, so the aspect stays.
    // The test is != 0 because -90 gives a remainder of -1.
    const long quarter = std::lround(rotation / 90.0);
    if (aspect > 0 && std::isfinite(aspect) && std::fabs(rotation - 90.0 * quarter) < 1.0 && quarter % 2 != 0)
        return 1.0 / aspect;
    return aspect;
}

QString UprightAspectTemplate() {
    // The order of the four values is what UprightAspectOf counts on when it reads fields 1 to 4.
    return QStringLiteral("Video;%Width%*%Height%*%PixelAspectRatio%*%Rotation%");
}

double UprightAspectOf(const QString &source) {
    // From the sizes rather than the aspect mediainfo rounds to three places,
    // so a turned 16:9 picture is exactly 9:16.
    const QString answer = get_mediainfo(source, UprightAspectTemplate());
    auto field = [&](int n) { return Framework::Text::Val(Framework::Text::NthField(answer, QStringLiteral("*"), n)); };
    const double height = field(2);
    // 1920x1080 with pixel aspect 1 gives 1.778, and a rotation of 90 then makes it 0.5625.
    // Without a height the aspect is 0, which UprightAspect hands back unchanged.
    const double aspect = height > 0 ? field(1) * field(3) / height : 0.0;
    return UprightAspect(aspect, field(4));
}

} // namespace Module1
