#pragma once
// Clips whose every frame says which one it is: frame n is painted one flat
// colour computed from n, which survives lossy coding and is read back from
// the decoded picture.

#include "support/clips.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <ostream>

namespace QtKitTest {

struct KnownClip {
    QString name;           // for messages
    QString container;      // mp4 mkv mpg ...
    QString videoCodec;     // empty: the container's usual one
    QString rate = QStringLiteral("25");
    double duration = 2.0;
    int audioStreams = 0;
    QStringList extraOutputOptions;
    int width = 160;
    int height = 120;
};

// gtest prints a clip by its name.
void PrintTo(const KnownClip &clip, std::ostream *out);

// Makes (or finds in the cache) the clip; empty on failure (a test failure is added).
QString makeKnownClip(const KnownClip &clip);

// Number of the frame a decoded picture shows (-1 when the colour is not one of ours).
int frameNumberOf(const QImage &image);

// Clips used by several test files.
KnownClip h264LongGop();   // mp4, B-frames, a single key frame in 100 frames
KnownClip mpeg2OpenGop();  // MPEG-2 program stream, B-frames, open GOPs of 15
KnownClip mkvNtsc();       // Matroska, 30000/1001, millisecond timestamps
KnownClip h264TransportStream(); // MPEG-TS, B-frames, a single key frame in 75 frames

} // namespace QtKitTest
