#pragma once
// An open movie file and libavformat demuxers reading it.
//
// The file is opened once and read with pread(): every demuxer on it (the one
// that answers poster and step requests, the playback thread's own, the frame
// counter) keeps a position of its own on the one descriptor. The file is read
// through our own I/O callbacks, never through libavformat's protocols, so a
// name such as "concat:..." or "http:..." is only a name; and what a file
// says is only its own content: playlists, manifests and lists that name
// other files or web addresses are refused, and nothing they name is opened.

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVIOContext;

namespace QtKit::detail {

// No camera writes pictures wider or taller than this; bigger ones are a
// hostile file's way of making a few bytes take gigabytes.
inline constexpr int kMaxSide = 8192;

// The French reason a picture size is refused. The size is noted as the
// last refused on this thread (lastRefusedSize), so that an opener can tell
// that refusal from other failures.
QString tooBigReason(QSize size);
QSize lastRefusedSize();
void forgetRefusedSize();

// While it lives, catches the size of a picture that a decoder on this thread
// refuses as too big (invalid while none is).
class RefusedSizeWatch {
public:
    RefusedSizeWatch();
    ~RefusedSizeWatch();
    RefusedSizeWatch(const RefusedSizeWatch &) = delete;
    RefusedSizeWatch &operator=(const RefusedSizeWatch &) = delete;
    QSize size() const { return m_size; }

private:
    QSize m_size;
    QSize *m_previous;
};

class MediaFile {
public:
    // Null when the file cannot be opened for reading.
    static std::shared_ptr<MediaFile> open(const QString &path);
    ~MediaFile();
    MediaFile(const MediaFile &) = delete;
    MediaFile &operator=(const MediaFile &) = delete;

    QString path() const { return m_path; }
    // Reads at an absolute position; the count read, 0 at the end, -1 on error.
    long long readAt(void *buffer, long long size, long long position) const;
    long long size() const;

private:
    MediaFile(int fd, const QString &path) : m_fd(fd), m_path(path) {}
    int m_fd = -1;
    QString m_path;
};

class Demuxer {
public:
    // Opens and probes the file; null (with a reason in error) when libavformat
    // does not recognise it. The first packets are read and decoded to
    // complete the streams' description unless the container's header gives
    // all of it (QuickTime and Matroska files usually do), which makes opening
    // several times faster.
    static std::unique_ptr<Demuxer> open(std::shared_ptr<MediaFile> file, QString *error = nullptr);
    ~Demuxer();
    Demuxer(const Demuxer &) = delete;
    Demuxer &operator=(const Demuxer &) = delete;

    AVFormatContext *context() const { return m_format; }
    const std::shared_ptr<MediaFile> &file() const { return m_file; }
    // Makes a blocked read return at once (from any thread).
    void interrupt() { m_interrupted = true; }
    // True when the streams were described from the header alone.
    bool headerOnly() const { return m_headerOnly; }

private:
    Demuxer() = default;
    static int readPacket(void *opaque, unsigned char *buffer, int size);
    static int64_t seek(void *opaque, int64_t offset, int whence);
    static int interruptCallback(void *opaque);

    std::shared_ptr<MediaFile> m_file;
    AVFormatContext *m_format = nullptr;
    AVIOContext *m_io = nullptr;
    long long m_position = 0;
    std::atomic<bool> m_interrupted{false};
    bool m_headerOnly = false;
};

} // namespace QtKit::detail
