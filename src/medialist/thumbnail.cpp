#include "medialist/thumbnail.h"

#include "core/helpers.h"
#include "framework/shell.h"

#include <QFile>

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

} // namespace Module1
