#pragma once
// The inside of a Movie, shared with the classes of this folder that play it.

#include "qtkit/frameconverter.h"
#include "qtkit/movie.h"
#include "qtkit/videodecoder.h"

#include <algorithm>

namespace QtKit {

struct Movie::Private {
    QString path;
    QString error;
    QString sizeRefusal;
    std::shared_ptr<detail::MediaFile> file;
    std::unique_ptr<detail::VideoDecoder> decoder; // GUI thread: posters and steps
    detail::FrameConverter converter;
    detail::Orientation orientation;
    detail::TimeMap map;

    int width = 0;
    int height = 0;
    double sampleAspect = 1.0;
    double frameRate = 0;
    qint64 frameDuration = 0; // units
    qint64 duration = -1;     // units; worked out on first request
    qint64 frameCount = -1;   // counted on first request
    qint64 posterTime = 0;
    double startInFile = 0;   // seconds
    QList<Track> tracks;
    int audioStream = -1;     // the track sound plays from, -1 for none

    // The last picture made, by the start of its frame.
    int64_t imagePts = AV_NOPTS_VALUE;
    QImage image;

    int validity = -1; // -1 until a frame has decoded or failed to

    // Valid once a frame has decoded: decodes the first one when none has.
    bool valid();
    qint64 exactDuration();
    // The frame whose interval holds a movie time (clamped to the movie); a
    // picture is wanted on its own (a poster), not as a step of a walk.
    const AVFrame *frameAtTime(qint64 time, bool picture = false);
    // Its picture upright, at the shown size or at the size asked for, kept
    // for the next request of the same frame at the same size.
    QImage imageOf(const AVFrame *frame, QSize size = QSize());
    // The movie time of a frame's start, inside the movie.
    qint64 startOf(const AVFrame *frame) const { return std::max<qint64>(0, map.toMovie(frame->pts)); }
    qint64 countFrames();
};

} // namespace QtKit
