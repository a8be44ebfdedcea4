/*
 * Goes through the mounted volumes, keeps the ejectable ones, looks for the three camera folders
 * at their root and gathers every recording found into one list, which is handed to a single
 * import. The volumes come from the system or from a source set beforehand, and a set source also
 * changes how GetVolumeType sorts them. A camera folder that is absent is passed on as an empty
 * path, which the counting and gathering walks take as holding nothing. Both walks use the same
 * listing and the same file test, so they agree on what a recording is.
 */
#include "medialist/cameraimport.h"

#include "app/window1.h"
#include "core/trace.h"
#include "medialist/import.h"
#include "medialist/importrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QStorageInfo>

namespace Module1 {

namespace {

// Empty in normal use. While it is set, MountedVolumes asks it instead of the system, and
// GetVolumeType judges by file system name alone.
VolumeSource g_volumeSource;

bool testVolumes() {
    return static_cast<bool>(g_volumeSource);
}

// "sdb1" -> "sdb"; "mmcblk0p1" -> "mmcblk0"; "nvme0n1p2" -> "nvme0n1".
QString diskOfPartition(const QString &device) {
    // For "/dev/sdb1" the link resolves to a path ending in "sdb/sdb1", which holds a "partition"
    // entry, so the parent folder's name "sdb" is returned. A whole disk has no such entry and
    // keeps its own name, as does a device the kernel does not list, whose canonical path is
    // empty.
    const QString name = QFileInfo(device).fileName();
    // The partition's folder under /sys/class/block lies inside its disk's.
    const QString link = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (!link.isEmpty() && QFileInfo(link + QStringLiteral("/partition")).exists())
        return QFileInfo(QFileInfo(link).absolutePath()).fileName();
    return name;
}

// The kernel keeps the flag with the whole disk and not with its partitions, hence the detour
// through diskOfPartition. A flag that cannot be read counts as not removable.
bool sysRemovable(const QString &device) {
    if (!device.startsWith(QStringLiteral("/dev/")))
        return false;
    QFile flag(QStringLiteral("/sys/class/block/") + diskOfPartition(device) + QStringLiteral("/removable"));
    if (!flag.open(QIODevice::ReadOnly))
        return false;
    // The kernel ends the value with a newline, which would spoil the comparison.
    return flag.readAll().trimmed() == "1";
}

bool isNetworkFileSystem(const QString &type) {
    static const QStringList network = {QStringLiteral("nfs"),  QStringLiteral("nfs4"),       QStringLiteral("cifs"),
                                        QStringLiteral("smb3"), QStringLiteral("smbfs"),      QStringLiteral("fuse.sshfs"),
                                        QStringLiteral("9p"),   QStringLiteral("afs")};
    return network.contains(type);
}

// The items of a folder in name order: Linux lists them in no order of its own.
QFileInfoList listing(const QString &folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// A recording's name: a Mac's "._" companion beside it is not one.
bool isRecording(const QFileInfo &item, const QString &extension) {
    return item.isFile() && !IsMacCompanion(item.fileName()) && MatchesCameraExtension(item.fileName(), extension);
}

} // namespace

void SetVolumeSource(VolumeSource source) {
    g_volumeSource = std::move(source);
}

QList<MountedVolume> MountedVolumes() {
    if (g_volumeSource)
        return g_volumeSource();
    QList<MountedVolume> volumes;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady())
            continue;
        volumes << MountedVolume{storage.rootPath(), QString::fromLocal8Bit(storage.device()),
                                 QString::fromLatin1(storage.fileSystemType())};
    }
    return volumes;
}

// The order of the tests matters. A replaced source is settled first, so a test volume of type
// "nfs4" is still 2, and network shares are settled before the mount point is looked at, so a
// share mounted under /media stays 3 and is not ejectable.
int GetVolumeType(const MountedVolume &volume, bool &ejectable) {
    ejectable = false;
    if (volume.root.isEmpty())
        return 0;
    if (testVolumes()) {
        ejectable = volume.fileSystem != QLatin1String("internal");
        return ejectable ? 2 : 1;
    }
    if (isNetworkFileSystem(volume.fileSystem))
        return 3;
    // A card reader or a camera: the kernel marks the disk removable, or the
    // desktop mounts it under /media or /run/media.
    const bool mediaMount = volume.root.startsWith(QStringLiteral("/media/")) ||
                            volume.root.startsWith(QStringLiteral("/run/media/"));
    ejectable = sysRemovable(volume.device) || (mediaMount && volume.device.startsWith(QStringLiteral("/dev/")));
    if (!volume.device.startsWith(QStringLiteral("/dev/")))
        return 0;
    return ejectable ? 2 : 1;
}

// The extension may stand anywhere in the name: with "MOV", both "clip.mov" and "clip.mov.part"
// match.
bool MatchesCameraExtension(const QString &name, const QString &extension) {
    return name.contains(QLatin1Char('.') + extension, Qt::CaseInsensitive);
}

// A case-sensitive volume can hold both "DCIM" and "dcim"; the first in the listing is taken. A
// symbolic link is passed over, so the walk starts in a real folder of the volume.
QString ChildIgnoringCase(const QString &folder, const QString &name) {
    if (folder.isEmpty())
        return QString();
    for (const QFileInfo &item : listing(folder)) {
        if (item.fileName().compare(name, Qt::CaseInsensitive) == 0 && item.isDir() && !item.isSymLink())
            return item.absoluteFilePath();
    }
    return QString();
}

int getDeepFileCount(const QString &folder, const QString &extension) {
    if (folder.isEmpty())
        return 0;
    int count = 0;
    for (const QFileInfo &item : listing(folder)) {
        // Following links to folders could loop for ever or count a file twice. A link to a file
        // is still counted.
        if (item.isSymLink() && item.isDir())
            continue;
        if (item.isDir())
            count += getDeepFileCount(item.absoluteFilePath(), extension);
        else if (isRecording(item, extension))
            ++count;
    }
    return count;
}

void Find_files(const QString &folder, const QString &extension, QStringList &found) {
    if (folder.isEmpty())
        return;
    // Walked from the end: a folder listing "A" (holding 1.MTS and 2.MTS) then "B.MTS" yields
    // B.MTS, A/2.MTS, A/1.MTS.
    const QFileInfoList items = listing(folder);
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const QFileInfo &item = items.at(i);
        if (item.isSymLink() && item.isDir())
            continue;
        if (item.isDir()) {
            Find_files(item.absoluteFilePath(), extension, found);
            continue;
        }
        if (!isRecording(item, extension))
            continue;
        found << item.absoluteFilePath();
    }
}

void import_auto() {
    // Every card's recordings in one import, card after card.
    QStringList found;
    for (const MountedVolume &volume : MountedVolumes()) {
        bool ejectable = false;
        GetVolumeType(volume, ejectable);
        if (!ejectable)
            continue;
        const QString sdVideo = ChildIgnoringCase(volume.root, QStringLiteral("SD_VIDEO"));
        const QString priv = ChildIgnoringCase(volume.root, QStringLiteral("PRIVATE"));
        const QString dcim = ChildIgnoringCase(volume.root, QStringLiteral("DCIM"));
        if (sdVideo.isEmpty() && priv.isEmpty() && dcim.isEmpty())
            continue;
        // The total serves the trace and the early exit; the files themselves are gathered by the
        // second walk below.
        const int total = getDeepFileCount(dcim, QStringLiteral("MOV")) + getDeepFileCount(sdVideo, QStringLiteral("MOD")) +
                          getDeepFileCount(sdVideo, QStringLiteral("TOD")) + getDeepFileCount(priv, QStringLiteral("MTS")) +
                          getDeepFileCount(dcim, QStringLiteral("MP4"));
        trace(QStringLiteral("import_auto() :: %1 enregistrements sur ").arg(total) + volume.root);
        if (total == 0)
            continue;
        // The order of these calls is the order of import within a card: MOD, TOD, MTS, MP4, then
        // MOV.
        Find_files(sdVideo, QStringLiteral("MOD"), found);
        Find_files(sdVideo, QStringLiteral("TOD"), found);
        Find_files(priv, QStringLiteral("MTS"), found);
        Find_files(dcim, QStringLiteral("MP4"), found);
        Find_files(dcim, QStringLiteral("MOV"), found);
    }
    if (!found.isEmpty())
        ImportRun::Start(found);
}

} // namespace Module1
