#include "qtkit/sounddecoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>

namespace QtKit::detail {

bool SoundDecoder::open(const AVStream *stream, int rate, int channels, bool sampleFloat, double startSeconds,
                        Sink sink) {
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || !sink || rate <= 0 || channels <= 0)
        return false;
    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0)
        return false;
    m_codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(m_codec.get(), codec, nullptr) < 0)
        return false;
    m_timeBase = stream->time_base;
    m_sink = std::move(sink);
    m_rate = rate;
    m_channels = channels;
    m_format = sampleFloat ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    m_frameBytes = m_channels * av_get_bytes_per_sample(m_format);
    m_start = startSeconds;
    m_frame = newFrame();
    return bool(m_frame);
}

void SoundDecoder::decode(const AVPacket *packet) {
    if (!m_codec || avcodec_send_packet(m_codec.get(), packet) < 0)
        return;
    while (avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
        take(m_frame.get());
        av_frame_unref(m_frame.get());
    }
}

bool SoundDecoder::prepareResampler(const AVFrame *frame) {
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

void SoundDecoder::placeByTimestamps(std::function<void(qint64 bytes)> silence) {
    m_silence = std::move(silence);
}

// Where the frame's first sample is due against where it would land, in
// sample frames of the output: a gap wider than the tolerance is filled with
// silence, an overlap as wide is cut. The stamps of real files wander by a
// few milliseconds (rounded container times); those are let be.
void SoundDecoder::place(const AVFrame *frame) {
    const int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return; // nothing to go by: it follows what came before
    const qint64 due = std::llround((ts * av_q2d(m_timeBase) - m_start) * m_rate);
    // What the resampler holds comes out before this frame.
    const qint64 lands = m_written + swr_get_delay(m_swr.get(), m_rate) - m_drop;
    const qint64 gap = due - lands;
    const qint64 tolerance = m_started ? std::llround(kTolerance * m_rate) : 0;
    if (gap > tolerance) {
        // A cut still to come is made shorter first.
        const qint64 uncut = std::min(m_drop, gap);
        m_drop -= uncut;
        if (gap > uncut) {
            m_silence((gap - uncut) * m_frameBytes);
            m_written += gap - uncut;
        }
    } else if (gap < -tolerance) {
        m_drop += -gap;
    }
    m_started = true;
}

void SoundDecoder::take(const AVFrame *frame) {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || !prepareResampler(frame))
        return;
    if (m_silence)
        place(frame);
    const int capacity = swr_get_out_samples(m_swr.get(), frame->nb_samples);
    if (capacity <= 0)
        return;
    m_pcm.resize(size_t(capacity) * m_frameBytes);
    uint8_t *out = m_pcm.data();
    const int n = swr_convert(m_swr.get(), &out, capacity, const_cast<const uint8_t **>(frame->extended_data),
                              frame->nb_samples);
    if (n <= 0)
        return;
    if (m_silence) {
        const int skip = int(std::min<qint64>(m_drop, n));
        m_drop -= skip;
        m_written += n - skip;
        if (skip < n)
            m_sink(reinterpret_cast<const char *>(out) + size_t(skip) * m_frameBytes, qint64(n - skip) * m_frameBytes);
        return;
    }
    int skip = 0;
    if (!m_started) {
        const int64_t ts = frame->best_effort_timestamp;
        const double begins = ts == AV_NOPTS_VALUE ? m_start : ts * av_q2d(m_timeBase);
        const double lead = begins - m_start;
        if (lead > 0) {
            // Sound begins after the picture: silence until it does.
            const size_t silence = size_t(std::min(lead, 2.0) * m_rate) * m_frameBytes;
            const std::vector<char> zero(silence, 0);
            m_sink(zero.data(), qint64(zero.size()));
        } else {
            skip = int(std::lround(-lead * m_rate));
            if (skip >= n)
                return; // wholly before the start
        }
        m_started = true;
    }
    m_sink(reinterpret_cast<const char *>(out) + size_t(skip) * m_frameBytes, qint64(n - skip) * m_frameBytes);
}

} // namespace QtKit::detail
