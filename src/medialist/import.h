#pragma once
// Filling the job list: from an open dialog, from a folder, or from the
// camera volumes that are mounted. None of them disables the main window:
// their callers decide that.

namespace Module1 {

// Not available yet: each tells the user so and adds no row.
void import_file();
void import_dir();
void import_auto();

} // namespace Module1
