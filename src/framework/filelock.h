#pragma once
// A lock that a running program holds on a file of its own for as long as it
// runs (flock(2)): the system lets it go when the program ends, however it
// ends. Another program learns that the holder is gone by taking the lock,
// whatever its view of process numbers (a sandbox, another machine sharing
// the home folder over NFS), where a process number proves nothing.

#include <QString>

namespace Framework {

class FileLock {
public:
    enum Outcome {
        Taken,   // the lock is ours
        Held,    // another holds it: its holder runs
        Missing, // no such file (Take only)
        Failed,  // the file cannot be made, opened or locked: nothing is known
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Makes the file when missing and takes its lock, for a program's own
    // lock file.
    Outcome Hold(const QString &path);
    // Takes the lock of an existing file, for another program's: Taken means
    // its holder is gone.
    Outcome Take(const QString &path);
    bool IsTaken() const { return m_fd >= 0; }
    QString Path() const { return m_path; }
    // Deletes the file while the lock is still held, then lets it go.
    void RemoveAndRelease();
    void Release();

private:
    Outcome lock(const QString &path, bool create);
    int m_fd = -1;
    QString m_path;
};

} // namespace Framework
