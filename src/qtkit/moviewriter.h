#pragma once
// Writes a QuickTime movie: one video track compressed picture by picture
// with one of the codecs of codeclist.h, and sound tracks copied packet for
// packet from a source file, interleaved with the pictures by time.
//
//   QtKit::MovieWriter writer;
//   if (!writer.open(path, {QStringLiteral("avc1"), 80}, QSize(640, 360), {25, 1}))
//       fail(writer.errorString());
//   writer.addSoundTracks(source, reader.firstTime());   // before the first picture
//   while (...) writer.appendPicture(image);              // each one frame long
//   if (!writer.finish()) fail(writer.errorString());
//
// The track's size and rate are the encoder's legal ones (size(), rate()):
// DV has its standard's size and rate (and pixels of its 4:3 frame), the
// 4:2:0 codecs an even size, Cinepak multiples of 4. A picture of another
// size than squareSize() is scaled into the track's, proportions kept as
// seen, centred on black. The file is written where
// asked, as it is: callers guard an older file of that name themselves
// (OutputGuard). Not thread-safe; one thread uses a writer.
//
// The colour conversion and the encoding run on a thread of the writer's
// own, a few pictures behind the caller: appendPicture returns once the
// picture is queued (it keeps a shared copy, so the caller may draw into
// its image next; only an image made over memory of the caller's own must
// stay unchanged until finish()), and returns false soon after the encoder
// or the file failed. finish() writes what is queued before it closes the
// file.

#include "qtkit/codeclist.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

namespace QtKit {

struct VideoCompression {
    QString type;      // four-character codec type, e.g. "avc1"
    int quality = 100; // 1 (lowest) to 100 (best)
};

// Whether a sound codec (libavcodec's short name) goes into a movie as it is.
bool soundFitsMovie(const QString &codec);

class MovieWriter {
public:
    MovieWriter();
    ~MovieWriter();
    MovieWriter(const MovieWriter &) = delete;
    MovieWriter &operator=(const MovieWriter &) = delete;

    // Creates the file with its video track. False, with a French reason,
    // for an unknown codec type, a rate that is not positive, an empty size
    // or a file that cannot be created.
    bool open(const QString &path, const VideoCompression &compression, QSize size, AVRational rate);

    // Adds one sound track per sound stream of the source whose codec a
    // movie holds (soundFitsMovie), to be copied unchanged. origin: the
    // source time, in seconds, that becomes the movie's time 0 (the time of
    // the first picture read). Only before the first picture. The count of
    // tracks added; -1 (with a reason) when the source cannot be read.
    int addSoundTracks(const QString &sourcePath, double origin);

    // Adds one sound track of PCM signed 16-bit, 48 kHz, stereo, that
    // appendSound fills (the join's: every source's sound is decoded into
    // this one format). Only before the first picture.
    bool addPcmSoundTrack();
    // Appends interleaved samples (two values a sample frame) behind what
    // the PCM track holds. False once anything failed.
    bool appendSound(const int16_t *samples, int frames);
    long long soundFrames() const;   // sample frames appended

    // Appends a picture one frame long. False once anything failed.
    bool appendPicture(const QImage &picture);

    // Flushes the encoder, copies the rest of the sound and closes the file.
    // False, with a reason, when anything failed on the way, or no picture
    // was appended; the file is then incomplete and the caller deletes it.
    bool finish();
    // Abandons the movie at once: the picture being encoded ends, the queued
    // ones are dropped, and the file is closed incomplete for the caller to
    // delete. Nothing more is written afterwards.
    void cancel();

    QString errorString() const;
    QSize size() const;
    // The track's frame at square pixels: pictures of this size fill it
    // (720x540 for DV, size() for the others).
    QSize squareSize() const;
    AVRational rate() const;
    long long frames() const;        // pictures appended
    double seconds() const;          // the video track's length so far

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace QtKit
