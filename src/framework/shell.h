#pragma once
// Runs command lines through /bin/sh -c, synchronously or asynchronously.
// Standard output and standard error are merged, as the callers read them as one text.
// Nothing else in the program starts processes.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

namespace Framework {

class Shell : public QObject {
    Q_OBJECT
public:
    explicit Shell(QObject *parent = nullptr);
    ~Shell() override;

    // Synchronous run: waits for the end, then Result() holds everything printed
    // and ErrorCode() the exit code (negative when the process could not start
    // or was killed by a signal).
    void Execute(const QString &commandLine);
    QString Result() const { return m_result; }
    int ErrorCode() const { return m_errorCode; }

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
    static QString Run(const QString &commandLine, int *code = nullptr);

signals:
    void finished(int exitCode);

private:
    void prepare(const QString &commandLine);
    void signalGroup(int sig);
    QProcess m_process;
    // Keeps a character whose bytes arrive in two reads whole.
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_result;
    int m_errorCode = 0;
    bool m_stopped = false;
    qint64 m_pgid = 0;
};

} // namespace Framework
