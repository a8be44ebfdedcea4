/*
 * Carries one ask from Start() to ready(). A kept report, the end of the shell, the time limit and
 * a Wait() that gives up all meet in finish(), where the first to arrive settles the result and
 * later ones are ignored.
 */
#include "core/codecsrequest.h"

#include "framework/shell.h"

namespace Module1 {

CodecsRequest::CodecsRequest(QObject *parent) : QObject(parent) {
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { finish(std::nullopt); });
}

CodecsRequest::~CodecsRequest() = default;

void CodecsRequest::Start() {
    m_query = CodecsQueryNow();
    if (std::optional<QString> kept = KeptCodecsReport(m_query)) {
        finish(std::move(kept));
        return;
    }
    m_shell = new Framework::Shell(this);
    connect(m_shell, &Framework::Shell::finished, this, [this](int code) {
        const QString output = m_shell->ReadAll();
        if (code == 0)
            KeepCodecsReport(m_query, output);
        // A failing ffmpeg still lists what it printed, as the synchronous ask does.
        finish(code < 0 ? std::nullopt : std::optional<QString>(output));
    });
    m_shell->Start(m_query.CommandLine());
    if (!m_shell->StartError().isEmpty()) {
        finish(std::nullopt); // /bin/sh itself could not start
        return;
    }
    m_limit.start(kLimitMs);
}

bool CodecsRequest::Wait(int limitMs) {
    // Before Start() there is no shell to wait for, so this returns false at once.
    if (!m_ready && m_shell && !m_shell->WaitForFinished(limitMs))
        finish(std::nullopt);
    return m_report.has_value();
}

void CodecsRequest::finish(std::optional<QString> report) {
    if (m_ready)
        return;
    m_limit.stop();
    if (m_shell && m_shell->IsRunning()) {
        // m_ready is still false here: a finished signal raised by Stop() would re-enter finish()
        // with another report.
        m_shell->disconnect(this);
        m_shell->Stop();
    }
    m_report = std::move(report);
    // Set before the signal, so that slots already see the final state.
    m_ready = true;
    emit ready();
}

} // namespace Module1
