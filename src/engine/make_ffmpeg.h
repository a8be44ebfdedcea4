#pragma once
// The argument string of one row's ffmpeg run, and the row's own filter chain.
//
// Call it off or on the GUI thread with a settings value read once on the GUI
// thread (engine/conversionsettings.h has the whole calling sequence):
//
//   FfmpegArguments a = make_ffmpeg(settings, row.SourcePath, row.DestinationPath,
//                                   row.Info, row.CutRanges);
//   command = get_cmd_soft("ffmpeg") + a.arguments;   // arguments begin with a blank
//   settings = a.settings;                             // carry the forced popups on
//   ApplyForcedSettings(window, a.settings);           // later, on the GUI thread
//
// Source and destination are shell paths as the job list keeps them. The
// destination's missing folders are created. Every path in the result is
// quoted with Module1::Quote.

#include "engine/conversionsettings.h"
#include "engine/videostandard.h"
#include "medialist/infofile.h"
#include "qtkit/timerange.h"

#include <QList>
#include <QString>
#include <functional>

namespace Module1 {

struct FfmpegArguments {
    // ffmpeg's arguments without the program, beginning with a blank.
    QString arguments;
    // The settings after the companions that the codec and size choices force
    // (audio codec, rates, size, aspect, "Désentrelacer"): the next row is
    // built from them, and the window shows them (ApplyForcedSettings).
    ConversionSettings settings;
};

// One row: its source and destination (shell paths), its record and its cut
// ranges (only the first one counts; none for no cut).
FfmpegArguments make_ffmpeg(const ConversionSettings &settings, const QString &source,
                            const QString &destination, Infofile info,
                            const QList<QTPlgTimeRange64> &ranges, const MediaQuery &query = {});

// The row's filter chain, "-vf ..." (with " -nr N" after it for the 3D
// denoiser), or empty when the row asks for no filter. Pure text.
QString Make_VF(const Infofile &info);

} // namespace Module1
