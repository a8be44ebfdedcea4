#pragma once
// Module-level values that start-up gives their initial values before any
// window exists.

#include <QString>
#include <array>
#include <cstdint>

namespace Module1 {

// The standard frame sizes offered by the join page, each "name*width*height";
// fifteen entries, filled once by the application's opening.
extern std::array<QString, 15> resolutions;
// A QuickTime compression settings dialog is pending for the next recompression.
extern bool ViewQtprefs;
// The preview window's fast-preview mode.
extern int32_t mode_preview;

// Start-up values: empty resolutions, no pending dialog, preview mode 1, an
// empty settings clipboard.
void _InitModuleValues();

} // namespace Module1
