/*
 * Plays one movie in a widget: a black picture area above a row of controls. The VideoPlay in
 * m_play exists only while a valid movie is set, and nearly every method tests it first, so an
 * empty player answers with zeros, false or nothing. Buttons, keys and the time bar send requests
 * to m_play; its timeChanged signal moves the bar, and its playingChanged signal refreshes the
 * controls and raises stopped(). Mute, visibility and editing settings belong to the player and so
 * outlast a change of movie.
 */
#include "qtkit/movieplayer.h"
#include "qtkit/timebar.h"
#include "qtkit/videoplay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using QtKit::Movie;
using QtKit::VideoPlay;

MoviePlayer::MoviePlayer(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_video = new QWidget(this);
    m_video->setObjectName(QStringLiteral("VideoArea"));
    // Without this the widget would not paint its Window colour, and the black set below would not
    // show.
    m_video->setAutoFillBackground(true);
    QPalette black = m_video->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_video->setPalette(black);
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_video, 1);

    m_controller = new QWidget(this);
    m_controller->setObjectName(QStringLiteral("Controller"));
    auto *row = new QHBoxLayout(m_controller);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // makeButton() parents each button to m_controller, which therefore has to exist by now.
    m_playButton = makeButton("PlayButton", QStyle::SP_MediaPlay, tr("Lecture"));
    m_backButton = makeButton("StepBackButton", QStyle::SP_MediaSkipBackward, tr("Image précédente"));
    m_bar = new QtKit::TimeBar(m_controller);
    m_bar->setObjectName(QStringLiteral("PositionBar"));
    m_nextButton = makeButton("StepForwardButton", QStyle::SP_MediaSkipForward, tr("Image suivante"));
    m_speakerButton = makeButton("SpeakerButton", QStyle::SP_MediaVolume, tr("Son"));
    m_speakerButton->setCheckable(true);
    m_fullScreenButton = makeButton("FullScreenButton", QStyle::SP_TitleBarMaxButton, tr("Plein écran"));
    row->addWidget(m_playButton);
    row->addWidget(m_backButton);
    row->addWidget(m_bar, 1);
    row->addWidget(m_nextButton);
    row->addWidget(m_speakerButton);
    row->addWidget(m_fullScreenButton);
    layout->addWidget(m_controller);

    connect(m_playButton, &QToolButton::clicked, this, &MoviePlayer::togglePlay);
    // Connected once for the life of the player while m_play comes and goes, so the pointer is
    // tested at each click rather than captured.
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        if (m_play)
            m_play->previousSample();
    });
    connect(m_nextButton, &QToolButton::clicked, this, [this] {
        if (m_play)
            m_play->nextSample();
    });
    connect(m_speakerButton, &QToolButton::toggled, this, &MoviePlayer::setMuted);
    connect(m_fullScreenButton, &QToolButton::clicked, this, &MoviePlayer::enterFullScreen);
    connect(m_bar, &QtKit::TimeBar::positionRequested, this, [this](qint64 t) {
        if (m_play)
            m_play->setCurrentTime(t);
    });
    updateControls();
}

// m_play is destroyed after this body but before QWidget deletes its children, so m_video still
// exists while the VideoPlay goes.
MoviePlayer::~MoviePlayer() {
    // The movie goes quietly with the player: no signal to a half-destroyed owner.
    if (m_play)
        m_play->disconnect(this);
}

// The icon travels as an int so that the header needs no QStyle; it is cast back here.
QToolButton *MoviePlayer::makeButton(const char *name, int icon, const QString &tip) {
    auto *b = new QToolButton(m_controller);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(12, 12));
    // A click on a button leaves the keyboard focus alone, so Space and the arrows keep reaching
    // keyPressEvent().
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void MoviePlayer::setMovie(std::shared_ptr<Movie> movie) {
    if (m_play) {
        // Stopped while still connected, so that a playingChanged sent now still ends in
        // stopped(); only then is the link to this player cut and the object destroyed.
        m_play->stop();
        m_play->exitFullScreen();
        m_play->disconnect(this);
        m_play.reset();
    }
    m_bar->clearSelection();
    m_bar->setPosition(0);
    if (movie && movie->isValid()) {
        m_play = std::make_unique<VideoPlay>(std::move(movie));
        m_play->setEventTarget(this);
        // A new VideoPlay knows nothing of the speaker button, so the mute chosen earlier is
        // applied again.
        m_play->setVolume(m_muted ? 0.0 : 1.0);
        m_play->showWithin(m_video);
        m_bar->setDuration(m_play->duration());
        connect(m_play.get(), &VideoPlay::timeChanged, m_bar, &QtKit::TimeBar::setPosition);
        // Controls are refreshed before stopped() goes out, so a listener finds the button already
        // back to play.
        connect(m_play.get(), &VideoPlay::playingChanged, this, [this](bool playing) {
            updateControls();
            if (!playing)
                emit stopped();
        });
    } else {
        m_bar->setDuration(0);
        m_video->update();
    }
    updateControls();
}

bool MoviePlayer::setMovieFile(const QString &path) {
    auto movie = Movie::openAsMovie(path);
    // Passes a copy of the pointer, as it is still needed for the result; a null one empties the
    // player.
    setMovie(movie);
    return movie != nullptr;
}

std::shared_ptr<Movie> MoviePlayer::movie() const {
    return m_play ? m_play->movie() : nullptr;
}

void MoviePlayer::play() {
    if (m_play)
        m_play->play(1.0);
}

void MoviePlayer::stop() {
    if (m_play)
        m_play->stop();
}

bool MoviePlayer::isPlaying() const { return m_play && m_play->isPlaying(); }
qint64 MoviePlayer::currentTime() const { return m_play ? m_play->currentTime() : 0; }
qint64 MoviePlayer::duration() const { return m_play ? m_play->duration() : 0; }
int MoviePlayer::timeScale() const { return m_play ? m_play->timeScale() : 0; }

void MoviePlayer::setCurrentTime(qint64 time) {
    if (m_play)
        m_play->setCurrentTime(time);
}

void MoviePlayer::togglePlay() {
    if (!m_play)
        return;
    if (m_play->isPlaying())
        m_play->stop();
    else
        m_play->play(1.0);
}

void MoviePlayer::updateControls() {
    const bool has = m_play != nullptr;
    const bool playing = has && m_play->isPlaying();
    m_playButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playButton->setToolTip(playing ? tr("Pause") : tr("Lecture"));
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(m_playButton), static_cast<QWidget *>(m_backButton),
                       static_cast<QWidget *>(m_nextButton), static_cast<QWidget *>(m_bar),
                       static_cast<QWidget *>(m_fullScreenButton)})
        w->setEnabled(has);
    // has is tested first, so m_play is not dereferenced when there is no movie.
    m_speakerButton->setEnabled(has && m_play->movie()->hasAudio());
    m_backButton->setVisible(m_stepVisible);
    m_nextButton->setVisible(m_stepVisible);
    m_speakerButton->setVisible(m_speakerVisible);
}

void MoviePlayer::setSpeakerVisible(bool visible) {
    m_speakerVisible = visible;
    updateControls();
}

void MoviePlayer::setStepButtonsVisible(bool visible) {
    m_stepVisible = visible;
    updateControls();
}

void MoviePlayer::setMuted(bool muted) {
    m_muted = muted;
    {
        // setChecked() would otherwise emit toggled, which is connected to this very method.
        const QSignalBlocker block(m_speakerButton);
        m_speakerButton->setChecked(muted);
    }
    m_speakerButton->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    if (m_play)
        m_play->setVolume(muted ? 0.0 : 1.0);
}

void MoviePlayer::setEditingEnabled(bool enabled) {
    m_editing = enabled;
    m_bar->setSelectingAllowed(enabled);
}

bool MoviePlayer::hasSelection() const {
    return m_play && m_bar->hasSelection();
}

QTPlgTimeRange64 MoviePlayer::selection() const {
    if (!hasSelection())
        return QTPlgTimeRange64();
    // The bar was given the movie's duration in movie units, so its selection only needs the time
    // scale added.
    return QTPlgTimeRange64(double(m_bar->selectionStart()), double(m_bar->selectionLength()), m_play->timeScale());
}

void MoviePlayer::setSelection(const QTPlgTimeRange64 &range) {
    // Refusing a scale of 0 or less also keeps the division below sound.
    if (!m_play || range.timeScale <= 0) {
        m_bar->clearSelection();
        return;
    }
    // Converts to the movie's units: with a movie scale of 600, a range starting at 1500 for 500
    // at scale 1000 gives k = 0.6, so 900 for 300.
    const double k = double(m_play->timeScale()) / range.timeScale;
    m_bar->setSelection(qint64(std::llround(range.start * k)), qint64(std::llround(range.length * k)));
}

void MoviePlayer::clearSelection() {
    m_bar->clearSelection();
}

QTPlgTimeRange64 MoviePlayer::timeInfo() const {
    if (!m_play)
        return QTPlgTimeRange64();
    if (hasSelection())
        return selection();
    return QTPlgTimeRange64(double(m_play->currentTime()), 0.0, m_play->timeScale());
}

void MoviePlayer::enterFullScreen() {
    if (m_play)
        m_play->enterFullScreen();
}

void MoviePlayer::exitFullScreen() {
    if (m_play)
        m_play->exitFullScreen();
}

bool MoviePlayer::isFullScreen() const {
    return m_play && m_play->isFullScreen();
}

void MoviePlayer::paintEvent(QPaintEvent *) {
    // The player's border, in the one-pixel margin the layout leaves.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws one pixel beyond the rectangle's size on the right and bottom: a 100
    // by 50 widget needs 99 by 49, or those two edges would be clipped.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MoviePlayer::keyPressEvent(QKeyEvent *event) {
    if (!m_play) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        togglePlay();
        break;
    case Qt::Key_Left:
        m_play->previousSample();
        break;
    case Qt::Key_Right:
        m_play->nextSample();
        break;
    case Qt::Key_Escape:
        // Outside full screen Escape is passed on, so that a dialog holding the player can still
        // use it.
        if (!isFullScreen()) {
            QWidget::keyPressEvent(event);
            return;
        }
        exitFullScreen();
        break;
    default:
        // The base class ignores keys it has no use for, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MoviePlayer::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!m_play) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (isFullScreen())
        exitFullScreen();
    else
        enterFullScreen();
}
