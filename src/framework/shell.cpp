#include "framework/shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace Framework {

namespace {

// The start time of a running process in clock ticks (field 22 of its /proc
// stat), which tells it from a later process given the same number; empty
// when none runs under that number.
QString ProcessStartTime(qint64 pid) {
    // Field 22, counted after the command name's closing parenthesis (the
    // name itself may hold blanks and parentheses).
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = stat.readAll();
    const qsizetype paren = text.lastIndexOf(')');
    if (paren < 0)
        return QString();
    return QString::fromLatin1(text.mid(paren + 1).simplified().split(' ').value(22 - 3));
}

} // namespace

QString OwnerMark() {
    static const QString mark = QString::number(::getpid()) + QLatin1Char(':') + ProcessStartTime(::getpid());
    return mark;
}

Shell::Shell(QObject *parent) : QObject(parent) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Each run leads its own process group, so that stopping it reaches the
    // programs the shell started, not only the shell. It ends with the
    // program: the shell by the kernel (as do the programs it replaces
    // itself with), the ffmpeg adapter and tsMuxeR by watching the program
    // named in their environment, as the shell leaves them behind.
    const pid_t owner = ::getpid();
    m_process.setChildProcessModifier([owner] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != owner)
            ::_exit(127);
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        emit finished(status == QProcess::NormalExit ? code : -1);
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &Shell::readyRead);
}

Shell::~Shell() {
    if (IsRunning())
        Stop();
}

void Shell::prepare(const QString &commandLine) {
    m_result.clear();
    m_errorCode = 0;
    m_stopped = false;
    m_timedOut = false;
    m_startError.clear();
    m_pgid = 0;
    m_decoder.resetState();
    QProcessEnvironment environment = ToolEnvironment(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("VANTRELO_OWNER"), OwnerMark());
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(QStringLiteral("/bin/sh"));
    m_process.setArguments({QStringLiteral("-c"), commandLine});
}

void Shell::Execute(const QString &commandLine, int limitMs) {
    prepare(commandLine);
    m_process.start();
    if (!m_process.waitForStarted(-1)) {
        m_errorCode = -1;
        m_startError = m_process.errorString();
        m_result = m_startError;
        return;
    }
    m_pgid = m_process.processId();
    if (!m_process.waitForFinished(limitMs) && IsRunning()) {
        QByteArray sofar = m_process.readAll();
        m_timedOut = true;
        Stop();
        sofar += m_process.readAll();
        m_result = QString::fromUtf8(sofar);
        m_errorCode = -1;
        return;
    }
    m_result = QString::fromUtf8(m_process.readAll());
    m_errorCode = ExitCode();
}

void Shell::Start(const QString &commandLine) {
    prepare(commandLine);
    m_process.start();
    if (m_process.waitForStarted(-1)) {
        m_pgid = m_process.processId();
    } else {
        m_errorCode = -1;
        m_startError = m_process.errorString();
    }
}

QString Shell::ReadAll() {
    return m_decoder.decode(m_process.readAll());
}

bool Shell::IsRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

void Shell::signalGroup(int sig) {
    if (m_pgid > 0)
        ::kill(-static_cast<pid_t>(m_pgid), sig);
}

void Shell::Stop(int graceMs) {
    // Once the run has ended its group number may belong to someone else: leave it.
    if (!IsRunning())
        return;
    m_stopped = true;
    if (graceMs > 0) {
        signalGroup(SIGINT);
        if (m_process.waitForFinished(graceMs)) {
            signalGroup(SIGKILL);
            return;
        }
    }
    signalGroup(SIGKILL);
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool Shell::WaitForFinished(int msecs) {
    if (!IsRunning())
        return true;
    return m_process.waitForFinished(msecs);
}

int Shell::ExitCode() const {
    if (m_errorCode < 0)
        return m_errorCode;
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

QProcessEnvironment Shell::ToolEnvironment(const QProcessEnvironment &base) {
    // The character set comes from the first of these that is set.
    static const QString names[] = {QStringLiteral("LC_ALL"), QStringLiteral("LC_CTYPE"), QStringLiteral("LANG")};
    QString locale;
    for (const QString &name : names) {
        locale = base.value(name);
        if (!locale.isEmpty())
            break;
    }
    const QString lower = locale.toLower();
    if (lower.contains(QStringLiteral("utf-8")) || lower.contains(QStringLiteral("utf8")))
        return base;
    QProcessEnvironment env = base;
    // LC_ALL overrides every other setting, so it is the one to change when set;
    // otherwise only the character set changes and the messages stay as they were.
    env.insert(base.value(QStringLiteral("LC_ALL")).isEmpty() ? QStringLiteral("LC_CTYPE") : QStringLiteral("LC_ALL"),
               QStringLiteral("C.UTF-8"));
    return env;
}

QString Shell::Run(const QString &commandLine, int *code, int limitMs) {
    Shell sh;
    sh.Execute(commandLine, limitMs);
    if (code)
        *code = sh.ErrorCode();
    return sh.Result();
}

} // namespace Framework
