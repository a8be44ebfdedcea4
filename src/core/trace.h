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

} // namespace Module1
