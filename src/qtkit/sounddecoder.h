#pragma once
// Decodes one sound stream's packets and resamples them to interleaved PCM
// of one rate and channel count, lined up with a start time: sound that
// begins after it is preceded by silence (at most two seconds), sound before
// it is dropped. Playback feeds its audio buffer with it; the sound reader
// (soundreader.h) turns a whole movie's sound into PCM with it, placed by
// its timestamps all the way (placeByTimestamps).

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
    // From now on every piece of sound lands where its timestamp puts it,
    // not only the first: a hole in the stamps (a camcorder's or a
    // broadcast's dropout) becomes silence, sound that overlaps what came
    // before is cut, and the silence before the first sound has no limit.
    // Silence goes to `silence` as a count of bytes rather than through the
    // sink, so that a long hole costs no memory. Before the first packet.
    void placeByTimestamps(std::function<void(qint64 bytes)> silence);
    // One packet; null drains the decoder at the end of the stream.
    void decode(const AVPacket *packet);

private:
    bool prepareResampler(const AVFrame *frame);
    void place(const AVFrame *frame);
    void take(const AVFrame *frame);

    // How far sound placed by timestamps may stray before it is moved, in
    // seconds: half a frame at 25 frames a second.
    static constexpr double kTolerance = 0.02;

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
    std::function<void(qint64)> m_silence; // set: placed by timestamps
    qint64 m_written = 0;                  // sample frames given out, silence included
    qint64 m_drop = 0;                     // sample frames still to cut from what comes
};

} // namespace QtKit::detail
