#pragma once
// The ffmpeg command lines of one row of the "AVC H.264" conversion: pure
// functions of the tab's settings value and the row. Every piece is empty or
// begins with a blank; a command is the plain concatenation of its pieces.

#include "h264/h264settings.h"
#include "medialist/infofile.h"
#include "qtkit/timerange.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Module1 {

// What the builders need of one ticked row.
struct H264Row {
    QString source;      // shell path, as the job list keeps it
    QString destination; // shell path, as the job list keeps it
    Infofile info;
    QList<QTPlgTimeRange64> cutRanges;
    // The plain path ffmpeg reads: the source, or its pre-muxed stream.
    // Empty: the source.
    QString input;
    // The "-map" values of the chosen video and audio streams as ffmpeg
    // numbers them (engine/streamchoice.h); empty gives "0:#ID".
    QString videoMap;
    QString audioMap;
};

// The pieces of one row's commands.
struct H264RowJob {
    QString GopOptions;
    QString FrameRateOption;
    QString OutputPath; // plain path
    QString CutOptions;
    QString InputOptions;
    QString TuneOption;
    QString ProfileOption;
    QString DeviceOptions;
    QString ExtraOptions;
    QString AudioOptions; // with the stream maps in front, when mapped
    QString SizeFilter;
    QString EncoderOptions;
    // The multi-pass statistics: a prefix of its own in the private
    // Temporary folder, never a name beside the output.
    QString PassLogPrefix;
};

// One run of the row in the run console.
struct H264Run {
    QString title;
    QString command;
};

// GopOptions and FrameRateOption from the row's frame rate.
void ChooseGopOptions(H264RowJob &job, double frameRate);
// The output: the destination (plain path) without its extension, then
// ".MP4", ".MKV" or ".MOV" for those containers, else ".mp4".
QString MakeOutputPath(const QString &plainDestination, const QString &extension);
// " -ss S -t L" of the first cut range; empty without one. A row of several
// ranges is made one range at a time (engine/cutparts.h).
QString MakeCutOptions(const QList<QTPlgTimeRange64> &ranges);
QString MakeInputOptions(const QString &cutOptions, const QString &plainInput);
// Tune, profile, device preset and extra options; the Matroska preset gives
// the output the extension ".MKV".
void MakeX264Options(const H264Settings &s, H264RowJob &job);
// " -sn" for two subtitle streams or more, and the audio options. MP3 needs
// 16 kHz at least and AAC 256 kbit/s at most: s is corrected, for this row,
// the next ones and the window.
void MakeAudioOptions(H264Settings &s, const H264Row &row, H264RowJob &job);
void MakeSizeFilter(const H264Settings &s, const Infofile &info, H264RowJob &job);
// The picture size the row's output gets from the size preset (invalid when
// the source's size is needed and unknown).
QSize H264FrameSize(const H264Settings &s, const Infofile &info, const H264RowJob &job);
// A device preset names a level for its devices; a picture larger or faster
// than that level holds (a tablet's 1280x800) declares the least level that
// holds it instead, so that a player that checks it does not refuse the file.
void DeclareDeviceLevel(const H264Settings &s, const Infofile &info, H264RowJob &job);
// The encoder and rate-control part; bitrate: the kbit/s text of the
// bitrate modes (the row's own, else the tab's).
void MakeEncoderOptions(const H264Settings &s, const QString &bitrate, H264RowJob &job);

// The kbit/s of a bitrate mode: the row's own bitrate when it has one (above
// 0), else the tab's field.
QString H264BitrateText(const H264Settings &s, const Infofile &info);

// Every piece of the row, in the order of the steps. ffmpegPath: the quoted
// program. s may be corrected (MakeAudioOptions).
H264RowJob MakeH264RowJob(H264Settings &s, const H264Row &row);

// The pass-log prefix of the multi-pass modes (the job's PassLogPrefix).
QString H264PassLogPrefix(const H264RowJob &job);
// The files libx264 leaves under that prefix.
QStringList H264PassLogFiles(const H264RowJob &job);

// The encode runs of the row for the chosen mode, in order: one for the
// modes 0 to 2, two or three for the multi-pass modes, none for no mode.
QList<H264Run> H264EncodeRuns(const H264Settings &s, const H264Row &row, const H264RowJob &job,
                              const QString &ffmpegPath);

// The demux outputs (video, then audio) and their runs.
QStringList H264DemuxOutputs(const H264Settings &s, const H264RowJob &job);
QList<H264Run> H264DemuxRuns(const H264Settings &s, const H264Row &row, const H264RowJob &job,
                             const QString &ffmpegPath);

} // namespace Module1
