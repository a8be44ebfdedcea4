#pragma once
// The batch conversion of the ticked rows of the job list.

namespace Module1 {

// Converts every ticked row, one after another, with the settings the main
// window shows. It neither disables nor enables the window: its callers do.
// Not available yet: it tells the user so and converts nothing.
void Encode();

} // namespace Module1
