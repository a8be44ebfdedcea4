#pragma once
// The preview window: edits one job-list row's video settings (size, crop,
// pad, flips, deinterlace, unsharp, denoise) and shows their effect frame by
// frame on a short filtered clip, the row's fast preview movie. "Modifier"
// writes the record back to the row that has the window's Guid; "Annuler" and
// the close box write nothing. The main window stays disabled from the start
// of the construction (which may run ffmpeg) to the window's end.

#include "core/enabling.h"
#include "core/wffmpeg.h"
#include "medialist/infofile.h"
#include "qtkit/timerange.h"

#include <QDialog>
#include <memory>

class JobListView;
class MoviePlayer;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QSlider;
class QToolButton;
class TabPanel;
class UpDownArrows;
namespace Module1 {
class PreviewProgress;
}
namespace QtKit {
class VideoPlay;
}

class PreviewFrames;

class preview : public QDialog {
    Q_OBJECT
public:
    explicit preview(JobListView *list, QWidget *parent = nullptr);
    ~preview() override;

    // The main window is blocked first of all, before any control exists.
    Module1::BusyWindow busy{Module1::BusyWindow::Mode::Blocks};

    // Properties.
    Module1::Infofile ifo;
    bool isLoad = true;
    bool isunload = false;
    bool loadFailed = false; // the row's record could not be read whole
    int Modulo = 16;
    QString guid;
    QString source;      // the row's source file
    QString activefile;  // the fast preview movie; empty until the constructor sets it
    QTPlgTimeRange64 timegrab;
    bool timegrabSet = false;
    std::unique_ptr<QtKit::VideoPlay> Sequence;

    // Controls (creation order).
    QSlider *Slider1 = nullptr;
    PreviewFrames *frames = nullptr;
    QProgressBar *Pbar = nullptr;
    QLineEdit *TextField1 = nullptr;
    TabPanel *TabPanel1 = nullptr;
    QCheckBox *hFlip = nullptr;
    QCheckBox *vFlip = nullptr;
    QLineEdit *width_tf = nullptr;
    QComboBox *Mode_size = nullptr;
    QLineEdit *Height_TF = nullptr;
    QWidget *Label1 = nullptr;
    QWidget *Width_Lbl = nullptr;
    QWidget *Height_Lbl = nullptr;
    QCheckBox *AR_Lock = nullptr;
    UpDownArrows *width_UD = nullptr;
    UpDownArrows *Height_UD = nullptr;
    QCheckBox *Deinterlace = nullptr;
    QCheckBox *unsharp = nullptr;
    QComboBox *denoise = nullptr;
    QWidget *Label2 = nullptr;
    QSlider *denoise_nr = nullptr;
    QComboBox *Modele = nullptr;
    QWidget *Modele_Lbl = nullptr;
    QLineEdit *crop_left = nullptr;
    UpDownArrows *crop_left_ud = nullptr;
    QLineEdit *crop_top = nullptr;
    UpDownArrows *crop_top_ud = nullptr;
    UpDownArrows *crop_right_ud = nullptr;
    QLineEdit *crop_right = nullptr;
    QLineEdit *crop_bottom = nullptr;
    UpDownArrows *crop_bottom_ud = nullptr;
    QCheckBox *PADMode = nullptr;
    QToolButton *BevelButton2 = nullptr;
    QCheckBox *LiveMode = nullptr;
    QToolButton *BevelButton3 = nullptr;
    MoviePlayer *MoviePlayer1 = nullptr;
    QToolButton *DisclosureTriangle1 = nullptr;

    // Loading and storing the row.
    void Event_Open();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void MoviePlayer1_Stop();
    void DisclosureTriangle1_Action();

    // Opening the row's movies.
    void update();

    // Filter chain.
    QString Maj_vf(bool vid);

    // Size, crop and filter controls.
    bool SizeField_KeyDown(QLineEdit *field, const QString &key);
    void SizeField_LostFocus(QLineEdit *field);
    void width_UD_Step(bool up);
    void Height_UD_Step(bool up);
    void Mode_size_Change();
    void Modele_Change();
    void denoise_Change();
    void crop_TextChange();
    bool crop_MouseDown(QLineEdit *field);
    void crop_ud_Step(QLineEdit *field, bool up);

    // Clip making.
    void Maj_video();
    // Runs a command with the progress bar and the controls off.
    RunOutcome ViewProgress(const QString &command, int expected);
    bool isMaking() const { return m_making; }
    // Escape and the close box: a clip being made is stopped and thrown away.
    void reject() override;

    // Frame viewer.
    void Slider1_ValueChanged();
    void frames_DoubleClick();
    void frames_ContextualMenuAction(int tag);
    // Width / height of the fast preview movie on show as it is seen (its
    // pixel aspect applied); 0 without one.
    double MovieRatio() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    QString rowFolder() const;
    QString FastPreviewPathNow() const;
    void setControlsEnabled(bool enabled);
    void stopMaking();
    void dropUnkeptClip();

    JobListView *m_list = nullptr;
    QString m_rowGuid;        // the row written back by "Modifier"
    bool m_making = false;
    bool m_opened = false;   // the constructor has ended
    bool m_madeHere = false; // a clip was made after the opening, from unsaved settings
    int m_updateDepth = 0;
    bool m_madeInUpdate = false;
    std::unique_ptr<Module1::PreviewProgress> m_progress;
};
