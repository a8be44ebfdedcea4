#pragma once
// Filling the job list: one file at a time (Import_videofile), from an open
// dialog, from a folder, or from the camera volumes that are mounted. None of
// them disables the main window: their callers decide that.

#include <QString>

class Window1;

namespace Module1 {

// Adds one file (a plain path) as a new row of the main window's job list,
// with its source and destination paths, and shows it at once. A missing or
// empty file, or anything that is not a regular file (a folder, a FIFO, a
// device), is passed over with a trace line.
void Import_videofile(const QString &path);

// Whether a file can be imported: a regular file with content (else why not).
bool Importable(const QString &path, QString *why);

struct MadeRow;
// Completes a made row with its source and its destination from the window's
// settings at this moment, and appends it (GUI thread).
void AddImportedRow(Window1 *w, const QString &plain, const QString &shellPath, MadeRow made);

// The files chosen in an open dialog, in the dialog's order. These three
// import in the background (see importrun.h) and do nothing while an import
// is under way.
void import_file();
// The video files of a chosen folder, one level deep, in name order.
void import_dir();
// The recordings of every mounted camera card (see cameraimport.h).
void import_auto();

// Whether import_dir takes a file of this name, with the file-type popup
// showing popupText at popupIndex: its extension is a piece of the known
// extensions' text (popup on "Automatique"), or its name ends with the
// popup's text, ignoring case.
bool AcceptedInFolder(const QString &name, int popupIndex, const QString &popupText);

// Shows what the import changed so far (the job list and the progress bar)
// without giving the event loop a turn.
void RepaintImport();

} // namespace Module1
