#pragma once
// Which stream of a source ffmpeg must take for a stream that mediainfo named.
//
// mediainfo's IDs are ffmpeg's stream IDs only in QuickTime/MP4 files (track
// IDs) and transport streams (PIDs). Matroska numbers its tracks from 1,
// AVI counts streams from 0 and MPEG program streams name their stream IDs
// (0xE0, 0xC0, and 0xBD for every private stream), none of which "-map 0:#ID"
// finds. The H.264 tab picks its streams with the same function.

#include <QString>

namespace Module1 {
struct Infofile;
}

namespace Module1 {

enum class StreamKind { Video, Audio, Subtitle };

// The "-map" value for that stream: "0:#ID" where ffmpeg knows the stream by
// mediainfo's ID, else "0:N" with ffmpeg's own stream number. chosenIndex
// (the row's choice among the streams of that kind, from 0) decides where the
// ID names no single stream. A file that cannot be read keeps "0:#ID".
QString StreamSpecifier(const QString &path, StreamKind kind, int mediainfoID, int chosenIndex);

// The number libavformat gives the stream StreamSpecifier names, for a
// reader of our own; -1 when the file cannot be read or has no stream of
// that kind.
int StreamNumber(const QString &path, StreamKind kind, int mediainfoID, int chosenIndex);

// What makes ffmpeg read the sound a row chose from path, to stand after its
// input: " -map <picture> -map <sound>" for a source of several sound
// streams, " -an" added when the row chose none; "" when ffmpeg's own choice
// is the row's.
QString RowSoundMaps(const QString &path, const Infofile &info);

} // namespace Module1
