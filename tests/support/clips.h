#pragma once
// Short media made with ffmpeg's lavfi sources at test time, cached by their
// recipe in the build folder so each clip is made once.

#include <QString>
#include <QStringList>

namespace TestSupport {

struct ClipSpec {
    int width = 320;
    int height = 240;
    QString rate = QStringLiteral("25");   // frames per second, "30000/1001" allowed
    double duration = 2.0;                  // seconds
    int audioStreams = 1;                   // 0, 1 or 2 (tones of 440 and 880 Hz)
    bool subtitle = false;                  // a text subtitle stream (mkv, mp4, mov)
    QString container = QStringLiteral("mp4"); // mp4 mov mkv avi mpg ts m2ts dv
    bool interlaced = false;                // top field first
    QString videoCodec;                     // empty: the container's usual one
    QString audioCodec;                     // empty: the container's usual one
    QString extraVideoFilter;               // appended to the source's filter chain
    QStringList extraOutputOptions;         // e.g. {"-g", "50"}
    QString name = QStringLiteral("clip");  // file name without extension
};

// The folder where generated clips are kept between tests and test programs.
QString clipCacheDir();

// Path of the clip, made on first request; an empty string and a test failure
// when ffmpeg could not make it.
QString makeClip(const ClipSpec &spec = ClipSpec());

// Copies a clip to a new path (for names a recipe cannot carry, such as hostile ones).
QString copyClipTo(const QString &clip, const QString &destination);

// A stream copy of a clip whose video says it is to be turned by `degrees`,
// as a phone writes it; empty when ffmpeg fails.
QString turnedCopy(const QString &clip, int degrees, const QString &destination);

// A stream copy of a clip played `times` times over, one after the other: a
// long file made in a moment; empty when ffmpeg fails.
QString loopedCopy(const QString &clip, int times, const QString &destination);

struct StreamInfo {
    QString type;   // video, audio, subtitle
    QString codec;  // codec_name
    int width = 0;
    int height = 0;
    QString fieldOrder;
    int id = 0;     // container stream id (PID in transport streams)
    QString tag;    // codec_tag_string: the container's four characters ("mjpa", "rle ")
    QString rate;   // r_frame_rate as ffprobe writes it ("30000/1001")
    double duration = 0; // the stream's own length, seconds
    QString sampleAspect; // the shape of a pixel as a player takes it ("16/15"), empty when unknown
};

struct ProbeInfo {
    bool ok = false;
    QString formatName;
    double duration = 0;   // seconds
    double frameRate = 0;  // of the first video stream
    qint64 frames = 0;     // counted frames of the first video stream (0 when not asked)
    QList<StreamInfo> streams;
    int count(const QString &type) const;
    const StreamInfo *first(const QString &type) const;
};

// Whether ffmpeg decodes one stream of a file ("0:a", "0:v") to its end
// without a single error message.
bool decodesCleanly(const QString &path, const QString &stream);

// Reads a file's streams as ffprobe reports them; countFrames decodes the
// video to count its frames.
ProbeInfo probe(const QString &path, bool countFrames = false);

} // namespace TestSupport
