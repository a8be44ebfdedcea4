#include "framework/filelock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Framework {

FileLock::~FileLock() {
    Release();
}

FileLock::Outcome FileLock::Hold(const QString &path) {
    return lock(path, true);
}

FileLock::Outcome FileLock::Take(const QString &path) {
    return lock(path, false);
}

FileLock::Outcome FileLock::lock(const QString &path, bool create) {
    Release();
    const QByteArray native = QFile::encodeName(path);
    // The lock must still stand on the file of that name once taken: one who
    // took it a moment before may have deleted the file, and a lock on a
    // deleted file proves nothing to anyone.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Close-on-exec: the programs this one starts must not keep the lock
        // after it is gone. Not blocking: a FIFO under that name is no lock.
        // Open for writing: NFS grants an exclusive lock only then.
        const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
        const int fd = ::open(native.constData(), flags, 0600);
        if (fd < 0)
            return !create && errno == ENOENT ? Missing : Failed;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Held : Failed;
        }
        struct stat named {};
        if (::stat(native.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            m_fd = fd;
            m_path = path;
            return Taken;
        }
        ::close(fd);
        if (!create)
            return Missing;
    }
    return Failed;
}

void FileLock::RemoveAndRelease() {
    if (m_fd >= 0)
        ::unlink(QFile::encodeName(m_path).constData());
    Release();
}

void FileLock::Release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace Framework
