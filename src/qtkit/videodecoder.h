#pragma once
// The video stream of a movie file, decoded on request and positioned exactly:
// frameAt() gives the frame whose interval holds a time, by decoding forward
// when that is cheap and otherwise by seeking to the key frame before the time
// and decoding forward from it; nextFrame() decodes one frame. Timestamps are
// those of the stream (its time base); TimeMap turns them into movie time.
//
// Not thread-safe: each thread that decodes has a decoder of its own.

#include "qtkit/ffmpegptr.h"
#include "qtkit/mediafile.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace QtKit::detail {

// Movie time counts units of timeScale from the first frame of the video.
struct TimeMap {
    AVRational timeBase{1, 90000};
    int64_t origin = 0;  // stream timestamp of movie time 0
    int timeScale = 90000;

    // A frame's start in movie time, rounded up so it falls inside the frame.
    int64_t toMovie(int64_t pts) const;
    // The stream timestamp of a movie time, to the nearest tick: containers
    // store rounded timestamps (milliseconds for 29.97 fps), and a frame's
    // nominal start must still find that frame.
    int64_t toPts(int64_t movieTime) const;
};

class VideoDecoder {
public:
    struct Options {
        int threads = 0;  // 0: as many as the machine has, up to 8
        // Single frames wanted (posters, steps): decode each frame as soon as
        // its packet is in, and use frame threads only for long runs after a
        // seek. Otherwise (playing) frame threads throughout.
        bool singleFrames = true;
        // Where the container's header describes the streams, or its packets
        // carry reliable times (transport streams), take the start from the
        // first packets and decode nothing yet.
        bool lazyFirstFrame = false;
    };

    // Opens the file's first real video stream (cover pictures do not count)
    // and decodes its first frame (unless lazyFirstFrame applies). Null, with a
    // French reason, when there is no such stream, no decoder for it, or no
    // frame can be decoded.
    // The threads of decoders whose options leave it open (0: as many as the
    // machine has, up to 8); benchmarks compare single-threaded decoding.
    static void setDefaultThreads(int threads);

    static std::unique_ptr<VideoDecoder> open(std::shared_ptr<MediaFile> file, const Options &options,
                                              QString *error = nullptr);
    ~VideoDecoder();

    AVFormatContext *format() const { return m_demuxer->context(); }
    AVStream *stream() const;
    int streamIndex() const { return m_streamIndex; }
    const std::shared_ptr<MediaFile> &file() const { return m_demuxer->file(); }
    bool headerOnly() const { return m_demuxer->headerOnly(); }
    int width() const;
    int height() const;
    AVRational sampleAspect() const;
    // The stream's profile (FF_PROFILE_*), as the decoder read it once a
    // frame has decoded, else as the container says; FF_PROFILE_UNKNOWN.
    int profile() const;
    AVRational frameRate() const { return m_frameRate; } // 0/1 when unknown
    int64_t frameDuration() const { return m_frameDuration; } // stream units, 0 when unknown
    int64_t firstPts() const { return m_firstPts; }

    // The decoded frame the decoder stands on (its pts is the frame's start).
    const AVFrame *current() const { return m_current.get(); }
    // Whether any frame has decoded (decoding the first one when none has yet).
    bool decodes();
    // The last frame starting at or before pts; the first frame for a time
    // before it, the last for a time after it. Null when nothing decodes.
    const AVFrame *frameAt(int64_t pts);
    // As frameAt(), for a picture wanted on its own (a poster, the proof that
    // the file decodes). The first one the decoder gives is taken by draining
    // the codec as soon as the packet of the frame sought is in, instead of
    // decoding the frames that the codec's reordering holds back; the step
    // after it decodes its way back to that frame once.
    const AVFrame *pictureAt(int64_t pts);
    // The movie's last frame.
    const AVFrame *lastFrame();
    // As frameAt(), but always by a seek, so that reading starts again before
    // the time (the playback thread wants the sound from there on).
    const AVFrame *seekTo(int64_t target);
    // The frame after the current one; null at the end (the current one stays).
    const AVFrame *nextFrame();
    // True once the decoder knows the current frame is the last one.
    bool atLastFrame() const { return m_atEnd && !m_pending; }

    // Packets of another stream met while reading go to this sink (the
    // playback thread decodes the sound from them).
    void setPacketSink(int streamIndex, std::function<void(const AVPacket *)> sink);
    // Makes a blocked read give up (from any thread).
    void interrupt() { m_demuxer->interrupt(); }

    // What the positioning cost: frames handed out by the codec, and seeks.
    long long framesDecoded() const { return m_framesDecoded; }
    long long seeks() const { return m_seeks; }

private:
    VideoDecoder() = default;
    bool openStream(std::unique_ptr<Demuxer> demuxer, QString *error);
    bool readOrigin();
    int readPacket();
    bool readToKeyFrame(int64_t target);
    bool searchesByTime() const;
    int threadCount() const;
    int64_t startTimestamp() const; // of the stream's first packet, for a seek back to it
    CodecContextPtr openCodec(bool frameThreads) const;
    void useCodec(bool frameThreads);
    int64_t framesToDecode(int64_t target) const;
    FramePtr decodeOne(int64_t target);
    void forwardTo(int64_t target);
    bool forwardIsCheap(int64_t target) const;
    bool seekDemuxer(int64_t pts, bool toStart);
    void resetPosition();

    Options m_options;
    std::unique_ptr<Demuxer> m_demuxer;
    CodecContextPtr m_sliceCodec; // low latency: a frame out for each packet in
    CodecContextPtr m_frameCodec; // frame threads: more frames per second, later
    AVCodecContext *m_codec = nullptr; // the one in use
    PacketPtr m_packet;
    int m_streamIndex = -1;
    AVRational m_frameRate{0, 1};
    int64_t m_frameDuration = 0;
    bool m_canSkip = false;
    int64_t m_firstPts = 0;
    bool m_positioned = false; // the first frame has given the stream's origin
    bool m_atStart = false;    // the demuxer stands at the start, nothing read since
    bool m_wholeFrames = false; // each packet holds one whole frame with a time of its own
    bool m_fromStart = true;   // reading from the beginning, not from a seek
    int64_t m_endGuess = AV_NOPTS_VALUE; // where the container says the stream ends

    FramePtr m_current;
    FramePtr m_pending;        // decoded one frame ahead while looking for a time
    bool m_atEnd = false;      // no frame after m_current / m_pending
    bool m_inputDone = false;  // the codec has been told the stream ended
    bool m_drained = false;    // for the picture asked for: the frames after it need a new run
    int64_t m_drainAt = AV_NOPTS_VALUE; // drain once the packet of this time is in
    std::deque<PacketPtr> m_readAhead; // packets read while looking for the key frame
    bool m_keySent = false;    // a key frame has gone to the codec since the last reset
    int m_skippedNonKey = 0;   // packets before it, never decoded
    int64_t m_lastPts = AV_NOPTS_VALUE;

    int m_sinkStream = -1;
    std::function<void(const AVPacket *)> m_sink;

    long long m_framesDecoded = 0;
    long long m_seeks = 0;
};

} // namespace QtKit::detail
