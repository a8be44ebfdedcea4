#pragma once
// Filling the job list: one file at a time (Import_videofile), from an open
// dialog, from a folder, or from the camera volumes that are mounted. None of
// them disables the main window: their callers decide that.

#include <QList>
#include <QPair>
#include <QString>

class Window1;

namespace Module1 {

// Adds one file (a plain path) as a new row of the main window's job list,
// with its source and destination paths, and shows it at once. A missing,
// empty or unreadable file, anything that is not a regular file (a folder, a
// FIFO, a device), and pictures too big to show are passed over with a trace
// line, and named to the user by the ImportReport that is open.
void Import_videofile(const QString &path);

// Whether a file can be imported: a regular file with content that can be
// read (else why not).
bool Importable(const QString &path, QString *why);

// A file the import passes over: a trace line, and its name and reason for
// the ImportReport that is open (GUI thread).
void PassOver(const QString &path, const QString &why);

struct MadeRow;
// Completes a made row with its source and its destination from the window's
// settings at this moment, and appends it (GUI thread). A refused row is
// passed over instead, with its reason.
void AddImportedRow(Window1 *w, const QString &plain, const QString &shellPath, MadeRow made);

// While one lives, the files an import passes over are gathered; when the
// outermost ends, one message names them with the reason of each. An import
// in the background holds one until its last file is in (see importrun.h).
class ImportReport {
public:
    ImportReport();
    ~ImportReport();
    ImportReport(const ImportReport &) = delete;
    ImportReport &operator=(const ImportReport &) = delete;

    // The import ends with its window: its message is not shown.
    void Silence();

    // The message for the files passed over (name, reason); empty when none was.
    static QString Message(const QList<QPair<QString, QString>> &skipped);

private:
    bool m_silent = false;
};

// The files chosen in an open dialog, in the dialog's order. These three
// import in the background (see importrun.h); while an import is under way,
// their files follow it.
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
