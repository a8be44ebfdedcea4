#include "qtkit/movie.h"
#include "qtkit/movie_p.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace QtKit {

using namespace detail;

// The movie counts time in the video stream's own units when they are whole
// numbers per second and a frame lasts a whole number of them; otherwise in
// 90000ths of a second, or in the frame rate's own units when even those
// cannot count whole frames (23.976 fps in a millisecond-based file). Never
// in units coarser than the stream's: frames of a variable rate come closer
// than their average and must each keep a time of their own.
static int chooseTimeScale(AVRational timeBase, AVRational rate) {
    const bool knownRate = rate.num > 0 && rate.den > 0;
    auto wholeFrames = [&](int64_t scale) { return !knownRate || (scale * rate.den) % rate.num == 0; };
    auto fine = [&](int64_t scale) { return timeBase.den <= scale * timeBase.num; };
    const bool plainBase = timeBase.num == 1 && timeBase.den >= 1 && timeBase.den <= 1000000;
    if (plainBase && wholeFrames(timeBase.den))
        return timeBase.den;
    if (wholeFrames(90000) && fine(90000))
        return 90000;
    if (knownRate && rate.num <= 1000000 && fine(rate.num))
        return rate.num;
    return plainBase ? timeBase.den : 90000;
}

// ffmpeg's time 0: the earliest start of the file's streams (the subtitles
// count only where nothing else starts), as its conversions count -ss from it.
static double fileStart(const AVFormatContext *format) {
    if (format->start_time != AV_NOPTS_VALUE)
        return format->start_time / double(AV_TIME_BASE);
    double start = HUGE_VAL;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        if (st->start_time != AV_NOPTS_VALUE && st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            start = std::min(start, st->start_time * av_q2d(st->time_base));
    }
    return std::isfinite(start) ? start : 0.0;
}

static Track::Type trackType(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return Track::Type::Video;
    case AVMEDIA_TYPE_AUDIO: return Track::Type::Audio;
    case AVMEDIA_TYPE_SUBTITLE: return Track::Type::Subtitle;
    case AVMEDIA_TYPE_DATA: return Track::Type::Data;
    default: return Track::Type::Other;
    }
}

QString PictureSizeRefusal(const QString &path) {
    std::shared_ptr<MediaFile> file = MediaFile::open(path);
    if (!file)
        return QString();
    forgetRefusedSize();
    QString why;
    const std::unique_ptr<Demuxer> demuxer = Demuxer::open(std::move(file), &why);
    if (!demuxer)
        return lastRefusedSize().isValid() ? why : QString();
    const AVFormatContext *format = demuxer->context();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        const AVCodecParameters *par = st->codecpar;
        // A cover picture is no frame of the video.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            (par->width > kMaxSide || par->height > kMaxSide))
            return tooBigReason(QSize(par->width, par->height));
    }
    return QString();
}

Movie::Movie(const QString &path) : d(std::make_unique<Private>()) {
    d->path = path;
    d->file = MediaFile::open(path);
    if (!d->file) {
        d->error = QStringLiteral("Impossible d'ouvrir le fichier");
        return;
    }
    QString why;
    VideoDecoder::Options options;
    options.lazyFirstFrame = true;
    forgetRefusedSize();
    d->decoder = VideoDecoder::open(d->file, options, &why);
    if (!d->decoder) {
        if (lastRefusedSize().isValid())
            d->sizeRefusal = why;
        d->error = QStringLiteral("Ce fichier n'est pas une vidéo lisible (%1)").arg(why);
        d->file.reset();
        return;
    }
    VideoDecoder &dec = *d->decoder;
    AVFormatContext *format = dec.format();
    AVStream *st = dec.stream();
    const AVRational rate = dec.frameRate();

    const int codedWidth = dec.width(), codedHeight = dec.height();
    d->orientation = orientationOf(st);
    d->converter.setOrientation(d->orientation);
    const QSize shown = d->orientation.shown(QSize(codedWidth, codedHeight));
    d->width = shown.width();
    d->height = shown.height();
    d->sampleAspect = av_q2d(dec.sampleAspect());
    if (d->orientation.swapsSides() && d->sampleAspect > 0)
        d->sampleAspect = 1.0 / d->sampleAspect;
    d->frameRate = rate.num > 0 ? av_q2d(rate) : 0;
    d->map.timeBase = st->time_base;
    d->map.origin = dec.firstPts();
    d->map.timeScale = chooseTimeScale(st->time_base, rate);
    const int scale = d->map.timeScale;
    d->frameDuration = rate.num > 0 ? av_rescale_rnd(scale, rate.den, rate.num, AV_ROUND_UP) : scale / 25;
    d->frameDuration = std::max<qint64>(1, d->frameDuration);
    d->startInFile = dec.firstPts() * av_q2d(st->time_base) - fileStart(format);
    // The exact length waits until something asks for it: it takes decoding
    // the last frames, which a poster frame does not need.

    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *par = format->streams[i]->codecpar;
        Track t;
        t.type = trackType(par->codec_type);
        t.codec = QString::fromLatin1(avcodec_get_name(par->codec_id));
        t.index = int(i);
        d->tracks.append(t);
        if (t.type == Track::Type::Audio && d->audioStream < 0 && avcodec_find_decoder(par->codec_id) &&
            par->ch_layout.nb_channels > 0 && par->sample_rate > 0)
            d->audioStream = int(i);
    }
}

Movie::~Movie() = default;

std::shared_ptr<Movie> Movie::openAsMovie(const QString &path) {
    auto movie = std::make_shared<Movie>(path);
    return movie->isValid() ? movie : nullptr;
}

bool Movie::isValid() const { return d->valid(); }
QString Movie::path() const { return d->path; }
QString Movie::errorString() const { return d->error; }
QString Movie::sizeRefusal() const { return d->sizeRefusal; }
int Movie::width() const { return d->width; }
int Movie::height() const { return d->height; }
double Movie::ratio() const { return d->height == 0 ? 0.0 : double(d->width) / d->height; }
double Movie::displayRatio() const { return ratio() * d->sampleAspect; }
int Movie::timeScale() const { return d->decoder ? d->map.timeScale : 0; }
qint64 Movie::duration() const { return d->decoder ? d->exactDuration() : 0; }
double Movie::durationInSeconds() const { return d->decoder ? double(d->exactDuration()) / d->map.timeScale : 0.0; }
double Movie::frameRate() const { return d->frameRate; }
double Movie::startInFile() const { return d->startInFile; }
qint64 Movie::frameDuration() const { return d->frameDuration; }
qint64 Movie::frameCount() { return d->decoder ? d->countFrames() : 0; }
qint64 Movie::posterTime() const { return d->posterTime; }
void Movie::setPosterTime(qint64 time) { d->posterTime = time; }
QImage Movie::posterFrame(QSize size) { return frameAt(d->posterTime, size); }
QList<Track> Movie::tracks() const { return d->tracks; }
bool Movie::hasAudio() const { return d->audioStream >= 0; }

QString Movie::videoCodec() const {
    if (!d->valid())
        return QString();
    return QString::fromLatin1(avcodec_get_name(d->decoder->stream()->codecpar->codec_id));
}

bool Movie::interlaced() const {
    if (!d->valid())
        return false;
    const AVFrame *frame = d->decoder->current();
    return frame && frame->interlaced_frame;
}

bool Movie::topFieldFirst() const {
    if (!d->valid())
        return false;
    const AVFrame *frame = d->decoder->current();
    return frame && frame->top_field_first;
}

QString Movie::pixelFormat() const {
    if (!d->valid())
        return QString();
    const AVFrame *frame = d->decoder->current();
    const int format = frame ? frame->format : d->decoder->stream()->codecpar->format;
    const char *name = av_get_pix_fmt_name(AVPixelFormat(format));
    return name ? QString::fromLatin1(name) : QString();
}

QString Movie::videoProfile() const {
    if (!d->valid())
        return QString();
    const char *name = avcodec_profile_name(d->decoder->stream()->codecpar->codec_id, d->decoder->profile());
    return name ? QString::fromLatin1(name) : QString();
}

Movie::PacketScan Movie::scanVideoPackets(const ScanProgress &progress) const {
    PacketScan scan;
    if (!d->valid())
        return scan;
    auto demuxer = Demuxer::open(d->file);
    if (!demuxer)
        return scan;
    AVFormatContext *format = demuxer->context();
    const int index = d->decoder->streamIndex();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;
    // A second of pictures: the sizes of the last `window` pictures, summed
    // as they come.
    const double rate = d->frameRate > 0 ? d->frameRate : 25.0;
    const int window = std::max(1, int(std::lround(rate)));
    std::vector<int64_t> sizes(window, 0);
    int64_t sum = 0, count = 0, peak = 0;
    int run = 0;
    bool keySeen = false;
    PacketPtr packet = newPacket();
    const int64_t fileSize = format->pb ? avio_size(format->pb) : -1;
    int rc = 0;
    for (int64_t read = 0; packet && (rc = av_read_frame(format, packet.get())) >= 0; ++read) {
        // Every 64 packets: often enough to stop at once, rarely enough to cost nothing.
        if (progress && read % 64 == 0) {
            const double share = fileSize > 0 ? std::clamp(double(avio_tell(format->pb)) / fileSize, 0.0, 1.0) : 0.0;
            if (!progress(share)) {
                scan.stopped = true;
                return scan;
            }
        }
        if (packet->stream_index == index) {
            if (packet->flags & AV_PKT_FLAG_KEY) {
                if (keySeen)
                    scan.longestGop = std::max(scan.longestGop, run);
                keySeen = true;
                run = 0;
            }
            ++run;
            int64_t &slot = sizes[count++ % window];
            sum += packet->size - slot;
            slot = packet->size;
            peak = std::max(peak, sum);
        }
        av_packet_unref(packet.get());
    }
    scan.longestGop = std::max(scan.longestGop, run);
    scan.peakBitRate = peak * 8.0 * rate / window;
    scan.ok = packet && rc == AVERROR_EOF;
    return scan;
}

QImage Movie::frameAt(qint64 time, QSize size) {
    return d->imageOf(d->frameAtTime(time, true), size);
}

// ---------------------------------------------------------------------------

bool Movie::Private::valid() {
    if (validity < 0 && decoder)
        validity = decoder->decodes() ? 1 : 0;
    if (validity == 0 && decoder) {
        error = QStringLiteral("Ce fichier n'est pas une vidéo lisible (aucune image ne peut être décodée)");
        decoder.reset();
        file.reset();
    }
    return decoder != nullptr;
}

const AVFrame *Movie::Private::frameAtTime(qint64 time, bool picture) {
    if (!decoder)
        return nullptr;
    // Any frame that decodes proves the movie valid; a failure asks the first frame.
    // Past the end the decoder gives the last frame, without the end being known.
    const int64_t pts = map.toPts(std::clamp<qint64>(time, 0, qint64(1) << 50));
    const AVFrame *frame = picture ? decoder->pictureAt(pts) : decoder->frameAt(pts);
    if (validity < 0 && frame)
        validity = 1;
    return frame || valid() ? frame : nullptr;
}

QImage Movie::Private::imageOf(const AVFrame *frame, QSize size) {
    if (!frame)
        return QImage();
    if (!size.isValid() || size.isEmpty())
        size = QSize(width, height);
    if (frame->pts != imagePts || image.isNull() || image.size() != size) {
        image = converter.convert(frame, size);
        imagePts = image.isNull() ? AV_NOPTS_VALUE : frame->pts;
    }
    return image;
}

qint64 Movie::Private::exactDuration() {
    if (duration >= 0)
        return duration;
    // The end of the last frame shown, found by a decoder of its own: the
    // one that gives posters and steps keeps its place.
    VideoDecoder::Options options;
    options.lazyFirstFrame = true;
    std::unique_ptr<VideoDecoder> end = VideoDecoder::open(file, options);
    const AVFrame *last = end ? end->lastFrame() : nullptr;
    if (last) {
        const int64_t length = last->pkt_duration > 0 ? last->pkt_duration : decoder->frameDuration();
        duration = map.toMovie(last->pts + std::max<int64_t>(length, 0));
    } else {
        duration = countFrames() * frameDuration;
    }
    // However short the file says it is, its first frame is there.
    return duration = std::max(duration, frameDuration);
}

// Whether the container indexes every frame, so that the index counts them.
static bool indexesEveryFrame(AVFormatContext *format, AVStream *st) {
    const char *name = format->iformat->name;
    const bool kind = name && (strstr(name, "mov") || !strcmp(name, "avi"));
    return kind && st->nb_frames > 0 && avformat_index_get_entries_count(st) == st->nb_frames;
}

qint64 Movie::Private::countFrames() {
    if (frameCount >= 0)
        return frameCount;
    AVStream *st = decoder->stream();
    qint64 n = 0;
    if (indexesEveryFrame(decoder->format(), st)) {
        // All but the pre-roll that an edit list hides.
        const int entries = avformat_index_get_entries_count(st);
        for (int i = 0; i < entries; ++i)
            n += !(avformat_index_get_entry(st, i)->flags & AVINDEX_DISCARD_FRAME);
        return frameCount = std::max<qint64>(n, 1);
    }
    // Count the packets that give a frame shown, on a reader of our own:
    // none before the first key frame, none hidden by an edit list, none
    // that starts before the first frame shown.
    if (auto demuxer = Demuxer::open(file)) {
        AVFormatContext *format = demuxer->context();
        const int index = decoder->streamIndex();
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (int(i) != index)
                format->streams[i]->discard = AVDISCARD_ALL;
        PacketPtr packet = newPacket();
        bool keySeen = false;
        while (packet && av_read_frame(format, packet.get()) >= 0) {
            const AVPacket &p = *packet;
            if (p.stream_index == index) {
                keySeen = keySeen || (p.flags & AV_PKT_FLAG_KEY);
                n += keySeen && !(p.flags & AV_PKT_FLAG_DISCARD) &&
                     (p.pts == AV_NOPTS_VALUE || p.pts >= map.origin);
            }
            av_packet_unref(packet.get());
        }
    }
    return frameCount = std::max<qint64>(n, 1);
}

} // namespace QtKit
