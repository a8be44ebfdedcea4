/*
 * Runs one shell command while a nested event loop keeps the window alive. A 100 ms timer drains
 * the output, moves the bar and watches for the end; Stop, called from an event inside that loop,
 * ends the run through m_run. Run must not be entered again before it returns, since both calls
 * would share m_run and m_stopped.
 */
#include "preview/previewprogress.h"

#include "core/runoutput.h"
#include "framework/shell.h"
#include "preview/previewclip.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace Module1 {

RunOutcome PreviewProgress::Run(const QString &command, int expectedSeconds) {
    m_stopped = false;
    // A range of 0 to 0 makes Qt show a busy bar.
    m_bar->setRange(0, expectedSeconds > 0 ? 100 : 0);
    m_bar->setValue(0);
    m_bar->show();
    Framework::Shell run;
    m_run = &run;
    RunOutput output;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const QString fresh = run.ReadAll();
        output.add(fresh);
        const int seconds = ProgressSeconds(fresh);
        if (seconds >= 0 && expectedSeconds > 0)
            m_bar->setValue(std::clamp(ProgressPercent(seconds, expectedSeconds), 0, 100));
        if (!run.IsRunning())
            loop.quit();
    });
    QObject::connect(&run, &Framework::Shell::finished, &loop, &QEventLoop::quit);
    run.Start(command);
    poll.start();
    if (run.IsRunning())
        loop.exec();
    poll.stop();
    run.Stop(0); // only a run left behind by a stopped loop is still going here
    // Picks up what arrived after the last poll.
    output.add(run.ReadAll());
    m_run = nullptr;
    m_bar->hide();

    RunOutcome outcome;
    outcome.exitCode = run.ExitCode();
    // A stop outranks the exit code, even a 0.
    if (m_stopped || run.WasStopped())
        outcome.kind = RunOutcome::Stopped;
    else
        outcome.kind = outcome.exitCode == 0 ? RunOutcome::Done : RunOutcome::Failed;
    outcome.lastLines = run.StartError().isEmpty() ? output.lastLines() : run.StartError();
    return outcome;
}

void PreviewProgress::Stop() {
    if (!m_run)
        return;
    m_stopped = true;
    m_run->Stop(0);
}

} // namespace Module1
