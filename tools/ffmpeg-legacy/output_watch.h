#pragma once
// What ffmpeg says on its standard error that its exit code does not tell:
// ffmpeg 5.1 ends with 0 after "Error writing trailer of ..." or "Error closing
// file ...", which is what a full disk gives. The text arrives in pieces, so
// a message split between two reads is still found.

#include <string>
#include <string_view>

namespace LegacyFfmpeg {

class OutputWatch {
public:
    void feed(std::string_view chunk);
    // True once ffmpeg said it could not finish writing or close an output.
    bool outputFailed() const { return m_failed; }

private:
    std::string m_tail;  // the end of what came before, for messages split in two
    bool m_failed = false;
};

} // namespace LegacyFfmpeg
