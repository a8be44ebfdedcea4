#include "framework/specialfolders.h"

#include "framework/filelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <ftw.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Framework::SpecialFolder {

QString Preferences() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString path = base + QStringLiteral("/Vantrelo");
    QDir().mkpath(path);
    return path;
}

static bool isPrivateFolder(const QString &path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700)
        ::chmod(native.constData(), 0700);
    return true;
}

QString Temporary() {
    const QString path = QDir::tempPath() + QStringLiteral("/vantrelo-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700);
    if (isPrivateFolder(path))
        return path;
    // Someone else holds that name: fall back to a fresh private folder for this run.
    static QTemporaryDir fallback(QDir::tempPath() + QStringLiteral("/vantrelo-XXXXXX"));
    return fallback.path();
}

namespace {

const QString kWorkPrefix = QStringLiteral("travail-");
// Inside each work folder: the lock its program holds while it runs.
const QString kWorkLock = QStringLiteral(".verrou");

// Removes a folder and what it holds, links removed, never followed. Plain
// POSIX: it also runs while the program ends, after Qt's objects are gone.
bool removeTree(const QString &folder) {
    const auto removeOne = [](const char *path, const struct stat *, int type, struct FTW *) {
        return (type == FTW_DP ? ::rmdir(path) : ::unlink(path)) == 0 ? 0 : -1;
    };
    return ::nftw(QFile::encodeName(folder).constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// The work folders this program made (one for each Temporary folder it was
// given: tests change TMPDIR), removed when it ends.
struct WorkFolders {
    struct Held {
        QString folder;
        std::unique_ptr<FileLock> lock;
    };
    QMutex mutex;
    std::map<QString, Held> held;

    ~WorkFolders() {
        for (auto &entry : held) {
            // Removed under the lock: no other program removes it meanwhile.
            removeTree(entry.second.folder);
            entry.second.lock->Release();
        }
    }
};

WorkFolders &workFolders() {
    static WorkFolders folders;
    return folders;
}

qint64 folderSize(const QString &folder) {
    qint64 size = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink())
            size += it.fileInfo().size();
    }
    return size;
}

} // namespace

QString WorkFolder() {
    const QString temporary = Temporary();
    WorkFolders &folders = workFolders();
    QMutexLocker locked(&folders.mutex);
    const auto found = folders.held.find(temporary);
    if (found != folders.held.end() && QFileInfo(found->second.folder).isDir())
        return found->second.folder;
    // A program that cleans up at the same moment may remove a folder before
    // its lock is taken: then another one is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray name = QFile::encodeName(temporary + QLatin1Char('/') + kWorkPrefix) + "XXXXXX";
        if (!::mkdtemp(name.data()))
            break;
        const QString folder = QFile::decodeName(name);
        auto lock = std::make_unique<FileLock>();
        if (lock->Hold(folder + QLatin1Char('/') + kWorkLock) == FileLock::Taken) {
            folders.held.insert_or_assign(temporary, WorkFolders::Held{folder, std::move(lock)});
            return folder;
        }
        // Without its lock the folder would be taken for an abandoned one.
        removeTree(folder);
    }
    // No folder of our own can be made: the files go where they went before.
    return temporary;
}

QStringList RemoveAbandonedWorkFolders() {
    QStringList done;
    const QString temporary = Temporary();
    const QFileInfoList candidates =
        QDir(temporary).entryInfoList({kWorkPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : candidates) {
        if (info.isSymLink())
            continue;
        const QString folder = info.absoluteFilePath();
        FileLock lock;
        // Held: its program runs (this one's own included). Missing: being
        // made at this moment, or not ours.
        if (lock.Take(folder + QLatin1Char('/') + kWorkLock) != FileLock::Taken)
            continue;
        const qint64 size = folderSize(folder);
        if (removeTree(folder))
            done << QStringLiteral("dossier de travail d'une session terminée supprimé : %1 (%2 Mo)")
                        .arg(folder, QLocale(QLocale::French).toString(double(size) / (1024 * 1024), 'f', 1));
        else
            done << QStringLiteral("dossier de travail d'une session terminée impossible à supprimer : ") + folder;
        lock.Release();
    }
    return done;
}

QString Movies() {
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString MoviesOrHome() {
    const QString movies = Movies();
    return !movies.isEmpty() && QFileInfo(movies).isDir() ? movies : QDir::homePath();
}

QString Documents() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

static QString g_executableFolder;

QString ExecutableFolder() {
    return g_executableFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_executableFolder;
}

void OverrideExecutableFolder(const QString &folder) {
    g_executableFolder = folder;
}

QString Resources() {
    return ExecutableFolder() + QStringLiteral("/Resources");
}

bool MoveToTrash(const QString &path) {
    // Qt looks for the home trash in the data folder, and where that folder
    // is missing it makes "files" and "info" in the working folder (the home
    // folder, most often). The trash is made first where the desktop looks
    // for it; when it cannot be, nothing is moved.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    const QString trash = data + QStringLiteral("/Trash");
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &folder : {trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
        const QFileInfo info(folder);
        if (!info.isDir() && !QDir().mkdir(folder, own))
            return false;
    }
    return QFile::moveToTrash(path);
}

} // namespace Framework::SpecialFolder
