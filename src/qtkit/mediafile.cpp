/*
 * Opens regular local files and feeds their bytes to libavformat through callbacks, so libav gets
 * no path to open by itself. MediaFile holds the descriptor and reads at given positions; Demuxer
 * keeps a position of its own, recognises the format, opens it and analyses the streams when the
 * header says too little. Alongside, a picture size refused by libav becomes a readable reason:
 * the log callback catches it, the RefusedSizeWatch alive on that thread receives it, and
 * tooBigReason() words and remembers it. This needs quietLibav() to have installed the callback,
 * which Demuxer::open does first.
 */
#include "qtkit/mediafile.h"
#include "qtkit/ffmpegptr.h"

extern "C" {
#include <libavutil/avstring.h>
}

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QtKit::detail {

// The picture size a decoder refused, which libav tells only in its message.
static thread_local QSize *t_refusedSize = nullptr;

static void logCallback(void *context, int level, const char *format, va_list args) {
    // Compares the unexpanded format string, whose first 18 characters are this whole text, so the
    // two arguments are known to be unsigned.
    if (t_refusedSize && format && strncmp(format, "Picture size %ux%u", 18) == 0) {
        va_list copy;
        // Read from a copy, because the default callback below still has to go through args from
        // the start.
        va_copy(copy, args);
        // Both values are capped at 2^30 before becoming int: 4294967295 would otherwise turn into
        // -1 and make the size invalid.
        const unsigned w = va_arg(copy, unsigned);
        const unsigned h = va_arg(copy, unsigned);
        va_end(copy);
        *t_refusedSize = QSize(int(std::min(w, 1u << 30)), int(std::min(h, 1u << 30)));
    }
    av_log_default_callback(context, level, format, args);
}

void quietLibav() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The level only filters what the default callback prints. Our callback still gets the
        // quieter messages, so refused sizes are caught even in silence.
        if (qEnvironmentVariableIsEmpty("VANTRELO_AVLOG"))
            av_log_set_level(AV_LOG_FATAL);
        av_log_set_callback(&logCallback);
    });
}

// Watches nest: the innermost one receives the size, and its destructor gives the place back to
// the one before. They must therefore end in reverse order, on the thread that made them.
RefusedSizeWatch::RefusedSizeWatch() : m_previous(t_refusedSize) {
    t_refusedSize = &m_size;
}

RefusedSizeWatch::~RefusedSizeWatch() {
    t_refusedSize = m_previous;
}

// Kept per thread until the next refusal or forgetRefusedSize(), so a caller interested in one
// attempt clears it beforehand.
static thread_local QSize t_lastRefused;

QSize lastRefusedSize() { return t_lastRefused; }
void forgetRefusedSize() { t_lastRefused = QSize(); }

QString tooBigReason(QSize size) {
    t_lastRefused = size;
    return QStringLiteral("images de %1 × %2 pixels : plus de %3 pixels de côté")
        .arg(size.width()).arg(size.height()).arg(kMaxSide);
}

std::shared_ptr<MediaFile> MediaFile::open(const QString &path) {
    if (path.isEmpty())
        return nullptr;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Tests the descriptor already open rather than the path, so the file checked is the one that
    // will be read. Folders and devices are turned away.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<MediaFile>(new MediaFile(fd, path));
}

MediaFile::~MediaFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

long long MediaFile::readAt(void *buffer, long long size, long long position) const {
    for (;;) {
        // pread leaves the descriptor's own offset alone, so several readers can share one
        // MediaFile, each with its position. A short count is returned as it is, 0 means the end,
        // and only an interrupted call is repeated.
        const ssize_t n = ::pread(m_fd, buffer, size_t(size), off_t(position));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

long long MediaFile::size() const {
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 ? (long long)st.st_size : -1;
}

// ---------------------------------------------------------------------------

static constexpr int kIoBufferSize = 256 * 1024;

int Demuxer::readPacket(void *opaque, unsigned char *buffer, int size) {
    auto *self = static_cast<Demuxer *>(opaque);
    if (self->m_interrupted)
        return AVERROR_EXIT;
    const long long n = self->m_file->readAt(buffer, size, self->m_position);
    if (n < 0)
        return AVERROR(EIO);
    // libavformat expects the end as an error code, not as a count of zero.
    if (n == 0)
        return AVERROR_EOF;
    self->m_position += n;
    return int(n);
}

// Only m_position moves; nothing is read. With 1000 bytes, SEEK_END and -100 lead to 900. A
// position past the end is accepted and the next read reports the end, while a refused seek leaves
// the position unchanged.
int64_t Demuxer::seek(void *opaque, int64_t offset, int whence) {
    auto *self = static_cast<Demuxer *>(opaque);
    const long long size = self->m_file->size();
    switch (whence & ~AVSEEK_FORCE) {
    // A question about the size, not a move: it returns before m_position is touched.
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += self->m_position;
        break;
    case SEEK_END:
        if (size < 0)
            return AVERROR(EIO);
        offset += size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < 0)
        return AVERROR(EINVAL);
    self->m_position = offset;
    return offset;
}

// Demuxers whose files only name other files or network sources: playlists,
// manifests, session descriptions, concatenation lists.
static bool namesOtherSources(const AVInputFormat *format) {
    // av_match_name compares whole names within a comma-separated list, so "dash" does not cover
    // "webm_dash_manifest", which needs its own entry.
    static const char *const kinds[] = {"hls", "dash", "concat", "imf", "sdp", "rtsp", "rtp", "sap",
                                        "webm_dash_manifest"};
    for (const char *kind : kinds)
        if (av_match_name(kind, format->name))
            return true;
    return false;
}

// Whatever a file names, nothing else is opened from its content.
static int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) {
    return AVERROR(EPERM);
}

// The name libavformat sees: only the extension of ours, which helps probing,
// so no part of a file's name reads as a protocol ("rtsp:", "sap:") or as the
// folder that relative names in its content would be looked up in.
static QByteArray neutralName(const QString &path) {
    // "rtsp:clip.mp4" becomes "media.mp4"; a suffix with any other character, or longer than
    // eight, leaves plain "media".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(path).suffix();
    return plain.match(suffix).hasMatch() ? "media." + suffix.toLatin1() : QByteArray("media");
}

int Demuxer::interruptCallback(void *opaque) {
    return static_cast<Demuxer *>(opaque)->m_interrupted ? 1 : 0;
}

// Whether the header told all that decoding and timing need: codec, picture
// size and frame rate of the pictures, rate and channels of the sound.
static bool describedByHeader(const AVFormatContext *format) {
    // True lets open() skip avformat_find_stream_info, which reads and may decode packets. The
    // name can be a list of aliases, hence the search inside it.
    const char *name = format->iformat->name;
    if (!name || (!strstr(name, "mov") && !strstr(name, "matroska")))
        return false;
    bool video = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        const AVCodecParameters *par = st->codecpar;
        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // A cover image is passed over: it neither needs a frame rate nor counts as the video
            // track.
            if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
                break;
            if (par->codec_id == AV_CODEC_ID_NONE || par->width <= 0 || par->height <= 0 ||
                st->avg_frame_rate.num <= 0 || st->avg_frame_rate.den <= 0)
                return false;
            video = true;
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (par->codec_id == AV_CODEC_ID_NONE || par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)
                return false;
            break;
        default:
            break;
        }
    }
    // Without a real video track, as in a sound-only file, the answer is false and the full
    // analysis runs.
    return video;
}

std::unique_ptr<Demuxer> Demuxer::open(std::shared_ptr<MediaFile> file, QString *error) {
    quietLibav();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<Demuxer>();
    };
    if (!file)
        return fail(QStringLiteral("fichier illisible"));
    std::unique_ptr<Demuxer> d(new Demuxer);
    d->m_file = std::move(file);

    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferSize));
    if (!buffer)
        return fail(QStringLiteral("mémoire insuffisante"));
    // The callbacks receive this Demuxer's address, so it must stay in place as long as m_io
    // lives; the unique_ptr moves without moving the object.
    d->m_io = avio_alloc_context(buffer, kIoBufferSize, 0, d.get(), &Demuxer::readPacket, nullptr, &Demuxer::seek);
    if (!d->m_io) {
        // No context owns the buffer yet, so the destructor could not free it.
        av_free(buffer);
        return fail(QStringLiteral("mémoire insuffisante"));
    }
    d->m_format = avformat_alloc_context();
    if (!d->m_format)
        return fail(QStringLiteral("mémoire insuffisante"));
    d->m_format->pb = d->m_io;
    // Tells libavformat that pb is ours, so closing the format leaves m_io to the destructor.
    d->m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d->m_format->interrupt_callback.callback = &Demuxer::interruptCallback;
    d->m_format->interrupt_callback.opaque = d.get();
    // Local media only: no protocol for anything the file names, and no
    // opening of other files from its content.
    d->m_format->io_open = &refuseNestedOpen;
    d->m_format->protocol_whitelist = av_strdup("none");

    // The name only helps probing by its extension: the bytes come from m_io.
    const QByteArray name = neutralName(d->m_file->path());
    const AVInputFormat *kind = nullptr;
    if (av_probe_input_buffer2(d->m_io, &kind, name.constData(), nullptr, 0, 0) < 0 || !kind)
        return fail(QStringLiteral("format non reconnu"));
    // Refused before avformat_open_input, which would start reading the list of sources.
    if (namesOtherSources(kind))
        return fail(QStringLiteral("il renvoie à d'autres fichiers ou à des adresses réseau, qui ne sont pas lus"));
    int rc = avformat_open_input(&d->m_format, name.constData(), kind, nullptr);
    if (rc < 0) {
        d->m_format = nullptr; // freed by avformat_open_input on failure
        return fail(QStringLiteral("format non reconnu"));
    }
    d->m_headerOnly = describedByHeader(d->m_format);
    if (!d->m_headerOnly) {
        // Decoding while probing stops short of pictures bigger than any camera's.
        const unsigned n = d->m_format->nb_streams;
        // One dictionary for each stream, as the call expects. The count is taken beforehand
        // because the analysis itself may add streams.
        std::vector<AVDictionary *> options(n, nullptr);
        for (AVDictionary *&o : options)
            av_dict_set_int(&o, "max_pixels", int64_t(kMaxSide) * kMaxSide, 0);
        RefusedSizeWatch watch;
        rc = avformat_find_stream_info(d->m_format, n ? options.data() : nullptr);
        for (AVDictionary *&o : options)
            av_dict_free(&o);
        // Checked before rc, since a decoder may refuse a picture without the whole analysis
        // failing.
        if (watch.size().isValid())
            return fail(tooBigReason(watch.size()));
        if (rc < 0)
            return fail(QStringLiteral("flux illisibles"));
    }
    return d;
}

Demuxer::~Demuxer() {
    // The format goes first because it still refers to m_io. The buffer is then freed through
    // m_io, as libavformat may have replaced the one allocated in open(), and avio_context_free
    // does not free it.
    if (m_format)
        avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

} // namespace QtKit::detail
