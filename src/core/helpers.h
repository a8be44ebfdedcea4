#pragma once
// Small helpers on paths, texts and times that every part of the program uses.
// Positions and searches follow the application's text rules (1-based,
// ignoring case).

#include <QString>
#include <QStringList>

class QComboBox;
class QFileInfo;

namespace Module1 {

// Index of the LAST row whose text equals text, ignoring case; 0 when none.
int get_index(const QComboBox *popup, const QString &text);
int get_index(const QStringList &rows, const QString &text);

// The text before the last "." of the last path component ("/a.b/clip.mov"
// gives "/a.b/clip"); empty when that component holds no ".".
QString sans_extension(const QString &text);
// The text after the last "." of the last path component; empty when it
// holds none or ends with ".".
QString get_extension(const QString &text);
QString getextension(const QString &text);
// The text before the extension of a plain path; the whole path when its
// file name has no extension, so an output made from it stays beside it.
QString base(const QString &path);

// The last component of a shell path, as a plain name ("a/b/" gives "").
QString sans_chemin(const QString &path);

// The text as one word for /bin/sh: double quotes around it, with \ " $ and `
// escaped inside.
QString Quote(const QString &text);

// "HH:MM:SS.mmm" for ffmpeg and the cut window: hours past 23 allowed, the
// milliseconds rounded and carried ("59.9996" gives "00:01:00.000"). A
// negative value gives "00:00:00.000".
QString s2videotime(double seconds);

// The greatest multiple of step strictly below value, and the smallest one
// strictly above it. With a step of 0, 0 is the only multiple (the value comes
// back unchanged when there is none on that side).
int GetPreviousMod(int value, int step);
int GetNextMod(int value, int step);

// A new identifier: 36 characters, upper-case hexadecimal groups 8-4-4-4-12.
QString UUID();

// The volume root an item is, or nothing: what the system keeps of a file
// reference.
struct FSRef {
    QString volumeRoot;
    bool isNull() const { return volumeRoot.isEmpty(); }
};
FSRef GetFSRefFromFolderItem(const QFileInfo &item);

// The item's absolute POSIX path, ready for QuoteForShell ("/" for the root).
QString POSIXPath(const QFileInfo &item);

// Creates each missing folder along an absolute POSIX path; the last
// component (the file name) is not created. Failures are passed over.
void Make_subdir(const QString &path);

// Deletes everything inside a folder (sub-folders included; a link is deleted
// itself, never its target); the folder remains. Failures are passed over.
void DeleteFilesFromFolder(const QString &folder);

} // namespace Module1
