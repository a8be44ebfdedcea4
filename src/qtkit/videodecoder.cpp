#include "qtkit/videodecoder.h"
#include "qtkit/framepool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace QtKit::detail {

// After a seek, frames before the first key frame would show a half-built
// picture; streams without any key frame are shown from wherever they start.
static constexpr int kMaxNonKeyFrames = 600;
// Beyond this many frames from the key frame, frame threads pay for their delay.
static constexpr int64_t kLongRun = 12;
// Frames that the codec's reordering can bring before the first key frame's,
// in decoding order: looking further for the movie's first frame finds none.
static constexpr int kReorderReach = 32;
// What the search for a key frame may hold in memory: beyond it decoding
// starts from the key frame found so far, which gives the same frame, later.
static constexpr long long kMaxReadAhead = 32 << 20;

static std::atomic<int> s_defaultThreads{0};

void VideoDecoder::setDefaultThreads(int threads) {
    s_defaultThreads = threads;
}

int64_t TimeMap::toMovie(int64_t pts) const {
    return av_rescale_q_rnd(pts - origin, timeBase, AVRational{1, timeScale}, AV_ROUND_UP);
}

int64_t TimeMap::toPts(int64_t movieTime) const {
    return origin + av_rescale_q_rnd(movieTime, AVRational{1, timeScale}, timeBase, AV_ROUND_NEAR_INF);
}

static bool validRate(AVRational r) {
    return r.num > 0 && r.den > 0 && av_q2d(r) > 0.1 && av_q2d(r) < 1000.0;
}

static int chooseVideoStream(AVFormatContext *format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (st->codecpar->codec_id == AV_CODEC_ID_NONE || !avcodec_find_decoder(st->codecpar->codec_id))
            continue;
        return int(i);
    }
    return -1;
}

std::unique_ptr<VideoDecoder> VideoDecoder::open(std::shared_ptr<MediaFile> file, const Options &options,
                                                 QString *error) {
    std::unique_ptr<VideoDecoder> d(new VideoDecoder);
    d->m_options = options;
    if (!d->openStream(Demuxer::open(std::move(file), error), error))
        return nullptr;
    if (options.lazyFirstFrame && (d->headerOnly() || strcmp(d->format()->iformat->name, "mpegts") == 0)) {
        if (d->readOrigin())
            return d;
        // Back to the beginning to decode the first frame after all.
        d->m_positioned = false;
        if (!d->seekDemuxer(d->startTimestamp(), true)) {
            if (error)
                *error = QStringLiteral("aucune image ne peut être décodée");
            return nullptr;
        }
    }
    RefusedSizeWatch watch;
    d->m_current = d->decodeOne(INT64_MIN);
    if (!d->m_current) {
        if (error)
            *error = watch.size().isValid() ? tooBigReason(watch.size())
                                            : QStringLiteral("aucune image ne peut être décodée");
        return nullptr;
    }
    d->m_firstPts = d->m_current->pts;
    d->m_positioned = true;
    return d;
}

// Whether packets hold whole frames, each with a time of its own, judging by
// the starts of the first ones: the two fields of an interlaced frame may
// come in packets of their own, half a frame apart.
static bool wholeFrames(std::vector<int64_t> starts, int64_t frameDuration) {
    if (frameDuration <= 0 || starts.size() < 2)
        return false;
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] == AV_NOPTS_VALUE || (i > 0 && starts[i] - starts[i - 1] < std::max<int64_t>(1, frameDuration - 1)))
            return false;
    return true;
}

// The start of the first frame shown, from the packets alone, then back to
// the beginning: the earliest start among the packets of the first group of
// pictures that shows anything (an edit list hides the pre-roll before it),
// as far as the codec's reordering reaches.
bool VideoDecoder::readOrigin() {
    int64_t first = AV_NOPTS_VALUE;
    bool keySeen = false;
    int64_t keyStart = AV_NOPTS_VALUE;
    std::vector<int64_t> starts;
    int afterFirst = 0;
    for (int read = 0; read < 1000 && afterFirst < kReorderReach; ++read) {
        if (readPacket() < 0)
            break;
        const AVPacket &p = *m_packet;
        const bool ours = p.stream_index == m_streamIndex;
        const bool key = p.flags & AV_PKT_FLAG_KEY;
        const bool shown = !(p.flags & AV_PKT_FLAG_DISCARD);
        const int64_t start = p.pts;
        av_packet_unref(m_packet.get());
        if (!ours)
            continue;
        if (!keySeen && !key)
            return false; // a stream that does not start on a key frame: decode to know
        if (!keySeen)
            keyStart = start;
        keySeen = true;
        starts.push_back(start);
        if (key && first != AV_NOPTS_VALUE)
            break;
        if (shown) {
            if (start == AV_NOPTS_VALUE)
                return false;
            first = first == AV_NOPTS_VALUE ? start : std::min(first, start);
        }
        afterFirst += first != AV_NOPTS_VALUE;
    }
    // Without a header to go by, frames shown before the key frame may not
    // decode at all (the open group of pictures a recording starts with):
    // decode to know.
    if (first == AV_NOPTS_VALUE || (!headerOnly() && first != keyStart))
        return false;
    m_firstPts = first;
    m_positioned = true;
    m_wholeFrames = wholeFrames(std::move(starts), m_frameDuration);
    return seekDemuxer(first, true);
}

// The next packet: those read ahead first, then the demuxer's.
int VideoDecoder::readPacket() {
    m_atStart = false;
    if (!m_readAhead.empty()) {
        av_packet_move_ref(m_packet.get(), m_readAhead.front().get());
        m_readAhead.pop_front();
        return 0;
    }
    return av_read_frame(format(), m_packet.get());
}

// Whether a seek lands near a time rather than on a key frame: the formats
// without an index, searched by the times of their packets (transport and
// program streams).
bool VideoDecoder::searchesByTime() const {
    const AVInputFormat *in = format()->iformat;
    return !in->read_seek && !in->read_seek2 && in->read_timestamp;
}

// Reads on from where such a seek landed to the last key frame at or before
// the target, keeping its packets and the sound's, so that decoding starts
// there: not at an earlier key frame, with frames to spare, nor past the time.
// True when the seek landed too late: the first key frame met is past it.
bool VideoDecoder::readToKeyFrame(int64_t target) {
    bool found = false;
    long long bytes = 0;
    int videoPackets = 0;
    for (;;) {
        PacketPtr p = newPacket();
        if (!p || av_read_frame(format(), p.get()) < 0)
            break;
        if (p->stream_index == m_streamIndex) {
            const int64_t start = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            if (p->flags & AV_PKT_FLAG_KEY) {
                if (start != AV_NOPTS_VALUE && start > target) {
                    m_readAhead.push_back(std::move(p));
                    return !found;
                }
                // A key frame still at or before the time: decoding starts here.
                std::erase_if(m_readAhead, [this](const PacketPtr &q) { return q->stream_index == m_streamIndex; });
                found = true;
                bytes = 0;
            }
            ++videoPackets;
        } else if (!m_sink || p->stream_index != m_sinkStream) {
            continue;
        }
        bytes += p->size;
        m_readAhead.push_back(std::move(p));
        if (bytes > kMaxReadAhead || (!found && videoPackets > kMaxNonKeyFrames))
            break;
    }
    return false;
}

int64_t VideoDecoder::startTimestamp() const {
    const AVStream *st = stream();
    if (const AVIndexEntry *e = avformat_index_get_entries_count(st) > 0 ? avformat_index_get_entry(const_cast<AVStream *>(st), 0) : nullptr)
        return e->timestamp;
    return st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
}

bool VideoDecoder::decodes() {
    return m_framesDecoded > 0 || pictureAt(m_firstPts) != nullptr;
}

bool VideoDecoder::openStream(std::unique_ptr<Demuxer> demuxer, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    m_demuxer = std::move(demuxer);
    if (!m_demuxer)
        return false; // the reason is the opener's
    m_streamIndex = chooseVideoStream(format());
    if (m_streamIndex < 0)
        return fail(QStringLiteral("pas de piste vidéo lisible"));
    AVStream *st = stream();
    const QSize coded(st->codecpar->width, st->codecpar->height);
    if (coded.width() > kMaxSide || coded.height() > kMaxSide)
        return fail(tooBigReason(coded));
    // Only the chosen stream and the one the sink wants are read in full.
    for (unsigned i = 0; i < format()->nb_streams; ++i)
        if (int(i) != m_streamIndex && int(i) != m_sinkStream)
            format()->streams[i]->discard = AVDISCARD_ALL;

    m_frameCodec.reset();
    m_sliceCodec.reset();
    m_codec = nullptr;
    useCodec(!m_options.singleFrames);
    if (!m_codec)
        return fail(QStringLiteral("décodeur indisponible"));
    m_packet = newPacket();
    if (!m_packet)
        return fail(QStringLiteral("mémoire insuffisante"));

    AVRational rate = st->avg_frame_rate;
    if (!validRate(rate))
        rate = st->r_frame_rate;
    if (!validRate(rate))
        rate = m_codec->framerate;
    m_frameRate = validRate(rate) ? rate : AVRational{0, 1};
    m_frameDuration = validRate(rate) ? av_rescale_q(1, av_inv_q(rate), st->time_base) : 0;
    // Frames that nothing refers to may be skipped on the way to a time only
    // when frames come at a steady pace, so that the frame sought is known to
    // come after them.
    const bool steady = !validRate(st->avg_frame_rate) || !validRate(st->r_frame_rate) ||
                        av_cmp_q(st->avg_frame_rate, st->r_frame_rate) == 0;
    m_canSkip = m_frameDuration > 0 && steady;
    m_endGuess = AV_NOPTS_VALUE;
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
        m_endGuess = (st->start_time != AV_NOPTS_VALUE ? st->start_time : 0) + st->duration;
    else if (format()->duration > 0 && format()->duration != AV_NOPTS_VALUE)
        m_endGuess = av_rescale_q((format()->start_time != AV_NOPTS_VALUE ? format()->start_time : 0) +
                                      format()->duration,
                                  AV_TIME_BASE_Q, st->time_base);
    resetPosition();
    return true;
}

VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::threadCount() const {
    const int threads = m_options.threads > 0 ? m_options.threads : s_defaultThreads.load();
    return threads > 0 ? threads : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

CodecContextPtr VideoDecoder::openCodec(bool frameThreads) const {
    const AVStream *st = stream();
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0)
        return nullptr;
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = threadCount();
    // Each frame thread holds pictures of its own: beyond 4K that is too much memory.
    const int64_t pixels = int64_t(st->codecpar->width) * st->codecpar->height;
    if (pixels > int64_t(4096) * 2304)
        frameThreads = false;
    ctx->thread_type = frameThreads ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    ctx->max_pixels = int64_t(kMaxSide) * kMaxSide;
    ctx->get_buffer2 = &PooledGetBuffer;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return nullptr;
    return ctx;
}

// Switches codec context; the caller flushes it before use.
void VideoDecoder::useCodec(bool frameThreads) {
    CodecContextPtr &slot = frameThreads ? m_frameCodec : m_sliceCodec;
    if (!slot)
        slot = openCodec(frameThreads);
    if (slot)
        m_codec = slot.get();
    else if (!m_codec)
        m_codec = (frameThreads ? m_sliceCodec : m_frameCodec).get();
}

// How many frames a seek to target would decode, from the index; 0 when unknown.
int64_t VideoDecoder::framesToDecode(int64_t target) const {
    if (m_frameDuration <= 0)
        return 0;
    AVStream *st = stream();
    const int i = av_index_search_timestamp(st, target, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry *e = i >= 0 ? avformat_index_get_entry(st, i) : nullptr;
    return e ? (target - e->timestamp) / m_frameDuration : 0;
}

AVStream *VideoDecoder::stream() const {
    return format()->streams[m_streamIndex];
}

int VideoDecoder::width() const {
    return m_codec->width > 0 ? m_codec->width : stream()->codecpar->width;
}

int VideoDecoder::height() const {
    return m_codec->height > 0 ? m_codec->height : stream()->codecpar->height;
}

int VideoDecoder::profile() const {
    return m_codec->profile != FF_PROFILE_UNKNOWN ? m_codec->profile : stream()->codecpar->profile;
}

AVRational VideoDecoder::sampleAspect() const {
    AVRational sar = av_guess_sample_aspect_ratio(format(), stream(), m_current.get());
    return sar.num > 0 && sar.den > 0 ? sar : AVRational{1, 1};
}

void VideoDecoder::setPacketSink(int streamIndex, std::function<void(const AVPacket *)> sink) {
    m_sinkStream = streamIndex;
    m_sink = std::move(sink);
    if (streamIndex >= 0 && streamIndex < int(format()->nb_streams))
        format()->streams[streamIndex]->discard = AVDISCARD_DEFAULT;
}

void VideoDecoder::resetPosition() {
    avcodec_flush_buffers(m_codec);
    m_current.reset();
    m_pending.reset();
    m_readAhead.clear();
    m_atEnd = false;
    m_inputDone = false;
    m_drained = false;
    m_keySent = false;
    m_skippedNonKey = 0;
    m_lastPts = AV_NOPTS_VALUE;
}

FramePtr VideoDecoder::decodeOne(int64_t target) {
    FramePtr frame = newFrame();
    if (!frame)
        return nullptr;
    for (;;) {
        int rc = avcodec_receive_frame(m_codec, frame.get());
        if (rc == 0) {
            int64_t pts = frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = frame->pts;
            if (pts == AV_NOPTS_VALUE && m_lastPts == AV_NOPTS_VALUE && m_positioned && !m_fromStart) {
                // Just after a seek a frame without a time cannot be placed:
                // wait for one that has a time. Read from the start, it is
                // the first frame.
                av_frame_unref(frame.get());
                continue;
            }
            // Frames are found by their start: keep the starts strictly rising.
            if (pts == AV_NOPTS_VALUE || (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts))
                pts = m_lastPts == AV_NOPTS_VALUE ? (m_positioned ? m_firstPts : 0)
                                                  : m_lastPts + std::max<int64_t>(1, m_frameDuration);
            m_lastPts = pts;
            frame->pts = pts;
            ++m_framesDecoded;
            return frame;
        }
        if (rc != AVERROR(EAGAIN) || m_inputDone)
            return nullptr; // the end of the stream, or a codec that gave up
        rc = readPacket();
        if (rc < 0) {
            avcodec_send_packet(m_codec, nullptr); // drain what the codec still holds
            m_inputDone = true;
            continue;
        }
        if (m_packet->stream_index == m_streamIndex) {
            const int64_t p = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            if (!m_keySent && !(m_packet->flags & AV_PKT_FLAG_KEY)) {
                // Pictures before the first key frame have nothing to be built
                // on: ffmpeg shows none of them either. A stream that has no
                // key frame at all (it refreshes gradually) is shown from
                // wherever it starts; after a seek, this place is wrong, and
                // so it is when the frames met already pass the time sought.
                const bool keyless = m_skippedNonKey >= kMaxNonKeyFrames;
                const bool late = target != INT64_MIN && p != AV_NOPTS_VALUE && p > target;
                if (!keyless || !m_fromStart) {
                    ++m_skippedNonKey;
                    av_packet_unref(m_packet.get());
                    if (!m_fromStart && (keyless || late))
                        return nullptr;
                    continue;
                }
            }
            m_keySent = true;
            // On the way to a time, pictures that nothing refers to and that end
            // well before it need not be decoded at all.
            const bool skippable = m_canSkip && target != INT64_MIN && m_packet->pts != AV_NOPTS_VALUE &&
                                   m_packet->pts <= target - 2 * m_frameDuration;
            m_codec->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            // A damaged packet is simply lost; the pictures of packets the
            // container marks as discarded (the pre-roll of an edit list) are
            // decoded as references and never handed out.
            avcodec_send_packet(m_codec, m_packet.get());
            // The frame of a picture asked for on its own is in: no later
            // frame can start at or before its time (frames come a frame
            // length apart), so the codec may give what it holds back now.
            const int64_t start = m_packet->pts;
            const int64_t window = m_canSkip ? std::max<int64_t>(1, m_frameDuration - 1) : 1;
            if (m_drainAt != AV_NOPTS_VALUE && start != AV_NOPTS_VALUE && !(m_packet->flags & AV_PKT_FLAG_DISCARD) &&
                start <= m_drainAt && start > m_drainAt - window) {
                avcodec_send_packet(m_codec, nullptr);
                m_inputDone = true;
                m_drained = true;
            }
        } else if (m_sink && m_packet->stream_index == m_sinkStream) {
            m_sink(m_packet.get());
        }
        av_packet_unref(m_packet.get());
    }
}

void VideoDecoder::forwardTo(int64_t target) {
    while (m_current && m_current->pts < target) {
        FramePtr next = m_pending ? std::move(m_pending) : decodeOne(target);
        if (!next) {
            m_atEnd = !m_drained;
            return;
        }
        if (next->pts > target) {
            m_pending = std::move(next);
            return;
        }
        m_current = std::move(next);
    }
}

bool VideoDecoder::forwardIsCheap(int64_t target) const {
    const int64_t cur = m_current->pts;
    AVStream *st = stream();
    const int entries = avformat_index_get_entries_count(st);
    const int i = av_index_search_timestamp(st, target, AVSEEK_FLAG_BACKWARD);
    const int64_t span = m_frameDuration > 0 ? 50 * m_frameDuration : av_rescale_q(2, AVRational{1, 1}, st->time_base);
    if (i >= 0) {
        const AVIndexEntry *e = avformat_index_get_entry(st, i);
        // An index built while reading says nothing of what lies past its end.
        const bool beyondIndex = i == entries - 1 && target - e->timestamp > span;
        if (e && !beyondIndex)
            return e->timestamp <= cur;
    }
    return target - cur <= span;
}

bool VideoDecoder::seekDemuxer(int64_t pts, bool toStart) {
    const bool there = toStart && m_atStart; // nothing read since it went back to the start
    resetPosition();
    m_fromStart = toStart;
    if (there)
        return true;
    ++m_seeks;
    // Back to the very beginning by its byte where the format allows it: a
    // search by time in a stream without index (a bare stream, which has no
    // seek of its own either) can land past the first key frame.
    const AVInputFormat *in = format()->iformat;
    const bool byBytes = !(in->flags & AVFMT_NO_BYTE_SEEK) && !in->read_seek2 && (in->read_timestamp || !in->read_seek);
    m_atStart = toStart;
    if (toStart && byBytes && av_seek_frame(format(), -1, 0, AVSEEK_FLAG_BYTE) >= 0)
        return true;
    if (av_seek_frame(format(), m_streamIndex, pts, AVSEEK_FLAG_BACKWARD) >= 0)
        return true;
    m_atStart = false;
    if (!toStart)
        return false;
    // Last resort: read the file again from its beginning, unless it no
    // longer opens as it did (it changed on disk): then this reader stays.
    std::unique_ptr<Demuxer> fresh = Demuxer::open(m_demuxer->file());
    if (!fresh || chooseVideoStream(fresh->context()) != m_streamIndex)
        return false;
    m_codec = nullptr;
    m_frameCodec.reset();
    m_sliceCodec.reset();
    return openStream(std::move(fresh), nullptr); // the sink's stream stays read
}

const AVFrame *VideoDecoder::seekTo(int64_t target) {
    // A long way from the key frame is decoded faster with frame threads.
    if (m_options.singleFrames)
        useCodec(threadCount() > 1 && framesToDecode(target) > kLongRun);
    int64_t step = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream()->time_base));
    // Searching from past the end finds nothing better than from the end.
    int64_t seekPts = m_endGuess != AV_NOPTS_VALUE ? std::min(target, m_endGuess) : target;
    for (int attempt = 0; attempt < 12; ++attempt) {
        const bool toStart = seekPts <= m_firstPts || attempt == 11;
        if (!seekDemuxer(toStart ? m_firstPts : seekPts, toStart)) {
            if (toStart || !m_demuxer)
                return nullptr;
            seekPts = m_firstPts;
            continue;
        }
        if (!toStart && searchesByTime() && readToKeyFrame(target)) {
            seekPts -= step;
            step *= 2;
            continue;
        }
        FramePtr first = decodeOne(target);
        if (!first) {
            if (toStart)
                return nullptr;
            seekPts -= step;
            step *= 2;
            continue;
        }
        // The key frame found starts after the time: look further back.
        if (first->pts > target && !toStart) {
            seekPts = std::min(seekPts, first->pts) - step;
            step *= 2;
            continue;
        }
        m_current = std::move(first);
        forwardTo(target);
        return m_current.get();
    }
    return nullptr;
}

const AVFrame *VideoDecoder::frameAt(int64_t target) {
    if (!m_demuxer || !m_codec)
        return nullptr;
    target = std::max(target, m_firstPts);
    if (m_current) {
        const int64_t cur = m_current->pts;
        if (target == cur)
            return m_current.get();
        // Nothing follows a drained picture until it is decoded again: not
        // even the frame held ahead, as packets not yet sent may come first.
        if (m_drained)
            return seekTo(target);
        if (target > cur) {
            if ((m_pending && m_pending->pts > target) || atLastFrame())
                return m_current.get();
            // A long way on is quicker from a seek when that brings frame threads in.
            const bool longRun = m_options.singleFrames && m_codec != m_frameCodec.get() && threadCount() > 1 &&
                                 framesToDecode(target) > kLongRun;
            if (!longRun && forwardIsCheap(target)) {
                forwardTo(target);
                return m_current.get();
            }
        }
    }
    return seekTo(target);
}

const AVFrame *VideoDecoder::pictureAt(int64_t target) {
    // Only the first: pictures asked one after another (a slider moved frame
    // by frame) are decoded on from one another.
    if (m_framesDecoded == 0 && m_wholeFrames)
        m_drainAt = std::max(target, m_firstPts);
    const AVFrame *frame = frameAt(target);
    m_drainAt = AV_NOPTS_VALUE;
    return frame;
}

const AVFrame *VideoDecoder::lastFrame() {
    // Every frame counts here: the last one may be one that nothing refers to.
    const bool canSkip = m_canSkip;
    m_canSkip = false;
    const AVFrame *frame = frameAt(INT64_MAX / 4);
    m_canSkip = canSkip;
    return frame;
}

const AVFrame *VideoDecoder::nextFrame() {
    if (!m_current)
        return nullptr;
    if (m_drained && !seekTo(m_current->pts))
        return nullptr;
    FramePtr next = m_pending ? std::move(m_pending) : decodeOne(INT64_MIN);
    if (!next) {
        m_atEnd = true;
        return nullptr;
    }
    m_current = std::move(next);
    return m_current.get();
}

} // namespace QtKit::detail
