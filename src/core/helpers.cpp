/*
 * Gathers stateless helpers for popup lookup, path text, time text, multiples of a step and
 * folders. The extension functions work on the text alone and share nameStart(), so a dot in a
 * folder name is not taken for an extension. Others, such as sans_chemin and
 * GetFSRefFromFolderItem, ask the file system, and their result depends on what exists.
 */
#include "core/helpers.h"

#include "framework/folderitem.h"
#include "framework/quoting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUuid>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Module1 {

int get_index(const QStringList &rows, const QString &text) {
    int index = 0;
    // No early exit, since a later equal row must replace an earlier one. A result of 0 can mean
    // the first row or no match.
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).compare(text, Qt::CaseInsensitive) == 0)
            index = i;
    return index;
}

int get_index(const QComboBox *popup, const QString &text) {
    if (!popup)
        return 0;
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    return get_index(rows, text);
}

// Start (0-based) of the last path component.
static qsizetype nameStart(const QString &text) {
    // Without a slash, lastIndexOf gives -1 and the name starts at 0.
    return text.lastIndexOf(QLatin1Char('/')) + 1;
}

QString sans_extension(const QString &text) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // Covers both no dot at all (-1) and a dot in a folder: in "/a.b/clip" the dot is at 2 and the
    // name starts at 5.
    if (dot < nameStart(text))
        return QString();
    return text.left(dot);
}

QString base(const QString &path) {
    const QString cut = sans_extension(path);
    return cut.isEmpty() ? path : cut;
}

QString get_extension(const QString &text) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart(text))
        return QString();
    return text.mid(dot + 1);
}

QString getextension(const QString &text) {
    return get_extension(text);
}

QString sans_chemin(const QString &path) {
    const QString item = Framework::GetFolderItem(path);
    // The root is returned as it is because its fileName() is empty. A path that does not exist is
    // cut as text instead.
    if (!item.isEmpty() && QFileInfo::exists(item))
        return item == QLatin1String("/") ? item : QFileInfo(item).fileName();
    return Framework::FromShellPath(path.mid(nameStart(path)));
}

QString Quote(const QString &text) {
    return Framework::QuoteForShell(text);
}

QString s2videotime(double seconds) {
    if (!(seconds > 0)) // negative and not-a-number
        seconds = 0;
    // Plain arithmetic on whole milliseconds: the clock and the locale have no say.
    const double total = std::round(seconds * 1000.0);
    // The cap keeps the cast within qint64, even for infinity. 3661.5 s becomes 3661500 ms, then
    // "01:01:01.500".
    const qint64 ms = total > 9.0e15 ? qint64(9.0e15) : static_cast<qint64>(total);
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60,
                             ms % 1000);
}

static qint64 floorDiv(qint64 a, qint64 b) {
    // C++ division rounds towards zero: -7 / 5 gives -1, lowered here to -2.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The next multiple can lie outside int near its limits; the result is then the limit itself,
// which need not be a multiple.
static int clampInt(qint64 v) {
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int GetPreviousMod(int value, int step) {
    const qint64 s = std::llabs(step);
    if (s == 0)
        return value > 0 ? 0 : value;
    // Taking 1 off first makes the bound strict: with a step of 5, 10 gives 5 and 11 gives 10.
    return clampInt(floorDiv(qint64(value) - 1, s) * s);
}

int GetNextMod(int value, int step) {
    const qint64 s = std::llabs(step);
    if (s == 0)
        return value < 0 ? 0 : value;
    // Floor plus one is strictly above: with a step of 5, 10 gives 15 and -3 gives 0.
    return clampInt((floorDiv(qint64(value), s) + 1) * s);
}

QString UUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

FSRef GetFSRefFromFolderItem(const QFileInfo &item) {
    FSRef ref;
    const QString path = item.filePath().isEmpty() ? QString() : QDir::cleanPath(item.absoluteFilePath());
    if (path.isEmpty() || !item.exists())
        return ref;
    // "/" is always a volume root, even where the mount table does not show it
    // (a chroot or a container).
    const QStorageInfo volume(path);
    // QStorageInfo describes the volume that holds the path, so only a path equal to its root is a
    // volume root.
    if (path == QLatin1String("/") || (volume.isValid() && QDir::cleanPath(volume.rootPath()) == path))
        ref.volumeRoot = path;
    return ref;
}

QString POSIXPath(const QFileInfo &item) {
    if (item.filePath().isEmpty())
        return QString();
    return QDir::cleanPath(item.absoluteFilePath());
}

void Make_subdir(const QString &path) {
    // Only absolute paths: a relative one would land wherever the program runs.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A slash at 0, as in "/clip.mov", leaves no folder to create.
    if (!path.startsWith(QLatin1Char('/')) || slash <= 0)
        return;
    QDir().mkpath(path.left(slash));
}

void DeleteFilesFromFolder(const QString &folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    const QFileInfoList items =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const QString path = it->absoluteFilePath();
        // isDir() follows links, so without the second test the recursion would empty the target
        // of a link.
        if (it->isDir() && !it->isSymLink()) {
            DeleteFilesFromFolder(path);
            // rmdir removes only an empty folder, so the contents go first; one that still holds
            // something stays.
            QDir().rmdir(path);
        } else {
            QFile::remove(path);
        }
    }
}

} // namespace Module1
