/*
 * Keeps one position, m_time, and shows the picture that belongs to it, in two modes. At rest, a
 * new position goes through setTime() and scheduleRefresh(), and refresh() has the movie's own
 * decoder make the frame. While playing, startPlaying() gives a PlaybackWorker its setup, and
 * tick() reads the clock, passes it to the worker and shows the picture that is due. stopPlaying()
 * turns the clock back into m_time, so either mode can carry on from the other. startPlaying() and
 * stopPlaying() leave playingChanged to their callers.
 */
#include "qtkit/videoplay.h"
#include "qtkit/audiooutput.h"
#include "qtkit/movie_p.h"
#include "qtkit/playback.h"
#include "qtkit/videoview.h"

#include <QEvent>
#include <QScreen>

#include <cmath>

namespace QtKit {

using namespace detail;

// The GUI side looks for a due picture this often while playing.
static constexpr int kTickMs = 4;

VideoPlay::VideoPlay(std::shared_ptr<Movie> movie, QObject *parent) : QObject(parent), m_movie(std::move(movie)) {
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &VideoPlay::tick);
}

// The views may be the very widget whose key or click led here: they go
// once that event is over.
static void dispose(QPointer<VideoView> &view) {
    // The view's parent may already have destroyed it, which leaves the QPointer null. Deletion is
    // deferred, so hide() takes the view off the screen at once.
    if (view) {
        view->hide();
        view->deleteLater();
    }
    view = nullptr;
}

// The views have the canvas or its window as parent, not this object, so they would outlive it if
// they were not disposed of here.
VideoPlay::~VideoPlay() {
    stopPlaying();
    if (m_canvas)
        m_canvas->removeEventFilter(this);
    dispose(m_fullScreen);
    dispose(m_view);
}

bool VideoPlay::isValid() const { return m_movie && m_movie->isValid(); }
qint64 VideoPlay::duration() const { return isValid() ? m_movie->duration() : 0; }
int VideoPlay::timeScale() const { return isValid() ? m_movie->timeScale() : 0; }
qint64 VideoPlay::sampleDuration() const { return isValid() ? m_movie->frameDuration() : 0; }
qint64 VideoPlay::samplesCount() const { return isValid() ? m_movie->frameCount() : 0; }
double VideoPlay::samplesPerSecond() const { return isValid() ? m_movie->frameRate() : 0.0; }

qint64 VideoPlay::sampleID() const {
    if (!isValid())
        return 0;
    // Counted from the start of the frame on show, which containers may store
    // rounded: the nearest whole number of frames.
    Movie::Private *d = m_movie->d_func();
    const AVFrame *frame = d->frameAtTime(m_time);
    const qint64 start = frame ? d->startOf(frame) : m_time;
    // With a frame length of 33, a frame stored at 65 gives 1.97, which rounds to 2 and makes it
    // frame 3; truncating would call it frame 2.
    return qint64(std::llround(double(start) / sampleDuration())) + 1;
}

qint64 VideoPlay::currentTime() const {
    return m_time;
}

void VideoPlay::setTime(qint64 time) {
    time = std::clamp<qint64>(time, 0, duration());
    if (time == m_time)
        return;
    m_time = time;
    emit timeChanged(m_time);
}

void VideoPlay::setCurrentTime(qint64 time) {
    if (!isValid())
        return;
    // stopPlaying() writes a position of its own, so the new one is set after it. The start time
    // is part of the worker's setup, so a seek during play needs a new worker.
    const bool wasPlaying = m_playing;
    if (wasPlaying)
        stopPlaying();
    setTime(time);
    if (wasPlaying)
        startPlaying();
    else
        scheduleRefresh();
}

void VideoPlay::nextSample() {
    if (!isValid())
        return;
    stop();
    Movie::Private *d = m_movie->d_func();
    // Besides checking that there is a frame, this puts the decoder on the current one, so that
    // nextFrame() gives its successor. Without a successor the time stays as it is.
    if (!d->frameAtTime(m_time))
        return;
    if (const AVFrame *next = d->decoder->nextFrame())
        setTime(d->startOf(next));
    scheduleRefresh();
}

void VideoPlay::previousSample() {
    if (!isValid())
        return;
    stop();
    Movie::Private *d = m_movie->d_func();
    const AVFrame *current = d->frameAtTime(m_time);
    if (!current)
        return;
    // The tick just before this frame lies in the previous one, whatever its length: with frames
    // at pts 0, 512 and 1024, standing on 1024 asks for 1023 and gets 512. The first frame has
    // none before it.
    if (current->pts <= d->decoder->firstPts()) {
        setTime(0);
    } else if (const AVFrame *previous = d->decoder->frameAt(current->pts - 1)) {
        setTime(d->startOf(previous));
    }
    scheduleRefresh();
}

void VideoPlay::forward() {
    setCurrentTime(m_time + timeScale());
}

void VideoPlay::backward() {
    setCurrentTime(m_time - timeScale());
}

QImage VideoPlay::frame() {
    if (!isValid())
        return QImage();
    if (m_playing && !m_playImage.isNull())
        return m_playImage;
    Movie::Private *d = m_movie->d_func();
    return d->imageOf(d->frameAtTime(m_time));
}

// ---------------------------------------------------------------------------
// Playing

void VideoPlay::play(double rate) {
    if (!isValid())
        return;
    if (rate <= 0) {
        stop();
        return;
    }
    // Another rate needs a new worker and may switch the sound on or off, so playback restarts,
    // without playingChanged because listeners still see it playing.
    if (m_playing && rate == m_rate)
        return;
    const bool restart = m_playing;
    if (restart)
        stopPlaying();
    m_rate = rate;
    if (m_time >= duration())
        setTime(0);
    startPlaying();
    if (!restart)
        emit playingChanged(true);
}

void VideoPlay::stop() {
    if (!m_playing)
        return;
    stopPlaying();
    emit playingChanged(false);
}

int VideoPlay::droppedFrames() const {
    return m_dropped + (m_worker ? m_worker->dropped() : 0) - m_droppedBefore;
}

void VideoPlay::startPlaying() {
    Movie::Private *d = m_movie->d_func();
    PlaybackSetup setup;
    setup.file = d->file;
    setup.map = d->map;
    setup.startTime = m_time;
    setup.frameDuration = d->frameDuration;
    setup.outputSize = outputSize();
    setup.orientation = d->orientation;
    // If one of these checks fails, m_audio stays null and the pictures follow the timer alone.
    // Since sound needs rate 1.0, clockNow() never combines a latency with another rate.
    if (m_soundEnabled && m_rate == 1.0 && d->audioStream >= 0) {
        const QAudioDevice device = AudioOutput::outputDevice();
        if (!device.isNull()) {
            const AVCodecParameters *par = d->decoder->format()->streams[d->audioStream]->codecpar;
            const QAudioFormat format = AudioOutput::formatFor(device, par->sample_rate, par->ch_layout.nb_channels);
            if (format.isValid()) {
                m_audio = new AudioOutput(device, format, this);
                m_audio->setVolume(m_volume);
                setup.audioStream = d->audioStream;
                setup.audioRate = format.sampleRate();
                setup.audioChannels = format.channelCount();
                setup.audioFloat = format.sampleFormat() == QAudioFormat::Float;
                setup.audio = m_audio->buffer();
            }
        }
    }
    m_dropped = 0;
    m_droppedBefore = 0;
    m_clockStarted = false;
    m_playImageTime = -1;
    m_worker = std::make_unique<PlaybackWorker>(std::move(setup));
    m_playing = true;
    m_tick.start();
}

void VideoPlay::stopPlaying() {
    if (!m_playing)
        return;
    m_tick.stop();
    if (m_clockStarted) {
        // The position stays on the picture last shown, so what is seen and
        // the time read agree.
        qint64 now = std::min(clockNow(), duration());
        // With the picture of 400 on show and a frame length of 40, a clock at 455 is pulled back
        // to 439, the last unit of that frame. A redraw at that time finds the same picture.
        if (m_playImageTime >= 0)
            now = std::clamp(now, m_playImageTime, m_playImageTime + sampleDuration() - 1);
        setTime(now);
    }
    // The worker's count is lost with it, so it is saved first. The worker was given the audio
    // output's buffer and is therefore destroyed before that output.
    m_dropped += m_worker ? m_worker->dropped() : 0;
    m_worker.reset();
    if (m_audio) {
        m_audio->stop();
        delete m_audio;
        m_audio = nullptr;
    }
    m_playing = false;
    m_clockStarted = false;
    // The picture on show may be a scaled one: redraw from the movie when asked.
    m_playImage = QImage();
}

qint64 VideoPlay::clockNow() const {
    if (!m_clockStarted)
        return m_time;
    // With sound, the picture waits for what the audio output holds before it is heard.
    const qint64 latency = m_audio ? m_audio->latencyNs() : 0;
    // Elapsed time below the latency counts as 0, which holds the position at m_clockStart. At
    // rate 2.0 and a time scale of 600, 1.5 seconds add 1800 units.
    const double seconds = std::max<qint64>(0, m_clock.nsecsElapsed() - latency) / 1e9 * m_rate;
    return m_clockStart + qint64(seconds * timeScale());
}

void VideoPlay::tick() {
    if (!m_worker)
        return;
    // An exhausted worker without a picture must start the clock too, or the test for the end
    // below would never be reached.
    if (!m_clockStarted) {
        // The clock starts with the first picture, not while the thread seeks.
        if (!m_worker->hasFrame() && !m_worker->exhausted())
            return;
        m_clockStart = m_time;
        m_clock.start();
        m_clockStarted = true;
        if (m_audio)
            m_audio->start();
    }
    const qint64 now = clockNow();
    m_worker->setClock(now);
    PlaybackWorker::Frame frame;
    if (m_worker->takeDue(now, &frame)) {
        m_playImage = frame.image;
        m_playImageTime = frame.time;
        showImage(m_playImage);
    }
    const qint64 end = duration();
    // The stream may hold less than the duration says. Once the worker is exhausted, the last
    // picture still gets its full length: at 960 with a frame length of 40, play ends at 1000 even
    // if the duration is 1010. If no picture was shown, -1 counts as 0.
    const bool over = now >= end ||
                      (m_worker->exhausted() && now >= std::max<qint64>(m_playImageTime, 0) + sampleDuration());
    if (over) {
        // stopPlaying() clears m_playImage and pulls the time back to the last picture, so the
        // image is kept beforehand and the end time is set afterwards.
        const QImage last = m_playImage;
        stopPlaying();
        setTime(end);
        if (!last.isNull())
            showImage(last);
        emit finished();
        emit playingChanged(false);
        return;
    }
    const qint64 shown = std::min(now, end);
    if (shown != m_time) {
        m_time = shown;
        emit timeChanged(m_time);
    }
}

// ---------------------------------------------------------------------------
// Presentation

QSize VideoPlay::outputSize() const {
    // The full-screen view takes precedence. A picture of 640 by 360 at a pixel ratio of 1.5 gives
    // 960 by 540; without a view the size is invalid.
    const VideoView *view = m_fullScreen ? m_fullScreen.data() : m_view.data();
    if (!view)
        return QSize();
    // In device pixels, so a high-density screen gets a sharp picture.
    return (QSizeF(view->displayRect().size()) * view->devicePixelRatioF()).toSize();
}

void VideoPlay::showWithin(QWidget *canvas) {
    if (m_canvas)
        m_canvas->removeEventFilter(this);
    dispose(m_view);
    m_canvas = canvas;
    if (!canvas)
        return;
    m_view = new VideoView(canvas);
    m_view->setObjectName(QStringLiteral("VideoView"));
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setDisplayRatio(isValid() ? m_movie->displayRatio() : 0.0);
    m_view->setGeometry(canvas->rect());
    m_view->show();
    canvas->installEventFilter(this);
    scheduleRefresh();
}

bool VideoPlay::eventFilter(QObject *watched, QEvent *event) {
    // The resize is only observed and still reaches the canvas. During play the worker is told the
    // new size; at rest the frame is made again.
    if (watched == m_canvas && event->type() == QEvent::Resize && m_view) {
        m_view->setGeometry(m_canvas->rect());
        if (m_worker)
            m_worker->setOutputSize(outputSize());
        else
            scheduleRefresh();
    }
    return QObject::eventFilter(watched, event);
}

QRect VideoPlay::displayRect() const {
    if (m_view)
        return m_view->displayRect();
    return isValid() ? QRect(QPoint(0, 0), m_movie->size()) : QRect();
}

void VideoPlay::update() {
    m_refreshPending = false;
    refresh();
}

// Gathers the changes of one pass of the event loop into a single decode. A direct update() clears
// the flag, and the queued call then does nothing.
void VideoPlay::scheduleRefresh() {
    if (m_refreshPending || (!m_view && !m_fullScreen))
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            update();
    });
}

void VideoPlay::refresh() {
    if (m_playing || (!m_view && !m_fullScreen))
        return;
    // Straight at the size shown: a huge picture is never made at full size.
    Movie::Private *d = m_movie->d_func();
    showImage(isValid() ? d->imageOf(d->frameAtTime(m_time), outputSize()) : QImage());
}

void VideoPlay::showImage(const QImage &image) {
    if (m_view)
        m_view->setImage(image);
    if (m_fullScreen)
        m_fullScreen->setImage(image);
}

void VideoPlay::enterFullScreen() {
    if (isFullScreen() || !isValid())
        return;
    dispose(m_fullScreen); // closed by other means than ours
    // A window of the canvas's window: a modal window blocks every top-level
    // window but its own, and the full-screen picture must take its keys.
    m_fullScreen = new VideoView(m_canvas ? m_canvas->window() : nullptr);
    // A widget with a parent would be embedded in it; this flag makes it a window. It is set
    // before showing because changing window flags hides a widget.
    m_fullScreen->setWindowFlag(Qt::Window);
    m_fullScreen->setObjectName(QStringLiteral("FullScreenView"));
    m_fullScreen->setDisplayRatio(m_movie->displayRatio());
    m_fullScreen->setFocusPolicy(Qt::StrongFocus);
    m_fullScreen->setCursor(Qt::BlankCursor);
    QObject *target = m_eventTarget ? m_eventTarget.data() : (m_canvas ? m_canvas->window() : nullptr);
    m_fullScreen->setEventTarget(target);
    if (QScreen *screen = m_canvas ? m_canvas->screen() : nullptr)
        m_fullScreen->setGeometry(screen->geometry());
    m_fullScreen->showFullScreen();
    m_fullScreen->activateWindow();
    m_fullScreen->setFocus();
    if (m_worker)
        m_worker->setOutputSize(outputSize());
    if (m_playing && !m_playImage.isNull())
        m_fullScreen->setImage(m_playImage);
    else
        update();
}

void VideoPlay::exitFullScreen() {
    if (!m_fullScreen)
        return;
    dispose(m_fullScreen);
    if (m_worker)
        m_worker->setOutputSize(outputSize());
    if (m_canvas)
        m_canvas->window()->activateWindow();
}

void VideoPlay::setVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_audio)
        m_audio->setVolume(m_volume);
}

} // namespace QtKit
