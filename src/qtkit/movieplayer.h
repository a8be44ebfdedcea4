#pragma once
// The movie player control: the movie's picture above a controller with a
// play/pause button, a position bar, buttons that step one frame back and on,
// a speaker (sound on/off) and a full-screen button.
//
// A movie put in does not start by itself; it plays when asked (play() or the
// controller), stops at its end, and neither loops nor plays backwards. With
// editing enabled, Shift and a drag on the position bar select a span of the
// movie, which timeInfo() reports.

#include "qtkit/movie.h"
#include "qtkit/timerange.h"

#include <QWidget>

#include <memory>

class QToolButton;

namespace QtKit {
class TimeBar;
class VideoPlay;
} // namespace QtKit

class MoviePlayer : public QWidget {
    Q_OBJECT
public:
    explicit MoviePlayer(QWidget *parent = nullptr);
    ~MoviePlayer() override;

    // The movie shown; null, or a movie that is not valid, leaves the player empty.
    void setMovie(std::shared_ptr<QtKit::Movie> movie);
    // Opens a file as the movie; false (and no movie) when it is not one.
    bool setMovieFile(const QString &path);
    std::shared_ptr<QtKit::Movie> movie() const;
    QtKit::VideoPlay *videoPlay() const { return m_play.get(); }

    void play();
    void stop();
    bool isPlaying() const;
    qint64 currentTime() const;
    void setCurrentTime(qint64 time);
    qint64 duration() const;
    int timeScale() const;

    // Controller parts: the speaker button and the step buttons (shown at first).
    void setSpeakerVisible(bool visible);
    bool speakerVisible() const { return m_speakerVisible; }
    void setStepButtonsVisible(bool visible);
    bool stepButtonsVisible() const { return m_stepVisible; }
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }

    // Editing: whether the controller can hold a selection.
    void setEditingEnabled(bool enabled);
    bool editingEnabled() const { return m_editing; }
    bool hasSelection() const;
    // The selection, in the movie's units; an empty range when there is none.
    QTPlgTimeRange64 selection() const;
    // Takes a range in any time scale; it is kept within the movie.
    void setSelection(const QTPlgTimeRange64 &range);
    void clearSelection();
    // The player's time information: the selection when there is one, else the
    // current time with a length of 0, both in the movie's units; all 0 without a movie.
    QTPlgTimeRange64 timeInfo() const;

    void enterFullScreen();
    void exitFullScreen();
    bool isFullScreen() const;

signals:
    // The movie stopped playing: paused, stopped, at its end, or taken away.
    void stopped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void togglePlay();
    void updateControls();
    QToolButton *makeButton(const char *name, int icon, const QString &tip);

    std::unique_ptr<QtKit::VideoPlay> m_play;
    QWidget *m_video = nullptr;
    QWidget *m_controller = nullptr;
    QToolButton *m_playButton = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QToolButton *m_speakerButton = nullptr;
    QToolButton *m_fullScreenButton = nullptr;
    QtKit::TimeBar *m_bar = nullptr;
    bool m_speakerVisible = true;
    bool m_stepVisible = true;
    bool m_muted = false;
    bool m_editing = false;
};
