#pragma once
// Decodes one sound stream's packets and resamples them to interleaved PCM
// of one rate and channel count, lined up with a start time: sound that
// begins after it is preceded by silence (at most two seconds), sound before
// it is dropped. Playback feeds its audio buffer with it; the sound reader
// (soundreader.h) turns a whole movie's sound into PCM with it.

#include "qtkit/ffmpegptr.h"

#include <QtGlobal>

#include <functional>
#include <vector>

namespace QtKit::detail {

class SoundDecoder {
public:
    // Receives each piece of PCM as it is made.
    using Sink = std::function<void(const char *data, qint64 size)>;

    // False when the stream's codec cannot be decoded or the format is empty.
    // sampleFloat: 32-bit floats, else signed 16-bit.
    bool open(const AVStream *stream, int rate, int channels, bool sampleFloat, double startSeconds, Sink sink);
    // One packet; null drains the decoder at the end of the stream.
    void decode(const AVPacket *packet);

private:
    bool prepareResampler(const AVFrame *frame);
    void take(const AVFrame *frame);

    CodecContextPtr m_codec;
    SwrPtr m_swr;
    FramePtr m_frame;
    AVRational m_timeBase{1, 1};
    Sink m_sink;
    std::vector<uint8_t> m_pcm;
    AVSampleFormat m_format = AV_SAMPLE_FMT_S16;
    int m_rate = 0;
    int m_channels = 0;
    int m_frameBytes = 0;
    double m_start = 0;
    bool m_started = false;
};

} // namespace QtKit::detail
