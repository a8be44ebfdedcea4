#include "qtkit/playback.h"
#include "qtkit/audiooutput.h"
#include "qtkit/frameconverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <vector>

namespace QtKit::detail {

// About a quarter of a second of pictures decoded ahead.
static constexpr size_t kQueuedFrames = 6;

namespace {

// Decodes the sound packets met while the pictures are read, resamples them to
// the output's format and lines them up with the picture's start.
class SoundDecoder {
public:
    bool open(const AVStream *stream, const PlaybackSetup &setup, double startSeconds) {
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec || !setup.audio || setup.audioRate <= 0 || setup.audioChannels <= 0)
            return false;
        m_codec.reset(avcodec_alloc_context3(codec));
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0)
            return false;
        m_codec->pkt_timebase = stream->time_base;
        if (avcodec_open2(m_codec.get(), codec, nullptr) < 0)
            return false;
        m_timeBase = stream->time_base;
        m_buffer = setup.audio;
        m_rate = setup.audioRate;
        m_channels = setup.audioChannels;
        m_format = setup.audioFloat ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
        m_frameBytes = m_channels * av_get_bytes_per_sample(m_format);
        m_start = startSeconds;
        m_frame = newFrame();
        return bool(m_frame);
    }

    void decode(const AVPacket *packet) {
        if (avcodec_send_packet(m_codec.get(), packet) < 0)
            return;
        while (avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
            take(m_frame.get());
            av_frame_unref(m_frame.get());
        }
    }

private:
    bool prepareResampler(const AVFrame *frame) {
        if (m_swr)
            return true;
        AVChannelLayout in{}, out{};
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        av_channel_layout_default(&out, m_channels);
        SwrContext *swr = nullptr;
        const int rc = swr_alloc_set_opts2(&swr, &out, m_format, m_rate, &in, AVSampleFormat(frame->format),
                                           frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (rc < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            return false;
        }
        m_swr.reset(swr);
        return true;
    }

    void take(const AVFrame *frame) {
        if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || !prepareResampler(frame))
            return;
        const int capacity = swr_get_out_samples(m_swr.get(), frame->nb_samples);
        if (capacity <= 0)
            return;
        m_pcm.resize(size_t(capacity) * m_frameBytes);
        uint8_t *out = m_pcm.data();
        const int n = swr_convert(m_swr.get(), &out, capacity, const_cast<const uint8_t **>(frame->extended_data),
                                  frame->nb_samples);
        if (n <= 0)
            return;
        int skip = 0;
        if (!m_started) {
            const int64_t ts = frame->best_effort_timestamp;
            const double begins = ts == AV_NOPTS_VALUE ? m_start : ts * av_q2d(m_timeBase);
            const double lead = begins - m_start;
            if (lead > 0) {
                // Sound begins after the picture: silence until it does.
                const size_t silence = size_t(std::min(lead, 2.0) * m_rate) * m_frameBytes;
                std::vector<char> zero(silence, 0);
                m_buffer->push(zero.data(), qint64(zero.size()));
            } else {
                skip = int(std::lround(-lead * m_rate));
                if (skip >= n)
                    return; // wholly before the start
            }
            m_started = true;
        }
        m_buffer->push(reinterpret_cast<const char *>(out) + size_t(skip) * m_frameBytes,
                       qint64(n - skip) * m_frameBytes);
    }

    CodecContextPtr m_codec;
    SwrPtr m_swr;
    FramePtr m_frame;
    AVRational m_timeBase{1, 1};
    std::shared_ptr<AudioBuffer> m_buffer;
    std::vector<uint8_t> m_pcm;
    AVSampleFormat m_format = AV_SAMPLE_FMT_S16;
    int m_rate = 0;
    int m_channels = 0;
    int m_frameBytes = 0;
    double m_start = 0;
    bool m_started = false;
};

} // namespace

PlaybackWorker::PlaybackWorker(PlaybackSetup setup) : m_setup(std::move(setup)), m_outputSize(m_setup.outputSize) {
    m_thread = std::thread([this] { run(); });
}

PlaybackWorker::~PlaybackWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        if (m_decoder)
            m_decoder->interrupt();
    }
    m_space.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool PlaybackWorker::hasFrame() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_queue.empty();
}

bool PlaybackWorker::exhausted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done && m_queue.empty();
}

void PlaybackWorker::setOutputSize(QSize size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputSize = size;
}

bool PlaybackWorker::takeDue(qint64 now, Frame *out) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_queue.empty() || m_queue.front().time > now)
        return false;
    while (m_queue.size() > 1 && m_queue[1].time <= now) {
        m_queue.pop_front();
        ++m_dropped;
    }
    *out = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    m_space.notify_all();
    return true;
}

void PlaybackWorker::run() {
    VideoDecoder::Options options;
    options.singleFrames = false;
    options.lazyFirstFrame = true; // the seek below decodes from where playing starts
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::open(m_setup.file, options);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_decoder = decoder.get();
        if (!decoder || m_stop) {
            m_decoder = nullptr;
            m_done = true;
            return;
        }
    }
    const int64_t startPts = m_setup.map.toPts(m_setup.startTime);
    SoundDecoder sound;
    const int audioStream = m_setup.audioStream;
    if (audioStream >= 0 && audioStream < int(decoder->format()->nb_streams) &&
        sound.open(decoder->format()->streams[audioStream], m_setup, startPts * av_q2d(m_setup.map.timeBase)))
        decoder->setPacketSink(audioStream, [&sound](const AVPacket *p) { sound.decode(p); });

    FrameConverter converter;
    converter.setOrientation(m_setup.orientation);
    auto convert = [&](const AVFrame *frame) {
        QSize size;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            size = m_outputSize;
        }
        return converter.convert(frame, size);
    };

    // A seek even from the very start, so the sound before the first picture is read too.
    const AVFrame *frame = decoder->seekTo(startPts);
    if (frame) {
        Frame first{m_setup.startTime, convert(frame)};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(first));
    }
    while (frame) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_space.wait(lock, [this] { return m_stop || m_queue.size() < kQueuedFrames; });
            if (m_stop)
                break;
        }
        frame = decoder->nextFrame();
        if (!frame)
            break;
        const qint64 time = m_setup.map.toMovie(frame->pts);
        if (time + m_setup.frameDuration <= m_now) {
            ++m_dropped; // its turn is over before it could be shown
            continue;
        }
        Frame next{time, convert(frame)};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(next));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_decoder = nullptr;
    m_done = true;
}

} // namespace QtKit::detail
