#pragma once
// Import from camera cards and camcorders mounted as volumes: a removable
// volume holding "SD_VIDEO", "PRIVATE" or "DCIM" at its root gives up its
// recordings (MOD and TOD, MTS, MP4 and MOV), found at any depth.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Module1 {

struct MountedVolume {
    QString root;          // mount point
    QString device;        // "/dev/sdb1", empty when none
    QString fileSystem;    // "vfat", "nfs4", ...
};

// Kinds of volume: 0 unknown, 1 internal, 2 external (removable), 3 network.
int GetVolumeType(const MountedVolume &volume, bool &ejectable);

// The mounted volumes, in mount order. Tests replace the source with folders
// of their own (nullptr restores the system's); every volume a test gives is
// taken as ejectable unless its fileSystem is "internal".
using VolumeSource = std::function<QList<MountedVolume>()>;
void SetVolumeSource(VolumeSource source);
QList<MountedVolume> MountedVolumes();

// Whether a file name holds "." and the extension, ignoring case.
bool MatchesCameraExtension(const QString &name, const QString &extension);

// The matching files of a folder and its sub-folders (symbolic links to
// folders are not followed; folders never count).
int getDeepFileCount(const QString &folder, const QString &extension);

// Adds to `found` the matching files of a folder and its sub-folders, in the
// order they are imported: the last listed first, each sub-folder's files
// when the walk reaches it.
void Find_files(const QString &folder, const QString &extension, QStringList &found);

// The child of a folder with this name, ignoring case; empty when none.
QString ChildIgnoringCase(const QString &folder, const QString &name);

} // namespace Module1
