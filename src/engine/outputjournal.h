#pragma once
// The outputs being written right now, kept in a small journal in the
// Preferences folder ("sorties en cours/<id>.json", one per running program,
// beside "<id>.verrou", a lock that program holds while it runs), so that a
// program that dies in the middle of a run (a crash, a kill -9) leaves
// nothing hidden: at the next start, every older file set aside is put back
// in place of the new one that never completed, and a new file without an
// older one is removed, as it is incomplete.
//
// Only what is surely abandoned is touched: a journal whose lock is still
// held belongs to a program that runs (in a sandbox or on another machine
// sharing the home folder as well, where its process number means nothing
// here). And only the very files the journal recorded: each entry knows its
// files by device and inode (the older file also by size and modification
// time), so a movie that another copy of the program wrote since under the
// same name is never removed nor replaced.

#include <QString>
#include <QStringList>
#include <optional>

namespace Module1::OutputJournal {

// What tells one file from another that later takes its name.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 born = 0;     // the same, 0 where the file system does not keep it

    // The file (or link) at path; none when there is nothing.
    static std::optional<FileIdentity> Of(const QString &path);
    // The same file, though written since. An inode number freed is soon
    // given to a new file: its birth time tells them apart.
    bool sameFile(const FileIdentity &other) const {
        return device == other.device && inode == other.inode && (born == 0 || other.born == 0 || born == other.born);
    }
    bool operator==(const FileIdentity &other) const = default;
};

// Notes that path is being written, its older file (of identity older) set
// aside as aside (empty when there was none); the entry's number.
int Add(const QString &path, const QString &aside, const std::optional<FileIdentity> &older);
// The new file of that entry now exists, with that identity.
void Created(int entry, const FileIdentity &made);
// The write of that entry is decided (kept or undone).
void Remove(int entry);

// What the programs that no longer run left undecided, put right; their
// journals are then deleted. One French line per file put back, removed or
// left alone, for the trace log. The journals of programs still running are
// left alone.
QStringList RecoverAbandoned();

} // namespace Module1::OutputJournal
