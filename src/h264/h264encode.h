#pragma once
// The "AVC H.264" tab's conversion of the ticked rows.

namespace Module1 {

// Converts every ticked row with libx264, one after another, with the tab's
// settings as they stand when it starts: pre-muxed first where asked
// (AVCHD), encoded in one, two or three runs in the run console, dated like
// its source when the preferences ask, and split into a video and an audio
// file when "De-muxage" is ticked. A run that fails or is stopped ends its
// row (later passes, demux and dating skipped, partial files deleted); one
// message at the end names the rows that did not succeed. A bitrate mode
// with a bitrate field that is no positive whole number converts nothing.
// It neither disables nor enables the window: its caller does.
void H264Encode();

} // namespace Module1
