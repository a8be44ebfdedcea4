#include "medialist/thumbnail.h"

#include "core/helpers.h"
#include "framework/shell.h"

#include <QFile>
#include <cmath>

namespace Module1 {

int ThumbnailWidth(double aspect) {
    if (aspect == 0 || !std::isfinite(aspect))
        aspect = 1.3333333333333333;
    const double w = std::floor(64 * aspect);
    // A negative or absurd aspect is no picture shape: fall back to 4:3.
    if (w < 2 || w > 4096)
        return ThumbnailWidth(0);
    const int width = static_cast<int>(w);
    return width - (width % 2);
}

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

} // namespace Module1
