/*
 * Decodes a movie on a thread of its own, a few pictures ahead of the clock. run() opens the file,
 * seeks to the start, then waits for room in m_queue before decoding, converting and queueing each
 * further picture; sound packets go through a SoundDecoder into the audio buffer. takeDue()
 * removes pictures and wakes the thread for more. m_mutex guards the queue, the output size, the
 * decoder pointer and the stop and done flags.
 */
#include "qtkit/playback.h"
#include "qtkit/audiooutput.h"
#include "qtkit/frameconverter.h"
#include "qtkit/sounddecoder.h"

#include <cmath>
#include <vector>

namespace QtKit::detail {

// About a quarter of a second of pictures decoded ahead.
static constexpr size_t kQueuedFrames = 6;

PlaybackWorker::PlaybackWorker(PlaybackSetup setup) : m_setup(std::move(setup)), m_outputSize(m_setup.outputSize) {
    m_thread = std::thread([this] { run(); });
}

PlaybackWorker::~PlaybackWorker() {
    {
        // Under the lock, run() cannot miss m_stop between its test and its wait, nor destroy the
        // decoder while it is being interrupted.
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
    // With pictures at 0, 40, 80 and 120 and now at 85, 0 and 40 are dropped, 80 is handed out and
    // 120 stays.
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
        // m_stop may have been set during the open, when the destructor had no decoder to
        // interrupt.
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
        m_setup.audio &&
        sound.open(decoder->format()->streams[audioStream], m_setup.audioRate, m_setup.audioChannels,
                   m_setup.audioFloat, startPts * av_q2d(m_setup.map.timeBase),
                   [buffer = m_setup.audio](const char *data, qint64 size) { buffer->push(data, size); }))
        decoder->setPacketSink(audioStream, [&sound](const AVPacket *p) { sound.decode(p); });

    FrameConverter converter;
    converter.setOrientation(m_setup.orientation);
    auto convert = [&](const AVFrame *frame) {
        QSize size;
        {
            // Only the size is read under the lock; converting outside it keeps takeDue() from
            // waiting on a scaling.
            std::lock_guard<std::mutex> lock(m_mutex);
            size = m_outputSize;
        }
        return converter.convert(frame, size);
    };

    // A seek even from the very start, so the sound before the first picture is read too.
    const AVFrame *frame = decoder->seekTo(startPts);
    if (frame) {
        // Stamped with the start time, not its own, so it is due at once even when playing starts
        // midway through it.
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
        // A picture at 1000 lasting 40 is skipped once the clock reaches 1040. Until setClock() is
        // called, nothing is skipped.
        if (time + m_setup.frameDuration <= m_now) {
            ++m_dropped; // its turn is over before it could be shown
            continue;
        }
        Frame next{time, convert(frame)};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(next));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared before the local decoder is destroyed on return, so the destructor finds null rather
    // than a dangling pointer.
    m_decoder = nullptr;
    m_done = true;
}

} // namespace QtKit::detail
