#pragma once
// Reads the pictures of a movie's video track in order, once, as fast as the
// decoder goes: the frame loops of the recompression and the join.
//
// Pictures come upright and at square pixels: the width is kept and the
// height as shown is divided by the pixel aspect, then made even (an aspect
// of exactly 1, or none known, keeps the stored height). A caller may ask
// for any other size instead (setSize); the picture is then scaled to it
// straight, proportions not kept.
//
//   auto reader = QtKit::FrameReader::open(path, &why);
//   while (reader->next()) use(reader->picture(), reader->time());
//
// Not thread-safe (apart from its own prefetching thread); a reader may be
// made on one thread and used on another.

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

extern "C" {
#include <libavutil/rational.h>
}

namespace QtKit {

class FrameReader {
public:
    // Null, with a French reason, when the file has no picture to read.
    static std::unique_ptr<FrameReader> open(const QString &path, QString *error = nullptr);
    ~FrameReader();
    FrameReader(const FrameReader &) = delete;
    FrameReader &operator=(const FrameReader &) = delete;

    // The square-pixel size of a picture shown at `shown` with a pixel aspect.
    static QSize squareSize(QSize shown, AVRational pixelAspect);
    QSize squareSize() const;
    QSize shownSize() const;       // as stored, turned upright
    AVRational pixelAspect() const; // 0/1 when the file gives none

    // The size pictures come at (squareSize() until set).
    QSize size() const;
    void setSize(QSize size);

    double frameRate() const;      // the stream's, 0 when unknown
    double duration() const;       // the container's idea, seconds; 0 when unknown
    double firstTime() const;      // the first picture's time in the file, seconds

    // Decodes and converts up to `frames` pictures ahead on a thread of its
    // own, so that the caller's work on one picture overlaps the decoding of
    // the next ones. Called before the first next(); the size is fixed then.
    void prefetch(int frames = 4);

    // Moves to the next picture (the first at the first call); false at the
    // end or when the rest does not decode.
    bool next();
    QImage picture();              // the current picture, at size()
    double time() const;           // its start, seconds from the first picture
    long long index() const;       // 0 for the first picture

    struct Private;

private:
    FrameReader();
    std::unique_ptr<Private> d;
};

} // namespace QtKit
