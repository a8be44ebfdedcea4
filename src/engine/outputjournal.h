#pragma once
// The outputs being written right now, kept in a small journal in the
// Preferences folder ("sorties en cours/<process>.json", one per running
// program), so that a program that dies in the middle of a run (a crash, a
// kill -9) leaves nothing hidden: at the next start, every older file set
// aside is put back in place of the new one that never completed, and a new
// file without an older one is removed, as it is incomplete.

#include <QString>
#include <QStringList>

namespace Module1::OutputJournal {

// Notes that path is being written, its older file set aside as aside (empty
// when there was none); the entry's number, for Remove.
int Add(const QString &path, const QString &aside);
// The write of that entry is decided (kept or undone).
void Remove(int entry);

// What the programs that no longer run left undecided, put right; their
// journals are then deleted. One French line per file put back or removed.
// The journals of programs still running are left alone.
QStringList RecoverAbandoned();

} // namespace Module1::OutputJournal
