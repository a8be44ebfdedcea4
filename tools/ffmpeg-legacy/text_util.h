#pragma once
// Small text helpers shared by the adapter and the tsMuxeR stand-in.

#include <string>

namespace ToolText {

// The text without blanks, tabs and line ends at either end.
inline std::string trimmed(const std::string &s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

} // namespace ToolText
