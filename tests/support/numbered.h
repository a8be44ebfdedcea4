#pragma once
// Clips whose every frame carries its number as its grey level (frame n is
// grey n, at 25 frames a second), so a converted file's pictures tell which
// frames of the source it holds.

#include <QString>

namespace TestSupport {

// A 160x120 numbered clip of that many seconds (at most 10: grey stops at 255), with sound.
QString numberedClip(double seconds);

// The grey level at the middle of the picture shown at that time of a movie;
// -1 when there is none.
int greyAt(const QString &movie, double seconds);

} // namespace TestSupport
