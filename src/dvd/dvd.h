#pragma once
// DVD-Video authoring from the ticked rows of the job list.

namespace Module1 {

// Makes a DVD-Video folder "dvd_video" (and its ISO image when asked) in a
// folder the user chooses: each ticked row is encoded to DVD MPEG-2 in the
// run console, the rows that succeeded become one program chain in list
// order, and one message at the end says what was made and which rows
// failed. It neither disables nor enables the main window: its caller does.
void create_dvd();

} // namespace Module1
