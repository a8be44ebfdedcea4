/*
 * Resolves shell paths to clean absolute ones, and reads and sets the file times that stand in for
 * a creation date.
 */
#include "framework/folderitem.h"
#include "framework/quoting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

namespace Framework {

QString GetFolderItem(const QString &shellPath) {
    const QString plain = FromShellPath(shellPath);
    if (plain.isEmpty())
        return QString();
    const QString path = QDir::cleanPath(QFileInfo(plain).absoluteFilePath());
    const QFileInfo info(path);
    // Only files and folders: reading a FIFO, a socket or a device blocks or
    // never ends, and no command may be handed one.
    if (info.exists() && !info.isFile() && !info.isDir())
        return QString();
    // A broken symbolic link does not count as existing, hence its own test. Otherwise a new name
    // passes only if its parent is a folder.
    if (info.exists() || info.isSymLink() || QFileInfo(info.absolutePath()).isDir())
        return path;
    return QString();
}

QDateTime CreationDate(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QDateTime();
    const QDateTime modified = info.lastModified();
    const QDateTime born = info.birthTime();
    if (born.isValid() && (!modified.isValid() || born < modified))
        return born;
    return modified;
}

bool SetCreationDate(const QString &path, const QDateTime &date) {
    if (!date.isValid())
        return false;
    const qint64 ms = date.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(ms / 1000);
    times[0].tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    // Before 1970 the remainder is negative, which utimensat refuses: -1500 ms gives -1 s and
    // -500000000 ns, turned here into -2 s and +500000000 ns.
    if (times[0].tv_nsec < 0) {
        times[0].tv_sec -= 1;
        times[0].tv_nsec += 1000000000L;
    }
    // Entry 0 is the access time and entry 1 the modification time.
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace Framework
