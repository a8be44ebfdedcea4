#pragma once
// Filling the job list: one file at a time (Import_videofile), from an open
// dialog, from a folder, or from the camera volumes that are mounted. None of
// them disables the main window: their callers decide that.

#include <QList>
#include <QPair>
#include <QString>

namespace Module1 {

// Adds one file (a plain path) as a new row of the main window's job list,
// with its source and destination paths, and shows it at once. A missing,
// empty or unreadable file, anything that is not a regular file (a folder, a
// FIFO, a device), and pictures too big to show are passed over with a trace
// line, and named to the user by the ImportReport that is open.
void Import_videofile(const QString &path);

// While one lives, the files an import passes over are gathered; when the
// outermost ends, one message names them with the reason of each.
class ImportReport {
public:
    ImportReport();
    ~ImportReport();
    ImportReport(const ImportReport &) = delete;
    ImportReport &operator=(const ImportReport &) = delete;

    // The message for the files passed over (name, reason); empty when none was.
    static QString Message(const QList<QPair<QString, QString>> &skipped);
};

// The files chosen in an open dialog, in the dialog's order.
void import_file();
// The video files of a chosen folder, one level deep, in name order.
void import_dir();
// The recordings of every mounted camera card (see cameraimport.h).
void import_auto();

// Whether a name is one of the "._" companions a Mac writes beside each file
// on a card or a shared disk: resource data, never a recording.
bool IsMacCompanion(const QString &name);

// Whether import_dir takes a file of this name (never a Mac companion), with the file-type popup
// showing popupText at popupIndex: its extension is a piece of the known
// extensions' text (popup on "Automatique"), or its name ends with the
// popup's text, ignoring case.
bool AcceptedInFolder(const QString &name, int popupIndex, const QString &popupText);

// Shows what the import changed so far (the job list and the progress bar)
// without giving the event loop a turn.
void RepaintImport();

} // namespace Module1
