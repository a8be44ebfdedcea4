#pragma once
// The trace log: one dated entry per event worth recording, appended to
// "vantrelodbg.txt" in the Preferences folder. Nothing reads it back.

#include <QString>

namespace Module1 {

// Appends "<short date> <short time> :: <message>" and a line feed.
// Never fails for the caller: an entry that cannot be written is lost.
// Safe to call from any thread.
void trace(const QString &message);

// Where the trace log lives (the main window deletes it when it opens).
QString TracePath();

// The sentence a summary ends with to send the user to the details: the log
// when its entries are written; otherwise that it could not be written
// (a read-only or full Preferences folder), as a log that is not there
// is no place to look. The first entry lost is also said once on standard error.
QString TraceReference();

} // namespace Module1
