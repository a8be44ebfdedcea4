#pragma once
// The run console: a small modal window that owns a running command, shows
// ffmpeg's progress values once a second, logs its output to the trace log,
// stops it on Escape or the close box, and closes when the command has ended.

#include "core/runoutput.h"
#include "framework/shell.h"

#include <QDialog>
#include <QTimer>

class QLabel;
namespace Framework { class ProgressWheel; }

// What a run in the console came to. Callers judge success by it (and by the
// output file), so a failed or stopped run is never taken for a finished one.
struct RunOutcome {
    enum Kind { Done, Failed, Stopped };
    Kind kind = Failed;
    int exitCode = -1;
    // The last lines the run printed (or why it could not start), so a
    // failure can be told to the user.
    QString lastLines;
    bool ok() const { return kind == Done; }
};

class Wffmpeg : public QDialog {
    Q_OBJECT
public:
    explicit Wffmpeg(QWidget *parent = nullptr);
    ~Wffmpeg() override;

    // Runs one command in a fresh console titled with the caption and returns
    // when the console has closed.
    static RunOutcome Run(const QString &caption, const QString &commandLine, QWidget *parent = nullptr);

    // The run: the console owns it once set.
    void setProcess(Framework::Shell *process);
    Framework::Shell *s = nullptr;

    RunOutcome outcome() const;

    Framework::ProgressWheel *ProgressWheel1;
    QLabel *nuFrame;
    QLabel *filesize;
    QLabel *fps;
    QLabel *temps;
    QLabel *StaticText1;
    QTimer *Timer1;

    // One tick: log the new output, show the newest progress values, close
    // when done. The console also closes as soon as the run ends, between ticks.
    void Timer1_Action();

    // How long a stop lets ffmpeg finish its file before it is killed.
    static constexpr int kStopGraceMs = 2000;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void readOutput();
    void traceOutput();
    void runEnded();
    void stopRun();
    void finishConsole();
    Module1::RunOutput m_output;
    bool m_stopped = false;
    bool m_closing = false;
    bool m_ended = false;
};

namespace Module1 {
// The value shown after a progress marker: the text that follows it, cut to
// width characters; ffmpeg's next field is left out when the value is shorter
// (time=N/A). Empty when the marker is absent.
QString ProgressValue(const QString &text, const QString &marker, int width);
} // namespace Module1
