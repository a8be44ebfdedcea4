#pragma once
// A short summary of a media file read from ffmpeg's own description of its
// input, for the fast import.

#include <QString>

namespace Module1 {

// "format (video codec)*width*height*WxH*duration*display aspect*audio codec"
// for a file given by its shell path. The record stops at the first field it
// cannot fill: a file without sound gives six fields, one that ffmpeg cannot
// read "******". The second argument is accepted and not used.
QString get_ffmpeg_info(const QString &shellPath, const QString &unused = QString());

// The record made from a report that ffmpeg printed for "-i".
QString FfmpegProbeRecord(const QString &report);

} // namespace Module1
