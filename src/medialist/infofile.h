#pragma once
// The per-row record of the job list: what is known of a source file and the
// video settings chosen for it. Rows keep it by value; whoever changes it
// copies it out, edits the copy and stores the whole record back.
//
// Its packed form is 162 bytes, little-endian, fields in declaration order:
// integers 4 bytes, Booleans 1 byte, reals 8-byte IEEE doubles, the Guid a
// 36-byte text.

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace Module1 {

struct Infofile {
    QString Guid;                 // 36 characters, names the row's preview folder
    int32_t SourceWidth = 0;
    int32_t SourceHeight = 0;
    int32_t TargetWidth = 0;
    int32_t TargetHeight = 0;
    int32_t SizeMode = 0;         // 0 source, 1 free, 2 width, 3 height, 4 preset
    bool KeepAspect = false;
    bool FlipVertical = false;
    bool FlipHorizontal = false;
    bool Deinterlace = false;
    bool Unsharp = false;
    int32_t DenoiseMode = 0;      // 0 none, 1 normal, 2 3D
    int32_t DenoiseStrength = 0;
    int32_t CropLeft = 0;
    int32_t CropTop = 0;
    int32_t CropRight = 0;
    int32_t CropBottom = 0;
    int32_t SizePreset = 0;       // 0 320p .. 4 1080
    double PixelAspect = 0;
    double DisplayAspect = 0;
    bool PadMode = false;
    double DurationMs = 0;
    double FrameRate = 0;
    int32_t VideoBitrate = 0;     // kbit/s for this file alone; -1 none
    int32_t AudioLastIndex = 0;
    int32_t AudioStream = 0;      // -1 no audio
    int32_t SubtitleLastIndex = 0;
    int32_t SubtitleStream = 0;   // -1 none
    int32_t VideoStreamID = 0;
    int32_t AudioStreamID = 0;
    int32_t SubtitleStreamID = 0;
    int32_t VideoLastIndex = 0;
    int32_t VideoStream = 0;      // -1 none

    static constexpr int PackedSize = 162;
    static constexpr int GuidSize = 36;

    // The packed form. A Guid longer than 36 bytes of UTF-8 is cut; a shorter
    // one is padded with zero bytes.
    QByteArray Write() const;
    // Reads the packed form; nothing when fewer than 162 bytes are given.
    static std::optional<Infofile> Read(QByteArrayView bytes);

    bool operator==(const Infofile &) const = default;
};

// A record read from a movie seen upright at `upright`: when that is the
// stored picture turned a quarter (a portrait phone video), its sizes and
// aspects are turned too, so crops, pads and sizes apply to the picture
// ffmpeg turns upright before any filter.
void TurnToUpright(Infofile &info, QSize upright);

// The record of a new row, from its media summary and stream lists: the
// source size, aspects, duration and frame rate read from the summary, the
// first stream of each kind chosen, no per-file bitrate, aspect kept.
Infofile MakeInfofile(const QString &guid, const QString &mediaSummary,
                      const QStringList &audioStreams, const QStringList &subtitleStreams,
                      const QStringList &videoStreams);

} // namespace Module1

Q_DECLARE_METATYPE(Module1::Infofile)
