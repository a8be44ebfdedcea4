#pragma once
// Thumbnails of the job list, made by ffmpeg: one frame, 64 pixels high, as
// wide as the source's aspect ratio gives, rounded down to an even width
// (ThumbnailWidth, medialist/addpicture.h).

#include <QImage>
#include <QString>

namespace Module1 {

// The ffmpeg command that writes one frame of a file, sized width x 64, as a
// JPEG picture to out (both plain paths).
QString ThumbnailCommand(const QString &ffmpeg, const QString &source, int width, const QString &out);

// Runs that command and reads the picture back; a null image when ffmpeg
// wrote none. Any earlier file at out is removed first, so an old picture is
// never taken for this one.
QImage MakeFfmpegThumbnail(const QString &ffmpeg, const QString &source, int width, const QString &out);

// The aspect a picture is seen at once the file's rotation (in degrees, as
// mediainfo gives it) is applied: a quarter turn swaps width and height, as
// ffmpeg turns the frame it writes.
double UprightAspect(double aspect, double rotation);

// The mediainfo template UprightAspectOf reads.
QString UprightAspectTemplate();
// The seen aspect of a file's video, from mediainfo (aspect and rotation).
double UprightAspectOf(const QString &source);

} // namespace Module1
