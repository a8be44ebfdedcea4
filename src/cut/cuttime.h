#pragma once
// Reading a time typed in the cut window's time entry.

#include <QString>

#include <optional>

namespace CutTime {

// What the entry holds: a time h:m:s.f found anywhere in the text (a ","
// reads as "."), else a plain number of seconds. No value for anything else.
std::optional<double> ParseEntry(const QString &text);

} // namespace CutTime
