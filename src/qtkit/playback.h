#pragma once
// The thread that decodes a playing movie ahead of its clock: pictures into a
// short queue (already scaled to the size they are shown at), sound into the
// audio buffer. The GUI thread takes each picture when its time has come.

#include "qtkit/frameconverter.h"
#include "qtkit/videodecoder.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace QtKit::detail {

class AudioBuffer;

struct PlaybackSetup {
    std::shared_ptr<MediaFile> file;
    TimeMap map;
    qint64 startTime = 0;     // movie units
    qint64 frameDuration = 1; // movie units
    QSize outputSize;         // empty: the coded size
    Orientation orientation;  // turns the pictures upright
    // Sound: the stream, and the PCM the buffer takes (interleaved).
    int audioStream = -1;
    int audioRate = 0;
    int audioChannels = 0;
    bool audioFloat = false;
    std::shared_ptr<AudioBuffer> audio; // null: silent
};

class PlaybackWorker {
public:
    struct Frame {
        qint64 time = 0; // start, in movie units
        QImage image;
    };

    explicit PlaybackWorker(PlaybackSetup setup);
    ~PlaybackWorker(); // stops the thread and waits for it
    PlaybackWorker(const PlaybackWorker &) = delete;
    PlaybackWorker &operator=(const PlaybackWorker &) = delete;

    bool hasFrame() const;
    // The latest queued frame whose time has come; the ones it overtakes were
    // never shown and count as dropped. False when no frame is due yet.
    bool takeDue(qint64 now, Frame *out);
    // True when the thread has ended and every frame was taken.
    bool exhausted() const;
    // The clock, so frames already too late are not even converted.
    void setClock(qint64 now) { m_now = now; }
    void setOutputSize(QSize size);
    int dropped() const { return m_dropped; }

private:
    void run();

    PlaybackSetup m_setup;
    mutable std::mutex m_mutex;
    std::condition_variable m_space;
    std::deque<Frame> m_queue;
    QSize m_outputSize;
    VideoDecoder *m_decoder = nullptr; // while the thread has one
    bool m_stop = false;
    bool m_done = false;
    std::atomic<qint64> m_now{INT64_MIN};
    std::atomic<int> m_dropped{0};
    std::thread m_thread;
};

} // namespace QtKit::detail
