#pragma once
// The cut window: plays the source of one job-list row, sets an in and an
// out mark on it and, with "Modifier", stores the span to keep as the row's
// cut ranges. Made anew for each use and shown modally.

#include "core/wffmpeg.h"
#include "qtkit/timerange.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>

class JobListView;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

namespace Module1 {
class PreviewProgress;
}

namespace QtKit {
class Movie;
class VideoPlay;
}

class Cutwnd : public QDialog {
    Q_OBJECT
public:
    explicit Cutwnd(QWidget *parent = nullptr);
    ~Cutwnd() override;

    // Opens the selected row of the list and its movie.
    void Constructor(JobListView *list);
    // Sets the slider and the time entry from the movie's current time.
    void UpdateSlider();
    // Runs a command that writes a movie of `duration` whole seconds, with its
    // progress on Pbar and every control disabled; Escape stops it.
    RunOutcome ViewProgress(const QString &command, int duration);
    // The user stopped the making of the preview movie (Escape or the close
    // box): the window is closed and is not to be shown.
    bool Abandoned() const { return m_abandoned; }
    // One key, as typed; Command is the Control key here.
    void Keypressed(const QString &key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QWidget *Canvas1 = nullptr;
    QProgressBar *Pbar = nullptr;
    QPushButton *BevelButton1 = nullptr; // "Annuler"
    QSlider *Slider1 = nullptr;
    QToolButton *BevelButton2 = nullptr; // in mark
    QLineEdit *TextField1 = nullptr;
    QToolButton *BevelButton3 = nullptr; // out mark
    QLineEdit *TextField2 = nullptr;
    QToolButton *BevelButton4 = nullptr; // remove from the range list
    QListWidget *Listbox1 = nullptr;
    QToolButton *BevelButton5 = nullptr; // add to the range list
    QWidget *Canvas2 = nullptr;          // timeline bar
    QPushButton *BevelButton6 = nullptr; // "Modifier"
    QTimer Timer1;
    QToolButton *BevelButton7 = nullptr; // go to start / end
    QLineEdit *TextField4 = nullptr;     // time entry
    QLabel *Notice = nullptr;            // on the picture: why nothing plays, or what is made

    QString activefile;
    QString Source;
    std::unique_ptr<QtKit::VideoPlay> mMoviePlayer;
    bool noslider = false;
    std::optional<QTPlgTimeRange64> Local_range;

    // The ranges of the hidden range list (row tags).
    QList<QTPlgTimeRange64> listRanges() const { return m_listRanges; }
    // Paints the timeline bar (public so tests can read it back).
    void Canvas2_Paint(class QPainter &g, int w, int h) const;

    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void BevelButton5_Action();
    void BevelButton6_Action();
    void BevelButton7_Action(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Slider1_ValueChanged();
    void Timer1_Action();
    void TextField4_LostFocus();
    void Listbox1_DoubleClick();
    void Event_MouseDown();

protected:
    // The movie layer's opening of a file; tests stand in a refusal here.
    virtual std::shared_ptr<QtKit::Movie> openMovie(const QString &path) const;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildControls();
    void showRange();
    void moveTo(qint64 time);
    void releaseMovie();
    std::shared_ptr<QtKit::Movie> makeWholePreview(const QString &rowFolder, const QString &guid, double durationMs);
    void setControlsEnabled(bool enabled);
    // A stored range in the movie's time, and back: they differ by where the
    // movie's first picture lies in the file.
    QTPlgTimeRange64 inMovieTime(QTPlgTimeRange64 range) const;
    QTPlgTimeRange64 inFileTime(QTPlgTimeRange64 range) const;

    JobListView *m_list = nullptr;
    QString m_guid;
    QList<QTPlgTimeRange64> m_listRanges;
    std::unique_ptr<Module1::PreviewProgress> m_progress; // the preview making
    bool m_abandoned = false;
    double m_startInFile = 0; // seconds from the file's start to the movie's first picture
};
