#pragma once
// The small files the program keeps (settings, exporter settings, journals,
// exports, reports) are read and written whole, through these two calls.
//
// Writing: the new content goes to a file beside the former one and takes
// its place only once every byte is on disk; a write that fails (a full
// disk, a file size limit) leaves the former file as it was.
//
// Reading: only a regular file is read (a link to one counts). A FIFO or a
// device under a settings file's name would block the program for ever, deaf
// to the signals that ask it to end; it is refused at once instead.

#include <QByteArray>
#include <QString>

namespace Framework {

// Writes bytes as the whole content of path; false with the reason in
// French when the former file (or no file) stays in place.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);

struct WholeFile {
    enum Status {
        Absent,     // nothing of that name
        NotRegular, // a folder, a FIFO, a device, a socket
        TooLarge,   // larger than the reader's limit
        Unreadable, // it could not be opened or read
        Read,
    };
    Status status = Absent;
    QByteArray bytes; // Read: the content
    QString error;    // all but Absent and Read: why, in French
    bool ok() const { return status == Read; }
};

// Reads a regular file whole when it holds at most limit bytes.
WholeFile ReadWholeFile(const QString &path, qint64 limit = 16 * 1024 * 1024);

} // namespace Framework
