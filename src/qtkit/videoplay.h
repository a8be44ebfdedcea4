#pragma once
// Plays a Movie and moves through it frame by frame.
//
// The position is a time in units of timeScale(), kept within 0..duration();
// the frame shown is the one whose interval holds it. Stepping is exact: the
// next frame is decoded from where the decoder stands, the previous one is
// found by seeking to the key frame before it and decoding forward. Playing
// runs at its own clock on a thread of its own, with the sound through the
// default output device when the movie has sound and the machine a device.
//
// The pictures can be shown inside a widget of the caller (showWithin) and
// full screen. Everything here is used from the GUI thread.

#include "qtkit/movie.h"
#include "qtkit/videoview.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <memory>

namespace QtKit {

namespace detail {
class AudioOutput;
class PlaybackWorker;
} // namespace detail

class VideoPlay : public QObject {
    Q_OBJECT
public:
    explicit VideoPlay(std::shared_ptr<Movie> movie, QObject *parent = nullptr);
    ~VideoPlay() override;

    bool isValid() const;
    // The movie played (shared: its poster time and frames are the movie's own).
    const std::shared_ptr<Movie> &movie() const { return m_movie; }

    qint64 duration() const;
    int timeScale() const;
    qint64 sampleDuration() const;  // one frame, in units
    qint64 samplesCount() const;    // exact number of frames
    double samplesPerSecond() const;
    qint64 sampleID() const;        // number of the current frame, from 1

    qint64 currentTime() const;
    void setCurrentTime(qint64 time); // clamped to 0..duration
    void nextSample();                // the start of the next frame
    void previousSample();            // the start of the frame before
    void forward();                   // one second on
    void backward();                  // one second back

    // Plays from the current time (from the start when at the end) at a rate
    // (1.0: normal speed; sound only then). Stops by itself at the end.
    void play(double rate = 1.0);
    void stop();
    bool isPlaying() const { return m_playing; }
    // Frames never shown during the last (or current) play: decoded too late.
    int droppedFrames() const;

    // The picture at the current time, at the movie's coded size (while
    // playing: the picture on show, at the size it is shown).
    QImage frame();

    // Shows the pictures inside canvas, filling it (null: nowhere).
    void showWithin(QWidget *canvas);
    QWidget *canvas() const { return m_canvas; }
    // Where the picture lies in the canvas (the movie's own bounds without one).
    QRect displayRect() const;
    // Redraws at once.
    void update();
    // Shows the pictures alone on the whole screen; keys and clicks there go to
    // the event target (by default the window of the canvas).
    void enterFullScreen();
    void exitFullScreen();
    bool isFullScreen() const { return m_fullScreen && m_fullScreen->isVisible(); }
    void setEventTarget(QObject *target) { m_eventTarget = target; }
    VideoView *view() const { return m_view; }
    VideoView *fullScreenView() const { return m_fullScreen; }

    void setSoundEnabled(bool on) { m_soundEnabled = on; }
    bool soundEnabled() const { return m_soundEnabled; }
    void setVolume(double volume);
    double volume() const { return m_volume; }
    // True while sound goes to an output device.
    bool isSounding() const { return m_audio != nullptr; }

signals:
    void timeChanged(qint64 time);
    void playingChanged(bool playing);
    // Played to the end (the stop that follows also reports playingChanged).
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    qint64 clockNow() const;
    void startPlaying();
    void stopPlaying();
    void setTime(qint64 time);
    void scheduleRefresh();
    void refresh();
    void showImage(const QImage &image);
    QSize outputSize() const;

    std::shared_ptr<Movie> m_movie;
    qint64 m_time = 0;

    bool m_playing = false;
    double m_rate = 1.0;
    std::unique_ptr<detail::PlaybackWorker> m_worker;
    detail::AudioOutput *m_audio = nullptr;
    QTimer m_tick;
    QElapsedTimer m_clock;
    bool m_clockStarted = false;
    qint64 m_clockStart = 0;
    QImage m_playImage;     // the picture on show while playing
    qint64 m_playImageTime = -1;
    int m_droppedBefore = 0;
    int m_dropped = 0;

    QPointer<QWidget> m_canvas;
    QPointer<VideoView> m_view;
    QPointer<VideoView> m_fullScreen;
    QPointer<QObject> m_eventTarget;
    bool m_refreshPending = false;

    bool m_soundEnabled = true;
    double m_volume = 1.0;
};

} // namespace QtKit
