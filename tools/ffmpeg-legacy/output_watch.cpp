#include "output_watch.h"

#include <algorithm>
#include <array>

namespace LegacyFfmpeg {
namespace {

constexpr std::array<std::string_view, 2> kFailures = {"Error writing trailer of ", "Error closing file "};

constexpr std::size_t longest() {
    std::size_t n = 0;
    for (std::string_view s : kFailures)
        n = std::max(n, s.size());
    return n;
}

} // namespace

void OutputWatch::feed(std::string_view chunk) {
    if (m_failed || chunk.empty())
        return;
    std::string text = m_tail;
    text.append(chunk);
    for (std::string_view message : kFailures)
        if (text.find(message) != std::string::npos) {
            m_failed = true;
            return;
        }
    const std::size_t keep = std::min(text.size(), longest() - 1);
    m_tail = text.substr(text.size() - keep);
}

} // namespace LegacyFfmpeg
