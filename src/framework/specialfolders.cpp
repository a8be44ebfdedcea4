#include "framework/specialfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    return QFile::moveToTrash(path);
}

} // namespace Framework::SpecialFolder
