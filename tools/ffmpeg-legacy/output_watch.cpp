#include "output_watch.h"

#include <algorithm>
#include <array>

namespace LegacyFfmpeg {
namespace {

constexpr std::array<std::string_view, 2> kFailures = {"Error writing trailer of ", "Error closing file "};

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

OutputWatch::OutputWatch(std::vector<std::string> outputs, std::vector<std::string> echoes)
    : m_outputs(std::move(outputs)) {
    for (std::string &e : echoes)
        if (!e.empty()) {
            m_longestEcho = std::max(m_longestEcho, e.size());
            m_echoes.push_back(std::move(e));
        }
}

void OutputWatch::feed(std::string_view chunk) {
    if (m_failed || chunk.empty())
        return;
    m_pending.append(chunk);
    readLines(false);
}

void OutputWatch::finish() {
    if (m_failed)
        return;
    m_pending += '\n';
    readLines(true);
    m_pending.clear();
}

void OutputWatch::readLines(bool all) {
    // Where the inputs' names stand in the text: a line break inside one is
    // part of the name, and a line that starts with one is about that input.
    std::vector<std::pair<std::size_t, std::size_t>> echoes;
    for (const std::string &echo : m_echoes)
        for (std::size_t at = m_pending.find(echo); at != std::string::npos; at = m_pending.find(echo, at + 1))
            echoes.emplace_back(at, at + echo.size());
    auto insideEcho = [&](std::size_t pos) {
        return std::any_of(echoes.begin(), echoes.end(), [&](const auto &e) { return e.first <= pos && pos < e.second; });
    };
    auto echoStartsAt = [&](std::size_t pos) {
        return std::any_of(echoes.begin(), echoes.end(), [&](const auto &e) { return e.first == pos; });
    };
    std::size_t start = 0;
    for (std::size_t end = 0;; ++end) {
        // ffmpeg's progress line ends with a carriage return and the next
        // message follows it directly.
        end = m_pending.find_first_of("\r\n", end);
        // A line is read once everything an echo crossing its end could cover has arrived.
        if (end == std::string::npos || (!all && m_pending.size() - end - 1 < m_longestEcho))
            break;
        if (insideEcho(end))
            continue;
        if (!echoStartsAt(start))
            readLine(std::string_view(m_pending).substr(start, end - start));
        start = end + 1;
        if (m_failed)
            break;
    }
    m_pending.erase(0, start);
}

void OutputWatch::readLine(std::string_view line) {
    for (std::string_view phrase : kFailures) {
        if (!startsWith(line, phrase))
            continue;
        const std::string_view rest = line.substr(phrase.size());
        if (m_outputs.empty())
            m_failed = true;
        for (const std::string &output : m_outputs)
            if (startsWith(rest, output) && startsWith(rest.substr(output.size()), ": "))
                m_failed = true;
    }
}

} // namespace LegacyFfmpeg
