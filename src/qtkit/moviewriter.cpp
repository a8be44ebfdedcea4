#include "qtkit/moviewriter.h"

#include "qtkit/ffmpegptr.h"
#include "qtkit/framereader.h"
#include "qtkit/mediafile.h"
#include "qtkit/picturefit.h"

#include <QFileInfo>
#include <QPainter>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace QtKit {

using namespace detail;

bool soundFitsMovie(const QString &codec) {
    static const char *const fitting[] = {"aac", "mp3", "mp2", "ac3", "alac",
                                          "pcm_s16le", "pcm_s16be", "pcm_s24le", "pcm_s24be",
                                          "pcm_s32le", "pcm_s32be", "pcm_f32le", "pcm_f32be"};
    for (const char *name : fitting)
        if (codec.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The causes a user can act on, in the user's words (the system's own text
// is English); empty for any other.
QString knownCause(int code) {
    if (code == AVERROR(ENOSPC) || code == AVERROR(EDQUOT) || code == AVERROR(EFBIG))
        return QStringLiteral("disque plein");
    if (code == AVERROR(EACCES) || code == AVERROR(EPERM) || code == AVERROR(EROFS))
        return QStringLiteral("permission refusée");
    if (code == AVERROR(ENOENT) || code == AVERROR(ENOTDIR))
        return QStringLiteral("dossier introuvable");
    return QString();
}

QString failure(const QString &what, int code) {
    const QString cause = knownCause(code);
    return cause.isEmpty() ? QStringLiteral("%1 (%2)").arg(what, avError(code)) : what + QStringLiteral(" : ") + cause;
}

QString writeError(int code) {
    return failure(QStringLiteral("écriture du film impossible"), code);
}

struct SoundTrack {
    int sourceIndex;
    AVStream *out;
};

// What the encoding thread has still to write, in order: a picture, or a
// packet of the PCM track (pts in samples).
struct Job {
    QImage picture;
    PacketPtr sound;
};

// Enough to ride out an uneven picture or two, little enough that a stop
// waits for a few frames only.
constexpr size_t kQueueDepth = 4;

void releaseImage(void *opaque, uint8_t *) { delete static_cast<QImage *>(opaque); }

// The image's pixels as a frame for the scaler, without a copy: the frame
// holds a reference to the image.
bool wrapImage(const QImage &image, AVFrame *frame) {
    av_frame_unref(frame);
    auto *held = new QImage(image);
    AVBufferRef *buffer = av_buffer_create(const_cast<uint8_t *>(held->constBits()), size_t(held->sizeInBytes()),
                                           releaseImage, held, AV_BUFFER_FLAG_READONLY);
    if (!buffer) {
        delete held;
        return false;
    }
    frame->buf[0] = buffer;
    frame->data[0] = buffer->data;
    frame->linesize[0] = int(held->bytesPerLine());
    frame->width = held->width();
    frame->height = held->height();
    frame->format = AV_PIX_FMT_BGRA;
    return true;
}

} // namespace

struct MovieWriter::Private {
    // The picture work of the caller, the colour conversion with the
    // encoding, and the decoding ahead of both run at once: pictures go to
    // a thread of the writer's own through a short queue. The caller's
    // thread writes the header before that thread starts and the rest of
    // the file after it ended; in between only that thread writes.
    std::thread worker;
    std::mutex mutex;                 // guards the queue, closing, failed and error
    std::condition_variable changed;
    std::deque<Job> queue;
    bool closing = false;

    QString error;
    Codec codec;
    QSize size;
    AVRational rate{0, 1};
    int quality = 100;
    AVFormatContext *format = nullptr;
    bool headerWritten = false;
    bool failed = false;
    CodecContextPtr encoder;
    AVStream *video = nullptr;
    SwsContext *sws = nullptr;
    FramePtr frame;
    FramePtr source;        // the picture being converted
    PacketPtr packet;
    long long frames = 0;   // pictures accepted
    long long encoded = 0;  // pictures handed to the encoder

    // The sound source, read ahead of the pictures.
    std::unique_ptr<Demuxer> sound;
    std::vector<SoundTrack> tracks;
    double origin = 0;
    PacketPtr pending;      // the next sound packet read, not written yet
    bool havePending = false;
    bool soundDone = true;

    // The PCM track that appendSound fills.
    AVStream *pcm = nullptr;
    long long pcmFrames = 0;

    ~Private() {
        stopWorker(true); // an abandoned file: what is queued is not worth writing
        sws_freeContext(sws);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool fail(const QString &why) {
        std::lock_guard lock(mutex);
        if (!failed)
            error = why;
        failed = true;
        changed.notify_all();
        return false;
    }
    bool hasFailed() {
        std::lock_guard lock(mutex);
        return failed;
    }
    bool enqueue(Job job);
    void run();
    void stopWorker(bool discard = false);
    bool encodePicture(const QImage &image);
    bool writeSound(AVPacket *p);
    bool openEncoder();
    bool encode(const AVFrame *f);
    bool writeSoundUntil(double seconds);
    bool write(AVPacket *p) {
        const int r = av_interleaved_write_frame(format, p);
        return r >= 0 || fail(writeError(r));
    }
    bool startFile();
};

MovieWriter::MovieWriter() : d(std::make_unique<Private>()) {}
MovieWriter::~MovieWriter() = default;

QString MovieWriter::errorString() const {
    std::lock_guard lock(d->mutex);
    return d->error;
}
QSize MovieWriter::size() const { return d->size; }
QSize MovieWriter::squareSize() const { return FrameReader::squareSize(d->size, d->codec.pixelAspect()); }
AVRational MovieWriter::rate() const { return d->rate; }
long long MovieWriter::frames() const { return d->frames; }
double MovieWriter::seconds() const { return d->rate.num > 0 ? d->frames * av_q2d(av_inv_q(d->rate)) : 0.0; }

bool MovieWriter::Private::openEncoder() {
    const AVCodec *c = avcodec_find_encoder_by_name(codec.encoder);
    if (!c)
        return fail(QStringLiteral("l'encodeur %1 n'est pas disponible").arg(QLatin1String(codec.encoder)));
    encoder.reset(avcodec_alloc_context3(c));
    if (!encoder)
        return fail(QStringLiteral("mémoire insuffisante"));
    AVCodecContext *e = encoder.get();
    e->width = size.width();
    e->height = size.height();
    e->pix_fmt = codec.pixelFormat;
    e->time_base = av_inv_q(rate);
    e->framerate = rate;
    e->sample_aspect_ratio = codec.pixelAspect();
    e->thread_count = 0;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Pictures arrive as RGB. The file says how they were written: the
    // matrix they are turned into (none for the RGB codecs), the range, and
    // the primaries and transfer of the standard of their size. Some
    // encoders (ProRes) take these from each picture, the others and the
    // container from here: both are told.
    // JPEG pictures are read with BT.601's matrix at any size.
    const bool rgb = codec.pixelFormat == AV_PIX_FMT_RGB24;
    const bool jpeg = codec.pixelFormat == AV_PIX_FMT_YUVJ420P;
    const bool hd = size.height() >= 720;
    e->color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
    e->color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
    e->colorspace = rgb ? AVCOL_SPC_RGB : hd && !jpeg ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    e->color_range = rgb || jpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    if (codec.profile >= 0)
        av_opt_set_int(e->priv_data, "profile", codec.profile, 0);
    if (const int q = quantiserFor(codec, quality); q > 0) {
        e->flags |= AV_CODEC_FLAG_QSCALE;
        e->global_quality = q * FF_QP2LAMBDA;
    }
    if (const int crf = crfFor(codec, quality); crf >= 0)
        av_opt_set_int(e->priv_data, "crf", crf, 0);
    const int r = avcodec_open2(e, c, nullptr);
    if (r < 0)
        return fail(QStringLiteral("l'encodeur %1 refuse ces réglages (%2)").arg(QLatin1String(codec.encoder), avError(r)));

    video = avformat_new_stream(format, nullptr);
    if (!video || avcodec_parameters_from_context(video->codecpar, e) < 0)
        return fail(QStringLiteral("mémoire insuffisante"));
    video->time_base = e->time_base;
    video->avg_frame_rate = rate;
    video->sample_aspect_ratio = e->sample_aspect_ratio;
    if (codec.type.compare(QLatin1String("mjpa"), Qt::CaseInsensitive) == 0)
        video->codecpar->codec_tag = MKTAG('m', 'j', 'p', 'a');

    frame = newFrame();
    packet = newPacket();
    if (!frame || !packet)
        return fail(QStringLiteral("mémoire insuffisante"));
    frame->format = e->pix_fmt;
    frame->width = e->width;
    frame->height = e->height;
    frame->sample_aspect_ratio = e->sample_aspect_ratio;
    frame->color_primaries = e->color_primaries;
    frame->color_trc = e->color_trc;
    frame->colorspace = e->colorspace;
    frame->color_range = e->color_range;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return fail(QStringLiteral("mémoire insuffisante"));
    source = newFrame();
    // The conversion of a large picture is worth a few threads of its own.
    sws = sws_alloc_context();
    if (!source || !sws)
        return fail(QStringLiteral("mémoire insuffisante"));
    av_opt_set_int(sws, "srcw", e->width, 0);
    av_opt_set_int(sws, "srch", e->height, 0);
    av_opt_set_int(sws, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(sws, "dstw", e->width, 0);
    av_opt_set_int(sws, "dsth", e->height, 0);
    av_opt_set_int(sws, "dst_format", e->pix_fmt, 0);
    av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(sws, "threads", 0, 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0)
        return fail(QStringLiteral("conversion des images impossible"));
    if (!rgb) {
        const int space = e->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(space),
                                 e->color_range == AVCOL_RANGE_JPEG ? 1 : 0, 0, 1 << 16, 1 << 16);
    }
    return true;
}

bool MovieWriter::open(const QString &path, const VideoCompression &compression, QSize wanted, AVRational wantedRate) {
    quietLibav();
    d = std::make_unique<Private>();
    d->codec = codecOfType(compression.type);
    if (!d->codec.isValid())
        return d->fail(QStringLiteral("codec vidéo inconnu « %1 »").arg(compression.type));
    if (wanted.width() <= 0 || wanted.height() <= 0)
        return d->fail(QStringLiteral("taille d'image nulle"));
    if (wanted.width() > kMaxSide || wanted.height() > kMaxSide)
        return d->fail(tooBigReason(wanted));
    if (d->codec.fixedRate.num == 0 && (wantedRate.num <= 0 || wantedRate.den <= 0))
        return d->fail(QStringLiteral("fréquence d'images inconnue"));
    d->size = d->codec.legalSize(wanted);
    d->rate = d->codec.fixedRate.num > 0 ? d->codec.fixedRate : wantedRate;

    if (avformat_alloc_output_context2(&d->format, nullptr, "mov", nullptr) < 0 || !d->format)
        return d->fail(QStringLiteral("mémoire insuffisante"));
    d->quality = std::clamp(compression.quality, 1, 100);
    if (!d->openEncoder())
        return false;
    // The name is only a file's: "file:" keeps libavformat from reading a
    // protocol into it.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int r = avio_open2(&d->format->pb, ("file:" + absolute).toUtf8().constData(), AVIO_FLAG_WRITE, nullptr,
                             &options);
    av_dict_free(&options);
    if (r < 0)
        return d->fail(failure(QStringLiteral("impossible de créer le fichier ") + absolute, r));
    return true;
}

int MovieWriter::addSoundTracks(const QString &sourcePath, double origin) {
    if (!d->format || d->failed)
        return -1;
    if (d->headerWritten) {
        d->fail(QStringLiteral("piste son ajoutée après les images"));
        return -1;
    }
    QString why;
    auto file = MediaFile::open(sourcePath);
    auto demuxer = file ? Demuxer::open(file, &why) : nullptr;
    if (!demuxer) {
        d->fail(QStringLiteral("son illisible : ") + (why.isEmpty() ? sourcePath : why));
        return -1;
    }
    AVFormatContext *in = demuxer->context();
    int added = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream *st = in->streams[i];
        const bool fits = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                          soundFitsMovie(QLatin1String(avcodec_get_name(st->codecpar->codec_id)));
        if (!fits) {
            st->discard = AVDISCARD_ALL;
            continue;
        }
        AVStream *out = avformat_new_stream(d->format, nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, st->codecpar) < 0) {
            d->fail(QStringLiteral("mémoire insuffisante"));
            return -1;
        }
        out->codecpar->codec_tag = 0; // the movie's own tag for the codec
        out->time_base = st->time_base;
        if (AVDictionaryEntry *lang = av_dict_get(st->metadata, "language", nullptr, 0))
            av_dict_set(&out->metadata, "language", lang->value, 0);
        d->tracks.push_back({int(i), out});
        ++added;
    }
    if (added > 0) {
        d->sound = std::move(demuxer);
        d->origin = origin;
        d->soundDone = false;
        d->pending = newPacket();
    }
    return added;
}

bool MovieWriter::addPcmSoundTrack() {
    if (!d->format || d->failed)
        return false;
    if (d->headerWritten || d->pcm)
        return d->fail(QStringLiteral("piste son ajoutée après les images"));
    AVStream *out = avformat_new_stream(d->format, nullptr);
    if (!out)
        return d->fail(QStringLiteral("mémoire insuffisante"));
    AVCodecParameters *par = out->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = 48000;
    av_channel_layout_default(&par->ch_layout, 2);
    par->format = AV_SAMPLE_FMT_S16;
    par->bits_per_coded_sample = 16;
    par->block_align = 4;
    par->bit_rate = 48000LL * 4 * 8;
    out->time_base = AVRational{1, 48000};
    d->pcm = out;
    return true;
}

long long MovieWriter::soundFrames() const { return d->pcmFrames; }

bool MovieWriter::appendSound(const int16_t *samples, int frames) {
    if (!d->pcm || d->hasFailed())
        return false;
    if (frames <= 0)
        return true;
    if (!d->startFile())
        return false;
    PacketPtr p = newPacket();
    if (!p || av_new_packet(p.get(), frames * 4) < 0)
        return d->fail(QStringLiteral("mémoire insuffisante"));
    std::memcpy(p->data, samples, size_t(frames) * 4);
    p->pts = p->dts = d->pcmFrames;
    p->duration = frames;
    if (!d->enqueue({QImage(), std::move(p)}))
        return false;
    d->pcmFrames += frames;
    return true;
}

bool MovieWriter::Private::startFile() {
    if (headerWritten)
        return true;
    const int r = avformat_write_header(format, nullptr);
    if (r < 0)
        return fail(writeError(r));
    headerWritten = true;
    return true;
}

// Copies the sound packets that start before a time (seconds of the movie).
bool MovieWriter::Private::writeSoundUntil(double seconds) {
    if (soundDone)
        return true;
    AVFormatContext *in = sound->context();
    while (!soundDone) {
        if (!havePending) {
            const int r = av_read_frame(in, pending.get());
            if (r < 0) {
                soundDone = true; // the end, or the rest of the file is damaged
                break;
            }
            havePending = true;
        }
        AVPacket *p = pending.get();
        const SoundTrack *track = nullptr;
        for (const SoundTrack &t : tracks)
            if (t.sourceIndex == p->stream_index)
                track = &t;
        if (!track) {
            av_packet_unref(p);
            havePending = false;
            continue;
        }
        const AVRational base = in->streams[p->stream_index]->time_base;
        const int64_t shift = av_rescale_q(int64_t(std::llround(origin * AV_TIME_BASE)), AV_TIME_BASE_Q, base);
        const int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        if (ts != AV_NOPTS_VALUE && (ts - shift) * av_q2d(base) > seconds)
            return true; // its turn comes later
        if (p->pts != AV_NOPTS_VALUE)
            p->pts -= shift;
        if (p->dts != AV_NOPTS_VALUE)
            p->dts -= shift;
        p->stream_index = track->out->index;
        p->pos = -1;
        av_packet_rescale_ts(p, base, track->out->time_base);
        havePending = false;
        if (!write(p))
            return false;
        av_packet_unref(p);
    }
    return true;
}

bool MovieWriter::Private::encode(const AVFrame *f) {
    int r = avcodec_send_frame(encoder.get(), f);
    if (r < 0)
        return fail(QStringLiteral("l'encodeur %1 a refusé une image (%2)").arg(QLatin1String(codec.encoder), avError(r)));
    for (;;) {
        r = avcodec_receive_packet(encoder.get(), packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return fail(QStringLiteral("l'encodeur %1 a échoué (%2)").arg(QLatin1String(codec.encoder), avError(r)));
        packet->stream_index = video->index;
        av_packet_rescale_ts(packet.get(), encoder->time_base, video->time_base);
        const double at = packet->dts != AV_NOPTS_VALUE ? packet->dts * av_q2d(video->time_base) : 0.0;
        if (!writeSoundUntil(at) || !write(packet.get()))
            return false;
    }
}

bool MovieWriter::Private::writeSound(AVPacket *p) {
    p->stream_index = pcm->index;
    av_packet_rescale_ts(p, AVRational{1, 48000}, pcm->time_base);
    return write(p);
}

// On the writer's thread.
bool MovieWriter::Private::encodePicture(const QImage &image) {
    if (av_frame_make_writable(frame.get()) < 0 || !wrapImage(image, source.get()))
        return fail(QStringLiteral("mémoire insuffisante"));
    const int r = sws_scale_frame(sws, frame.get(), source.get());
    av_frame_unref(source.get());
    if (r < 0)
        return fail(QStringLiteral("conversion des images impossible (%1)").arg(avError(r)));
    frame->pts = encoded++;
    // The MPEG encoders take their fixed quantiser from each picture.
    frame->quality = encoder->global_quality;
    return encode(frame.get());
}

void MovieWriter::Private::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return closing || !queue.empty(); });
            if (queue.empty())
                return;
            job = std::move(queue.front());
            queue.pop_front();
        }
        changed.notify_all();
        const bool ok = job.sound ? writeSound(job.sound.get()) : encodePicture(job.picture);
        if (!ok) {
            // fail() has told the caller; what is queued is not written.
            std::lock_guard lock(mutex);
            queue.clear();
            return;
        }
    }
}

// On the caller's thread: waits for room, or returns false once anything failed.
bool MovieWriter::Private::enqueue(Job job) {
    if (!worker.joinable())
        worker = std::thread([this] { run(); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return failed || queue.size() < kQueueDepth; });
        if (failed)
            return false;
        queue.push_back(std::move(job));
    }
    changed.notify_all();
    return true;
}

// Lets the thread write what is queued (or drops it), then ends it.
void MovieWriter::Private::stopWorker(bool discard) {
    if (!worker.joinable())
        return;
    {
        std::lock_guard lock(mutex);
        closing = true;
        if (discard)
            queue.clear();
    }
    changed.notify_all();
    worker.join();
}

bool MovieWriter::appendPicture(const QImage &picture) {
    if (!d->encoder || d->hasFailed())
        return false;
    if (picture.isNull())
        return d->fail(QStringLiteral("image vide"));
    if (!d->startFile())
        return false;
    QImage image;
    if (picture.size() == d->size) {
        // Shared, not copied: the queue keeps it as it is now, whatever
        // the caller draws into its own image next.
        image = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                    ? picture
                    : picture.convertToFormat(QImage::Format_RGB32);
    } else {
        // Fitted as seen: DV's pixels are not square.
        image = QImage(d->size, QImage::Format_RGB32);
        image.fill(Qt::black);
        const AVRational pixel = d->codec.pixelAspect();
        const QSize fitted = fitInside(double(picture.width()) / picture.height(), d->size,
                                       d->size.width() * av_q2d(pixel) / d->size.height());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint((d->size.width() - fitted.width()) / 2, (d->size.height() - fitted.height()) / 2),
                                fitted),
                          picture);
    }
    if (!d->enqueue({std::move(image), nullptr}))
        return false;
    ++d->frames;
    return true;
}

void MovieWriter::cancel() {
    // The picture being encoded ends; the queued ones are not worth the wait.
    d->stopWorker(true);
    d->fail(QStringLiteral("film abandonné"));
    if (d->format && d->format->pb)
        avio_closep(&d->format->pb);
    d->encoder.reset();
    d->sound.reset();
}

bool MovieWriter::finish() {
    if (!d->format)
        return d->fail(QStringLiteral("aucun film ouvert"));
    d->stopWorker();
    if (!d->failed && d->frames == 0)
        d->fail(QStringLiteral("aucune image n'a été écrite"));
    if (!d->failed) {
        d->encode(nullptr);
        d->writeSoundUntil(HUGE_VAL);
    }
    if (d->headerWritten && !d->failed) {
        const int r = av_write_trailer(d->format);
        if (r < 0)
            d->fail(failure(QStringLiteral("fin du film impossible"), r));
    }
    if (d->format->pb) {
        avio_flush(d->format->pb);
        if (d->format->pb->error < 0)
            d->fail(writeError(d->format->pb->error));
        avio_closep(&d->format->pb);
    }
    d->encoder.reset();
    d->sound.reset();
    return !d->failed;
}

} // namespace QtKit
