#pragma once
// Runs command lines through /bin/sh -c, synchronously or asynchronously.
// Standard output and standard error are merged, as the callers read them as one text.
// Nothing else in the program starts processes.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

namespace Framework {

// "<process id>:<start time>" of this program, given to every run as
// VANTRELO_OWNER: the ffmpeg adapter and tsMuxeR end their work when the
// program that asked for it is gone.
QString OwnerMark();

class Shell : public QObject {
    Q_OBJECT
public:
    explicit Shell(QObject *parent = nullptr);
    ~Shell() override;

    // How long a synchronous run may take before it is stopped: generous for
    // what it is (a probe answers in a second; a FIFO given as a file would
    // block ffmpeg for ever, deaf to SIGTERM).
    static constexpr int kDefaultLimitMs = 10 * 60 * 1000;
    static constexpr int kProbeLimitMs = 60 * 1000;

    // Synchronous run: waits for the end, then Result() holds everything printed
    // and ErrorCode() the exit code (negative when the process could not start,
    // was killed by a signal, or outlived its time limit: then it is killed with
    // every process it started, and TimedOut() is true). A negative limit waits
    // for ever.
    void Execute(const QString &commandLine, int limitMs = kDefaultLimitMs);
    QString Result() const { return m_result; }
    int ErrorCode() const { return m_errorCode; }
    bool TimedOut() const { return m_timedOut; }
    // Why the last run could not start; empty when it started.
    QString StartError() const { return m_startError; }

    // Asynchronous run: starts and returns at once.
    void Start(const QString &commandLine);
    // Everything printed since the previous read.
    QString ReadAll();
    bool IsRunning() const;
    // Stops the run and every process it started. With a grace period, asks
    // politely first (SIGINT, which ffmpeg answers by finishing its file) and
    // kills whatever is left when the period is over.
    void Stop(int graceMs = 0);
    // Waits for an asynchronous run to end (tests and scripted callers).
    bool WaitForFinished(int msecs = -1);
    // After an asynchronous run has ended: its exit code, negative as above.
    int ExitCode() const;
    bool WasStopped() const { return m_stopped; }

    // One-shot helper: runs and returns the output; code receives the exit code.
    static QString Run(const QString &commandLine, int *code = nullptr, int limitMs = kDefaultLimitMs);

    // The environment the tools run in: the given one, with a UTF-8 character
    // set (C.UTF-8) when its locale has none. Paths reach the tools as UTF-8
    // bytes, and a tool under LANG=C or POSIX cannot read accented ones.
    static QProcessEnvironment ToolEnvironment(const QProcessEnvironment &base);

signals:
    void finished(int exitCode);
    // An asynchronous run printed something new: ReadAll() has it.
    void readyRead();

private:
    void prepare(const QString &commandLine);
    void signalGroup(int sig);
    QProcess m_process;
    // Keeps a character whose bytes arrive in two reads whole.
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_result;
    int m_errorCode = 0;
    bool m_stopped = false;
    bool m_timedOut = false;
    QString m_startError;
    qint64 m_pgid = 0;
};

} // namespace Framework
