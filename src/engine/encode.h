#pragma once
// The batch conversion of the ticked rows of the job list.

#include <QString>

namespace Module1 {

// Converts every ticked row, one after another, with the settings the main
// window shows when it starts: copied unchanged in copy-only mode, else
// pre-muxed first where asked (AVCHD sources) and converted by ffmpeg in one
// or two passes in the run console. Each row either succeeds or fails on its
// own; one message at the end names the rows that did not succeed. It neither
// disables nor enables the window: its callers do.
void Encode();

// The program of a batch for the container's text: ffmpegdv for "DV" when
// the preference "compresseur" asks for it and it is there, else ffmpeg
// (ffmpeg64 for "compresseur" 1). A shell path.
QString EncodeProgram(const QString &extension);

} // namespace Module1
