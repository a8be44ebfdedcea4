#include "core/trace.h"

#include "framework/specialfolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Module1 {

namespace {

// The log stays open between entries: opening and closing it for each line
// cost a batch more than its own work. It is opened again when its path
// changes (another Preferences folder) or when the file there is no longer
// the one held open (deleted or replaced).
struct TraceFile {
    QMutex mutex;
    int fd = -1;
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    int openError = 0;

    ~TraceFile() {
        if (fd >= 0)
            ::close(fd);
    }
    bool stillCurrent(const QByteArray &wanted) const {
        if (fd < 0 || wanted != path)
            return false;
        struct stat st {};
        return ::stat(wanted.constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
    }
    void reopen(const QByteArray &wanted) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        path = wanted;
        QDir().mkpath(QFileInfo(QFile::decodeName(wanted)).absolutePath());
        fd = ::open(wanted.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        openError = fd < 0 ? errno : 0;
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            device = st.st_dev;
            inode = st.st_ino;
        }
    }
};

TraceFile &traceFile() {
    static TraceFile file;
    return file;
}

// The log's path without creating its folder (that is done when it opens).
QString tracePathOnly() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Vantrelo/vantrelodbg.txt");
}

// Why the last entry could not be written; empty once one was. A loss is
// said once, until an entry is written again. Guarded by the file's mutex.
QString g_lost;
bool g_lossSaid = false;

void lose(const QByteArray &path, int error) {
    g_lost = qt_error_string(error);
    if (!g_lossSaid)
        qWarning("Vantrelo : le journal %s ne peut pas être écrit (%s)", path.constData(), qUtf8Printable(g_lost));
    g_lossSaid = true;
}

} // namespace

QString TracePath() {
    return Framework::SpecialFolder::Preferences() + QStringLiteral("/vantrelodbg.txt");
}

void trace(const QString &message) {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const QString entry = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(now.time(), QLocale::ShortFormat) + QStringLiteral(" :: ") + message +
                          QLatin1Char('\n');
    const QByteArray bytes = entry.toUtf8();
    const QByteArray path = QFile::encodeName(tracePathOnly());
    // Workers and the event loop write to the same file: one entry at a time,
    // each in the file when the call returns (one unbuffered append).
    TraceFile &file = traceFile();
    QMutexLocker lock(&file.mutex);
    if (!file.stillCurrent(path))
        file.reopen(path);
    if (file.fd < 0) {
        lose(path, file.openError);
        return;
    }
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(file.fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A full disk: the rest of the entry is lost, and said so.
            lose(path, n < 0 ? errno : ENOSPC);
            return;
        }
        data += n;
        left -= n;
    }
    g_lost.clear();
    g_lossSaid = false;
}

QString TraceReference() {
    QMutexLocker lock(&traceFile().mutex);
    if (g_lost.isEmpty())
        return QStringLiteral("Le détail est dans le journal (") + QFileInfo(TracePath()).fileName() + QStringLiteral(").");
    return QStringLiteral("Le journal ") + TracePath() + QStringLiteral(" n'a pas pu être écrit (") + g_lost +
           QStringLiteral(") : le détail n'est pas conservé.");
}

} // namespace Module1
