#pragma once
// Guards around the files a long job writes: a source is never overwritten,
// two rows of one job never write the same file, and an older file of the
// output's name survives a run that fails. Paths here are plain paths.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Module1 {

// True when both paths name one existing file, compared by device and inode,
// so links and the other spelling of a name on a case-insensitive volume (a
// camera card) count as the same file.
bool SameFile(const QString &a, const QString &b);

// Files with a number each (a row number), to test an output against them.
class FileSet {
public:
    void Add(const QString &path, int tag);
    // The tag of the file the path names: the same file on disk, or, for a
    // file not written yet, the same absolute path.
    std::optional<int> Find(const QString &path) const;

private:
    struct Entry {
        QString path;
        int tag;
    };
    QList<Entry> m_entries;
};

// A file about to be written. An older file of that name is moved aside (in
// its folder, under a hidden name) and an empty file made in its place for
// the writer to fill, until the new one is complete: Commit()
// then deletes it; Discard() deletes the partial new file and puts the older
// one back. Destroyed undecided, it discards. Until then the write is in the
// output journal (engine/outputjournal.h), so that the next start undoes it
// should the program die first.
class OutputGuard {
public:
    explicit OutputGuard(QString path);
    ~OutputGuard();
    OutputGuard(const OutputGuard &) = delete;
    OutputGuard &operator=(const OutputGuard &) = delete;

    // False when an older file was there and could not be moved aside.
    bool Ready() const { return m_ready; }
    void Commit();
    void Discard();

private:
    QString m_path;
    QString m_aside;
    bool m_ready = true;
    bool m_decided = false;
    int m_entry = 0;  // in the output journal
};

// The file an ffmpeg argument text writes (a preset writes its own
// extension, whatever the row shows): its last double-quoted word,
// unescaped, when the text ends with it; otherwise fallback.
QString OutputOfArguments(const QString &arguments, const QString &fallback);

// A hidden name beside path for a file being written
// ("<folder>/.<name>.<tag>-XXXXXXXXXXXX[.<extension>]"), random, and never
// longer than a file name may be: the name's own part is shortened when
// the whole would not fit, so any name that can be written can be set aside.
QString TemporaryNameBeside(const QString &path, const QString &tag, const QString &extension = QString());

// A new empty file of TemporaryNameBeside's form, made here (a name that no
// other file had), for a side file the job writes; empty when it could not
// be made.
QString NewFileBeside(const QString &path, const QString &tag, const QString &extension = QString());

// A pass-log prefix of its own in the program's work folder: the
// statistics of a multi-pass run never meet a file of the user's.
QString NewPassLogPrefix();

// The statistics files a multi-pass ffmpeg run leaves under its
// -passlogfile prefix (libx264 adds its own), to be removed after the run.
QStringList PassLogFiles(const QString &prefix);

} // namespace Module1
