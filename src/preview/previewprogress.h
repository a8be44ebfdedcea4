#pragma once
// A preview command run through the shell on a local event loop, so the
// window that waits for it stays live: its progress goes on the window's bar,
// and Escape or the close box can stop it.

#include "core/wffmpeg.h"

#include <QString>

class QProgressBar;

namespace Framework {
class Shell;
}

namespace Module1 {

class PreviewProgress {
public:
    explicit PreviewProgress(QProgressBar *bar) : m_bar(bar) {}
    PreviewProgress(const PreviewProgress &) = delete;
    PreviewProgress &operator=(const PreviewProgress &) = delete;

    // Runs command until it ends or is stopped, with the bar shown. With an
    // expected length in seconds the bar follows ffmpeg's "time="; without
    // one it only says that work goes on.
    RunOutcome Run(const QString &command, int expectedSeconds);
    // Stops the run under way, whose outcome is then Stopped; nothing otherwise.
    void Stop();
    bool Running() const { return m_run != nullptr; }

private:
    QProgressBar *m_bar;
    Framework::Shell *m_run = nullptr;
    bool m_stopped = false;
};

} // namespace Module1
