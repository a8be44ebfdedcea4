#pragma once
// The text records a job-list row carries: its media summary (cell tag 1) and
// its stream lists (tags 5, 6 and 7).
//
// A media summary is the "*"-joined output of four mediainfo queries; its
// fields are numbered from 1, and the tail "*dar..*par..*framerate.." holds
// the aspects and frame rate. Shorter forms (the quick-import placeholder,
// the ffmpeg probe record, the refresh thread's summary) have seven fields
// and no tail: reading beyond them gives the empty text, and 0.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace MediaSummary {

// Field numbers of a summary made from a source with one video and one
// audio stream.
enum Field : int {
    ContainerFormat = 1,
    FormatString,
    FormatProfile,
    CodecID,
    DurationString,
    DurationClock,
    DurationMs,
    VideoCount,
    AudioCount,
    VideoFormat,
    VideoCodecInfo,
    Width,
    Height,
    Dimensions,
    FrameCount,
    FrameRateValue,
    DisplayAspectString,
    PixelAspectValue,
    VideoBitRateString,
    FrameRateString,
    ScanType,
    ScanTypeString,
    AudioFormat,
    AudioBitRateString,
    SamplingRateString,
    ChannelsString,
};

// The placeholder written when quick import skips probing.
inline const QString Placeholder = QStringLiteral("Non Renseigné******");

// Field n (1-based) of a summary; empty beyond the last field.
QString Field(const QString &summary, int n);
// The number at the start of field n; 0 when there is none.
double Number(const QString &summary, int n);
// The number after the first "*dar", "*par" or "*framerate" (give the name
// without the star); 0 when the summary has no such tail piece.
double Tail(const QString &summary, const QString &name);

} // namespace MediaSummary

namespace Module1 {

// One mediainfo stream query's output as a list, one element per stream:
// split at line ends, for audio the first ", Language= ()" of each element
// dropped, and the list cut before its first blank element.
QStringList StreamList(const QString &queryOutput, bool audio);
// The container ID of a stream list element: the number after its first
// "ID="; 0 when there is none.
int32_t StreamID(const QString &element);
// A real number as a 32-bit integer, its fraction dropped (0 when out of range).
int32_t ToInt32(double value);

} // namespace Module1
