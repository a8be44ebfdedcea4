#pragma once
// What ffmpeg says on its standard error that its exit code does not tell:
// ffmpeg 5.1 ends with 0 after "Error writing trailer of <file>: ..." or
// "Error closing file <file>: ...", which is what a full disk gives.
//
// Only ffmpeg's own lines count: a line that starts with one of those phrases
// followed by the exact name of a file it was asked to write. ffmpeg also
// repeats the inputs' names and their tags, which may hold the same words (a
// film called "Error closing file du mariage.mov"): tags are shown indented,
// and the inputs' names are taken out of the text before it is read, even
// one holding a line break. The text arrives in pieces, so a message split
// between two reads is still found.

#include <string>
#include <string_view>
#include <vector>

namespace LegacyFfmpeg {

class OutputWatch {
public:
    // outputs: the files ffmpeg writes, as its command line names them (none
    // known: the phrases are enough). echoes: the texts ffmpeg repeats that
    // are not its own words, the inputs' names.
    explicit OutputWatch(std::vector<std::string> outputs = {}, std::vector<std::string> echoes = {});

    void feed(std::string_view chunk);
    // The text has ended: what is left is read as the last line.
    void finish();
    // True once ffmpeg said it could not finish writing or close an output.
    bool outputFailed() const { return m_failed; }

private:
    void readLines(bool all);
    void readLine(std::string_view line);

    std::vector<std::string> m_outputs;
    std::vector<std::string> m_echoes;
    std::size_t m_longestEcho = 0;
    std::string m_pending;  // from the start of a line on, not read yet
    bool m_failed = false;
};

} // namespace LegacyFfmpeg
