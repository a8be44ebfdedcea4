#include "qtkit/movie.h"
#include "qtkit/movie_p.h"

namespace QtKit {

using namespace detail;

// The movie counts time in the video stream's own units when they are whole
// numbers per second and a frame lasts a whole number of them; otherwise in
// 90000ths of a second, or in the frame rate's own units when even those
// cannot count whole frames (23.976 fps in a millisecond-based file).
static int chooseTimeScale(AVRational timeBase, AVRational rate) {
    const bool knownRate = rate.num > 0 && rate.den > 0;
    auto wholeFrames = [&](int64_t scale) { return !knownRate || (scale * rate.den) % rate.num == 0; };
    if (timeBase.num == 1 && timeBase.den >= 1 && timeBase.den <= 1000000 && wholeFrames(timeBase.den))
        return timeBase.den;
    if (wholeFrames(90000))
        return 90000;
    if (knownRate && rate.num <= 1000000)
        return rate.num;
    return 90000;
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
    d->decoder = VideoDecoder::open(d->file, options, &why);
    if (!d->decoder) {
        d->error = QStringLiteral("Ce fichier n'est pas une vidéo lisible (%1)").arg(why);
        d->file.reset();
        return;
    }
    VideoDecoder &dec = *d->decoder;
    AVFormatContext *format = dec.format();
    AVStream *st = dec.stream();
    const AVRational rate = dec.frameRate();

    d->width = dec.width();
    d->height = dec.height();
    d->sampleAspect = av_q2d(dec.sampleAspect());
    d->frameRate = rate.num > 0 ? av_q2d(rate) : 0;
    d->map.timeBase = st->time_base;
    d->map.origin = dec.firstPts();
    d->map.timeScale = chooseTimeScale(st->time_base, rate);
    const int scale = d->map.timeScale;
    d->frameDuration = rate.num > 0 ? av_rescale_rnd(scale, rate.den, rate.num, AV_ROUND_UP) : scale / 25;
    d->frameDuration = std::max<qint64>(1, d->frameDuration);

    // Duration: the stream's own, else the file's, else the frames counted.
    int64_t end = AV_NOPTS_VALUE;
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
        end = (st->start_time != AV_NOPTS_VALUE ? st->start_time : d->map.origin) + st->duration;
    else if (format->duration > 0 && format->duration != AV_NOPTS_VALUE)
        end = av_rescale_q((format->start_time != AV_NOPTS_VALUE ? format->start_time : 0) + format->duration,
                           AV_TIME_BASE_Q, st->time_base);
    const bool told = dec.headerOnly() || format->duration_estimation_method == AVFMT_DURATION_FROM_STREAM;
    if (end != AV_NOPTS_VALUE && told) {
        d->duration = std::max<int64_t>(0, d->map.toMovie(end));
    } else if (const AVFrame *last = dec.lastFrame()) {
        // Streams without an index only guess their length from the
        // timestamps near their end: the last frame itself says it exactly.
        d->duration = d->map.toMovie(last->pts) + d->frameDuration;
    } else {
        d->duration = d->countFrames() * d->frameDuration;
    }
    // However short the file says it is, its first frame is there.
    d->duration = std::max(d->duration, d->frameDuration);

    // Finding the last frame may have opened the file afresh (streams that
    // cannot seek back to their start): the reader read above is gone.
    format = dec.format();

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
int Movie::width() const { return d->width; }
int Movie::height() const { return d->height; }
double Movie::ratio() const { return d->height == 0 ? 0.0 : double(d->width) / d->height; }
double Movie::displayRatio() const { return ratio() * d->sampleAspect; }
int Movie::timeScale() const { return d->decoder ? d->map.timeScale : 0; }
qint64 Movie::duration() const { return d->decoder ? d->duration : 0; }
double Movie::durationInSeconds() const { return d->decoder ? double(d->duration) / d->map.timeScale : 0.0; }
double Movie::frameRate() const { return d->frameRate; }
qint64 Movie::frameDuration() const { return d->frameDuration; }
qint64 Movie::frameCount() { return d->decoder ? d->countFrames() : 0; }
qint64 Movie::posterTime() const { return d->posterTime; }
void Movie::setPosterTime(qint64 time) { d->posterTime = time; }
QImage Movie::posterFrame() { return frameAt(d->posterTime); }
QList<Track> Movie::tracks() const { return d->tracks; }
bool Movie::hasAudio() const { return d->audioStream >= 0; }

QImage Movie::frameAt(qint64 time) {
    return d->imageOf(d->frameAtTime(time));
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

const AVFrame *Movie::Private::frameAtTime(qint64 time) {
    if (!decoder)
        return nullptr;
    // Any frame that decodes proves the movie valid; a failure asks the first frame.
    const AVFrame *frame = decoder->frameAt(map.toPts(clamp(time)));
    if (validity < 0 && frame)
        validity = 1;
    return frame || valid() ? frame : nullptr;
}

QImage Movie::Private::imageOf(const AVFrame *frame) {
    if (!frame)
        return QImage();
    if (frame->pts != imagePts || image.isNull()) {
        image = converter.convert(frame);
        imagePts = image.isNull() ? AV_NOPTS_VALUE : frame->pts;
    }
    return image;
}

qint64 Movie::Private::countFrames() {
    if (frameCount >= 0)
        return frameCount;
    const AVStream *st = decoder->stream();
    if (st->nb_frames > 0)
        return frameCount = st->nb_frames;
    // The container does not say: count the video packets on a reader of our own.
    qint64 n = 0;
    if (auto demuxer = Demuxer::open(file)) {
        AVFormatContext *format = demuxer->context();
        const int index = decoder->streamIndex();
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (int(i) != index)
                format->streams[i]->discard = AVDISCARD_ALL;
        PacketPtr packet = newPacket();
        while (packet && av_read_frame(format, packet.get()) >= 0) {
            if (packet->stream_index == index && !(packet->flags & AV_PKT_FLAG_DISCARD))
                ++n;
            av_packet_unref(packet.get());
        }
    }
    return frameCount = std::max<qint64>(n, 1);
}

} // namespace QtKit
