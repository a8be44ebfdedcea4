#pragma once
// Files as the application names them: items made from shell paths, and the
// creation date that Linux does not keep as such.

#include <QDateTime>
#include <QString>

namespace Framework {

// The plain absolute path of the item a shell path names, or the empty text
// when it cannot be resolved (an empty path, or a folder on the way that does
// not exist) or names something that is neither a file nor a folder (a FIFO,
// a socket, a device). The item itself need not exist yet.
QString GetFolderItem(const QString &shellPath);

// A file's creation date: the earlier of its birth time (when the file system
// keeps one) and its modification time, so that a copied camera clip keeps its
// recording time and a date given with SetCreationDate reads back.
// Invalid when the file does not exist.
QDateTime CreationDate(const QString &path);

// Linux cannot set a creation date: sets the modification and access times
// instead. False when the times could not be set.
bool SetCreationDate(const QString &path, const QDateTime &date);

} // namespace Framework
