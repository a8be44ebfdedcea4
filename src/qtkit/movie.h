#pragma once
// A movie file opened for reading: what it is (size, duration, time scale,
// tracks) and its pictures (the poster frame, the frame at any time).
//
// Times are 64-bit counts of units of timeScale() from the movie's first
// frame. A movie that cannot be read is still an object, whose isValid() is
// false; openAsMovie() gives no object at all for such a file.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace QtKit {

struct Track {
    enum class Type { Video, Audio, Subtitle, Data, Other };
    Type type = Type::Other;
    QString codec;   // libavcodec's short name ("h264", "aac", ...)
    int index = 0;   // the stream's number in the file
};

// Why the video of a file is refused for its picture size (more than 8192
// pixels on a side), in French; empty when it is not, or when the file is no
// movie at all. The size is read from the container's header, or from a
// probe whose decoders refuse such pictures before decoding them: quick, where
// decoding one picture would take seconds and gigabytes.
QString PictureSizeRefusal(const QString &path);

class Movie {
public:
    explicit Movie(const QString &path);
    ~Movie();
    Movie(const Movie &) = delete;
    Movie &operator=(const Movie &) = delete;

    // The movie, or null when the file is not one this layer can play.
    static std::shared_ptr<Movie> openAsMovie(const QString &path);

    // The file opened, has a video track, its decoder exists and a frame
    // decodes (the first one is decoded here when none has been yet). What a
    // movie reports before this is asked holds while it stays valid.
    bool isValid() const;
    QString path() const;
    // Why the movie is not valid, in French (empty when it is).
    QString errorString() const;
    // The reason, in French, when the movie was refused for the size of its
    // pictures (more than 8192 pixels on a side); empty otherwise.
    QString sizeRefusal() const;

    // Picture size as shown (a portrait phone video is taller than wide; at
    // most 8192 on a side, or the movie is not valid); ratio() is
    // width / height, 0 when the height is 0.
    int width() const;
    int height() const;
    QSize size() const { return QSize(width(), height()); }
    double ratio() const;
    // Width / height as the picture is meant to be seen (pixel aspect applied).
    double displayRatio() const;

    int timeScale() const;       // units per second
    qint64 duration() const;     // in units
    double durationInSeconds() const;
    double frameRate() const;    // frames per second, 0 when unknown
    // Where time 0 lies in the file's own time, in seconds: what ffmpeg's
    // -ss takes to begin a conversion on the movie's first frame.
    double startInFile() const;
    qint64 frameDuration() const; // one frame in units (at least 1 for a valid movie)
    // Exact number of frames: the container's count, else the video packets
    // counted once (which reads the whole file).
    qint64 frameCount();

    // Poster time, in units; 0 when the movie opens.
    qint64 posterTime() const;
    void setPosterTime(qint64 time);
    // The frame whose interval holds the poster time (the last frame for a
    // time at or past the end), upright at size(), or converted straight to
    // the size asked for (a thumbnail never exists at full size). Null when
    // not valid.
    QImage posterFrame(QSize size = QSize());
    // The frame whose interval holds a time, clamped as for the poster.
    QImage frameAt(qint64 time, QSize size = QSize());

    QList<Track> tracks() const;
    bool hasAudio() const;
    // libavcodec's short name of the video track shown ("mpeg2video", ...);
    // empty when the movie is not valid.
    QString videoCodec() const;
    // Whether the first frame is marked as interlaced (two fields taken one
    // after the other); false when the movie is not valid.
    bool interlaced() const;
    // Whether the first frame shows its top field first (meaningful for an
    // interlaced one).
    bool topFieldFirst() const;
    // libavutil's name of the decoded pictures' pixel format ("yuv420p",
    // "yuv422p"); empty when the movie is not valid.
    QString pixelFormat() const;
    // libavcodec's name of the video's profile ("Main", "4:2:2"); empty when
    // unknown.
    QString videoProfile() const;

    // What the video packets tell of the stream without decoding it: the
    // most bits in any second of pictures and the longest run of pictures
    // from one key frame to the next. Reads the whole file, so it is meant
    // for a worker thread: progress, when given, hears now and then the share
    // of the file read (0 to 1) and stops the read by returning false.
    struct PacketScan {
        bool ok = false;        // the file was read to its end
        bool stopped = false;   // progress asked to stop
        double peakBitRate = 0; // bits a second
        int longestGop = 0;     // pictures
    };
    using ScanProgress = std::function<bool(double share)>;
    PacketScan scanVideoPackets(const ScanProgress &progress = {}) const;

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};

} // namespace QtKit
