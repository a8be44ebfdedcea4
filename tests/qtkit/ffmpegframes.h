#pragma once
// What ffmpeg itself shows of a clip: every frame it decodes, in the order and
// at the time it presents them (its own time, from the file's start), with the
// picture turned upright as its conversions turn it. Tests hold the movie
// layer to this.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace QtKitTest {

// Each frame of these clips is one flat colour that says its number (as in
// knownclips.h), with a white block in its top left corner, so the picture's
// orientation can be read back too.
QString numberedWithCornerFilter();

// Which corner of a picture is white: 0 top left, 1 top right, 2 bottom
// left, 3 bottom right; -1 when none or several are.
int whiteCorner(const QImage &image);

struct ReferenceFrame {
    double time = 0; // seconds, ffmpeg's time (converting picture and sound)
    int number = -1; // by its colour
    int corner = -1;
    QSize size;      // as ffmpeg presents it (turned upright)
};

// ffmpeg's frames of the file's first video stream; empty (and a test
// failure) when ffmpeg fails.
QList<ReferenceFrame> ffmpegFrames(const QString &path);

// A clip made by ffmpeg from another one (a stream copy, a retag), cached
// beside the test clips by its recipe.
QString derivedClip(const QString &source, const QString &name, const QStringList &inputOptions,
                    const QStringList &outputOptions, const QString &extension);

// The bytes of a clip from a point on (rounded down to a whole number of
// chunk bytes), as a recording that began in the middle of a stream.
QString tailOfClip(const QString &source, const QString &name, double fraction, int chunk);

} // namespace QtKitTest
