#pragma once
// PAL or NTSC: which of the two families a source belongs to, for the
// targets and sizes that differ between them (DVD, DV, CIF, D1, DNxHD).

#include <QString>
#include <functional>

namespace Module1 {

// Asks mediainfo about a file (plain path) with an --Inform template.
// Empty: Module1::get_mediainfo. Tests give their own answers.
using MediaQuery = std::function<QString(const QString &path, const QString &templ)>;

// The source's frame rate: the recorded one (the row's, from mediainfo), or,
// when that is 0, the one the file itself gives; 0 when neither knows.
double SourceFrameRate(const QString &path, double recordedRate);

// A PAL rate: 25 or 50 frames a second.
bool IsPalRate(double rate);

// What mediainfo gives as the video standard of a file ("Video;%Standard%"),
// empty when it gives none.
QString VideoStandardOf(const QString &path, const MediaQuery &query = {});

// Whether a source is PAL. mediainfo's video standard decides when it gives
// one ("PAL" in it, or not); most MPEG-2, MPEG-4 and H.264 files carry none,
// and then the frame rate does: 25 or 50 is PAL, anything else NTSC. The
// rate is the recorded one, or the file's own when that is 0.
bool IsPalSource(const QString &path, double recordedRate, const MediaQuery &query = {});

} // namespace Module1
