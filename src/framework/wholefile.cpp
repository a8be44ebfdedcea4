#include "framework/wholefile.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Framework {

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *why) {
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // QSaveFile buffers: a write that fails only when the buffer goes to disk
    // is seen by the flush, not by commit(), which would put the short file
    // in place of the good one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("écriture interrompue (") + reason + QLatin1Char(')'));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

WholeFile ReadWholeFile(const QString &path, qint64 limit) {
    WholeFile result;
    const QByteArray native = QFile::encodeName(path);
    const auto failWith = [&result](WholeFile::Status status, const QString &error) {
        result.status = status;
        result.error = error;
        return result;
    };
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || native.isEmpty())
            return result;
        return failWith(WholeFile::Unreadable, qt_error_string(errno));
    }
    if (!S_ISREG(st.st_mode))
        return failWith(WholeFile::NotRegular, QStringLiteral("ce n'est pas un fichier ordinaire"));
    // Not blocking, and checked again once open: what was a file a moment
    // ago may have been replaced by a FIFO.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failWith(WholeFile::Unreadable, qt_error_string(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failWith(WholeFile::NotRegular, QStringLiteral("ce n'est pas un fichier ordinaire"));
    }
    if (st.st_size > limit) {
        ::close(fd);
        return failWith(WholeFile::TooLarge, QStringLiteral("fichier trop grand"));
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failWith(WholeFile::Unreadable, qt_error_string(error));
        }
        if (n == 0)
            break;
        if (bytes.size() + n > limit) {
            ::close(fd);
            return failWith(WholeFile::TooLarge, QStringLiteral("fichier trop grand"));
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    result.status = WholeFile::Read;
    result.bytes = bytes;
    return result;
}

} // namespace Framework
