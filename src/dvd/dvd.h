#pragma once
// DVD-Video authoring from the ticked rows of the job list.

namespace Module1 {

// Makes a DVD-Video folder (and an ISO image when asked) in a folder the
// user chooses. It neither disables nor enables the main window: its caller
// does. Not available yet: it tells the user so and writes nothing.
void create_dvd();

} // namespace Module1
