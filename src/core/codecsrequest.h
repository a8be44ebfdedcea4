#pragma once
// Asks ffmpeg for its "-codecs" report without blocking the GUI thread: the
// main window opens at once and fills its codec popup when the answer comes.
// The answer is kept like get_ffmpeg_format's, so later asks read it back.

#include "core/tools.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace Framework {
class Shell;
}

namespace Module1 {

class CodecsRequest : public QObject {
    Q_OBJECT
public:
    // How long the ask may take before it counts as failed.
    static constexpr int kLimitMs = 20 * 1000;

    explicit CodecsRequest(QObject *parent = nullptr);
    ~CodecsRequest() override;

    // Starts the ask. A report already kept for the current ffmpeg, or a
    // shell that cannot start, ends it at once: ready() comes before Start
    // returns.
    void Start();
    bool IsReady() const { return m_ready; }
    // Waits, serving no events, until the answer is there or limitMs have
    // passed; then the ask is given up as failed. True when it answered.
    bool Wait(int limitMs);
    // The report; nothing when ffmpeg could not be run or did not answer.
    const std::optional<QString> &Report() const { return m_report; }
    // The shell path of the ffmpeg asked.
    QString Program() const { return m_query.program; }

signals:
    // The ask has ended, answered or failed (Report() tells).
    void ready();

private:
    void finish(std::optional<QString> report);

    CodecsQuery m_query;
    Framework::Shell *m_shell = nullptr;
    QTimer m_limit;
    std::optional<QString> m_report;
    bool m_ready = false;
};

} // namespace Module1
