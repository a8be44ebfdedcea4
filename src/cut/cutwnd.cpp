/*
 * Lets the user watch one row's video and mark the stretch to keep. Constructor picks a playable
 * movie (the source, the row's preview or one made on the spot), brings the stored ranges into
 * movie time and sets the marks; BevelButton6_Action takes them back to file time and writes them
 * to the row. Keys, buttons and the time entry move the player first, then UpdateSlider copies its
 * time to the controls. Local_range holds the marks; Listbox1 and m_listRanges are filled and
 * emptied together, row by row. Nothing can be marked before Constructor has run, since it sets
 * both the player and Local_range.
 */
#include "cut/cutwnd.h"

#include "app/pictures.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "cut/cuttime.h"
#include "framework/quoting.h"
#include "framework/text.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "preview/makepreview.h"
#include "preview/previewbuild.h"
#include "preview/previewclip.h"
#include "preview/previewfolder.h"
#include "preview/previewprogress.h"
#include "qtkit/movie.h"
#include "qtkit/videoplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

// The timeline bar: paints through its window so the drawing stays in one place.
class TimelineBar : public QWidget {
public:
    // The window is also the Qt parent and deletes the bar, so m_owner stays valid for as long as
    // the bar can paint.
    TimelineBar(Cutwnd *owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter g(this);
        m_owner->Canvas2_Paint(g, width(), height());
    }

private:
    Cutwnd *m_owner;
};

QToolButton *pictureButton(QWidget *parent, const QPixmap *picture, const QRect &geometry) {
    auto *b = new QToolButton(parent);
    b->setGeometry(geometry);
    // A click leaves the keyboard focus where it was, so the key shortcuts go on working after it.
    b->setFocusPolicy(Qt::NoFocus);
    if (picture) {
        b->setIcon(QIcon(*picture));
        b->setIconSize(QSize(24, 24));
    }
    return b;
}

QLineEdit *timeField(QWidget *parent, const QRect &geometry, bool readOnly) {
    auto *f = new QLineEdit(parent);
    f->setGeometry(geometry);
    f->setReadOnly(readOnly);
    return f;
}

// A preview movie made of stills or of the first seconds would put the marks
// at the wrong times: it stands in for the source only when it lasts as long.
bool coversSource(const QtKit::Movie &preview, double sourceMs) {
    // With no known source duration there is nothing to compare with, so the preview is refused.
    if (sourceMs <= 0)
        return false;
    // The tolerance is two frames but at least 100 ms: at 25 frames a second two frames are 80 ms,
    // so 100 applies; at 10 they are 200 ms, so 200 applies. An unknown rate counts as 40 ms a
    // frame.
    const double frame = preview.frameRate() > 0 ? 1000.0 / preview.frameRate() : 40.0;
    return std::abs(preview.durationInSeconds() * 1000.0 - sourceMs) <= std::max(2 * frame, 100.0);
}

} // namespace

Cutwnd::Cutwnd(QWidget *parent) : QDialog(parent) {
    // Modal before anything is built, so the main window takes no input meanwhile.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Couper"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The controls are placed at fixed coordinates with no layout, so the window must keep this
    // size.
    setFixedSize(859, 466);
    buildControls();
}

// Covers a window destroyed without passing through done(); after done() the player is already
// gone and the call changes nothing.
Cutwnd::~Cutwnd() { releaseMovie(); }

void Cutwnd::buildControls() {
    Canvas1 = new QWidget(this);
    Canvas1->setGeometry(20, 14, 652, 367);
    Canvas1->setAutoFillBackground(true);
    QPalette black = Canvas1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Canvas1->setPalette(black);
    // The canvas is a plain widget, so its clicks are picked up in eventFilter.
    Canvas1->installEventFilter(this);
    Canvas1->setToolTip(QStringLiteral("Clic : lecture ou pause\n← → : image par image, ↑ ↓ : 10 images\n"
                                       "I / O : point d'entrée / de sortie, R : tout le film\nX : plein écran (Y ou Échap pour revenir)"));

    Pbar = new QProgressBar(Canvas1);
    Pbar->setGeometry(116, 177, 461, 20);
    Pbar->setRange(0, 100);
    Pbar->setValue(0);
    Pbar->hide();
    // Needs Pbar to exist. keyPressEvent and done() use m_progress without a null check, so it has
    // to be made here, before any event arrives.
    m_progress = std::make_unique<Module1::PreviewProgress>(Pbar);

    Notice = new QLabel(Canvas1);
    Notice->setGeometry(0, 0, Canvas1->width(), Canvas1->height());
    Notice->setAlignment(Qt::AlignCenter);
    Notice->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    Notice->hide();

    BevelButton1 = new QPushButton(QStringLiteral("Annuler"), this);
    BevelButton1->setGeometry(773, 423, 66, 22);
    // Keeps the dialog from choosing this button as the one that Return presses; the same goes for
    // BevelButton6.
    BevelButton1->setAutoDefault(false);

    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setGeometry(20, 423, 652, 23);
    Slider1->setRange(0, 100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(20);
    // Without tracking, a drag reports its value once, on release, so the movie seeks once instead
    // of at every step of the drag.
    Slider1->setTracking(false);

    BevelButton2 = pictureButton(this, Pictures::control_start(), QRect(696, 14, 36, 36));
    BevelButton2->setToolTip(QStringLiteral("Point d'entrée (I)"));
    TextField1 = timeField(this, QRect(744, 21, 95, 22), true);
    TextField1->setToolTip(QStringLiteral("Point d'entrée"));
    BevelButton3 = pictureButton(this, Pictures::control_end(), QRect(696, 55, 36, 36));
    BevelButton3->setToolTip(QStringLiteral("Point de sortie (O)"));
    TextField2 = timeField(this, QRect(744, 62, 95, 22), true);
    TextField2->setToolTip(QStringLiteral("Point de sortie"));
    BevelButton4 = pictureButton(this, Pictures::bullet_toggle_minus(), QRect(696, 139, 36, 30));
    BevelButton4->hide();
    Listbox1 = new QListWidget(this);
    Listbox1->setGeometry(696, 177, 143, 234);
    // While this list is hidden, Canvas2_Paint and BevelButton6_Action work from Local_range
    // alone.
    Listbox1->setDragDropMode(QAbstractItemView::InternalMove);
    Listbox1->hide();
    BevelButton5 = pictureButton(this, Pictures::bullet_toggle_plus(), QRect(753, 139, 36, 30));
    BevelButton5->hide();

    Canvas2 = new TimelineBar(this);
    Canvas2->setGeometry(20, 393, 652, 25);

    BevelButton6 = new QPushButton(QStringLiteral("Modifier"), this);
    BevelButton6->setGeometry(696, 423, 66, 22);
    BevelButton6->setAutoDefault(false);

    // Only sets the pace; Event_MouseDown starts the timer with playback and stops it with a
    // pause.
    Timer1.setInterval(100);
    BevelButton7 = pictureButton(this, Pictures::time(), QRect(696, 98, 36, 36));
    BevelButton7->setToolTip(QStringLiteral("Aller au début (Ctrl : à la fin)"));
    TextField4 = timeField(this, QRect(744, 105, 95, 22), false);
    TextField4->setToolTip(QStringLiteral("Position : tapez un temps (hh:mm:ss.ms) pour y aller"));
    // The filter is there for the loss of focus, which applies the typed time even when Return was
    // not pressed.
    TextField4->installEventFilter(this);

    // The controls answer to their names, for the tools and tests that find them.
    setObjectName(QStringLiteral("Cutwnd"));
    const std::pair<QObject *, const char *> names[] = {
        {Canvas1, "Canvas1"},         {Pbar, "Pbar"},           {BevelButton1, "BevelButton1"},
        {Slider1, "Slider1"},         {BevelButton2, "BevelButton2"}, {TextField1, "TextField1"},
        {BevelButton3, "BevelButton3"}, {TextField2, "TextField2"}, {BevelButton4, "BevelButton4"},
        {Listbox1, "Listbox1"},       {BevelButton5, "BevelButton5"}, {Canvas2, "Canvas2"},
        {BevelButton6, "BevelButton6"}, {&Timer1, "Timer1"},     {BevelButton7, "BevelButton7"},
        {TextField4, "TextField4"}};
    for (const auto &[control, name] : names)
        control->setObjectName(QString::fromLatin1(name));

    setTabOrder(BevelButton1, Slider1);
    setTabOrder(Slider1, TextField1);
    setTabOrder(TextField1, TextField2);
    setTabOrder(TextField2, Listbox1);
    setTabOrder(Listbox1, BevelButton6);
    setTabOrder(BevelButton6, TextField4);

    // These can hold the focus and would use up the arrow keys. TextField4 is left out, so that
    // arrows can still move its caret.
    for (QWidget *control : {static_cast<QWidget *>(BevelButton1), static_cast<QWidget *>(Slider1),
                             static_cast<QWidget *>(TextField1), static_cast<QWidget *>(TextField2),
                             static_cast<QWidget *>(Listbox1), static_cast<QWidget *>(BevelButton6)})
        control->installEventFilter(this);

    connect(BevelButton1, &QPushButton::clicked, this, &Cutwnd::BevelButton1_Action);
    connect(Slider1, &QSlider::valueChanged, this, &Cutwnd::Slider1_ValueChanged);
    connect(BevelButton2, &QToolButton::clicked, this, &Cutwnd::BevelButton2_Action);
    connect(BevelButton3, &QToolButton::clicked, this, &Cutwnd::BevelButton3_Action);
    connect(BevelButton4, &QToolButton::clicked, this, &Cutwnd::BevelButton4_Action);
    connect(Listbox1, &QListWidget::itemDoubleClicked, this, &Cutwnd::Listbox1_DoubleClick);
    connect(BevelButton5, &QToolButton::clicked, this, &Cutwnd::BevelButton5_Action);
    connect(BevelButton6, &QPushButton::clicked, this, &Cutwnd::BevelButton6_Action);
    connect(&Timer1, &QTimer::timeout, this, &Cutwnd::Timer1_Action);
    // A time typed and confirmed with Return is taken at once, and the field
    // is left, so that the next keys (I, O, the arrows) reach the window.
    connect(TextField4, &QLineEdit::returnPressed, this, [this] {
        // The clearFocus that follows sends a FocusOut, so eventFilter runs TextField4_LostFocus
        // once more, this time on the text the first call left in the field.
        TextField4_LostFocus();
        TextField4->clearFocus();
    });
    // The clicked signal does not carry the modifiers, so the Control key is read at the moment of
    // the click.
    connect(BevelButton7, &QToolButton::clicked, this,
            [this] { BevelButton7_Action(QApplication::keyboardModifiers()); });
}

void Cutwnd::Constructor(JobListView *list) {
    m_list = list;
    FileListModel *rows = list->Rows();
    const int row = list->ListIndex();
    // With no row selected the window keeps neither player nor Local_range, and the mark and store
    // handlers return at once.
    if (row < 0)
        return;
    const FileListRow &r = rows->Row(row);
    // RowGuid finds the row again when the ranges are stored; Info.Guid, read further down, names
    // the preview folder and file instead.
    m_guid = r.RowGuid;
    Source = Framework::FromShellPath(r.SourcePath);
    // A copy, so the steps after a preview has been made do not depend on the row still being in
    // place.
    const QList<QTPlgTimeRange64> stored = r.CutRanges;

    // The source itself, else the row's preview movie when it lasts as long,
    // else a preview of the whole source made now.
    std::shared_ptr<QtKit::Movie> movie = openMovie(Source);
    activefile = Source;
    const QString guid = r.Info.Guid;
    // An empty folder name skips the whole preview branch: either the source opened, or there is
    // no Guid to name a preview by.
    const QString rowFolder = movie || guid.isEmpty() ? QString() : Module1::Get_RowPreviewFolder(guid);
    if (!rowFolder.isEmpty()) {
        // coversSource refuses every preview when the duration is 0 or less, so a row that lacks
        // one has it read from the file first.
        double durationMs = r.Info.DurationMs;
        if (durationMs <= 0)
            durationMs = Framework::Text::Val(Module1::get_mediainfo(Source, QStringLiteral("General;%Duration%")));
        // Set before makeWholePreview is called, which takes activefile as the path to write.
        activefile = Module1::RowPreviewPath(rowFolder, guid);
        movie = openMovie(activefile);
        if (movie && !coversSource(*movie, durationMs))
            movie.reset();
        if (!movie)
            movie = makeWholePreview(rowFolder, guid, durationMs);
    }
    // The conversion's -ss counts from the file's earliest stream, the movie
    // from its first picture: in a recording whose sound starts first they
    // differ, and the stored ranges count as the conversion does. A preview
    // made by ffmpeg starts on the picture, and the source's gap is unknown.
    m_startInFile = movie && activefile == Source ? movie->startInFile() : 0.0;
    for (const QTPlgTimeRange64 &range : stored) {
        const QTPlgTimeRange64 shown = inMovieTime(range);
        Listbox1->addItem(Module1::s2videotime(shown.startInSeconds()) + QStringLiteral(" - ")
                          + Module1::s2videotime(shown.endRngInSeconds()));
        // Appended in step with the Listbox1 row, because the list handlers use one row number for
        // both. The range keeps its stored time scale, which may differ from the movie's.
        m_listRanges.append(shown);
    }
    if (!movie) {
        // Opens without a movie: nothing can be marked or stored.
        Notice->setText(QStringLiteral("Cette vidéo ne peut pas être lue."));
        // ViewProgress may have shrunk the label to a strip above the bar, so it is spread over
        // the whole picture area again.
        Notice->setGeometry(0, 0, Canvas1->width(), Canvas1->height());
        // Once the user has given up, the window is already closed and the message would serve no
        // one.
        Notice->setVisible(!m_abandoned);
        return;
    }

    mMoviePlayer = std::make_unique<QtKit::VideoPlay>(movie);
    mMoviePlayer->showWithin(Canvas1);
    mMoviePlayer->setEventTarget(this);
    // The slider counts whole seconds: a film of 90.5 s gives a maximum of 90.
    Slider1->setMaximum(int(mMoviePlayer->duration() / mMoviePlayer->timeScale()));
    mMoviePlayer->setCurrentTime(0);

    const int scale = mMoviePlayer->timeScale();
    // The first stored range becomes the marks. With none stored the whole film is marked, so
    // "Modifier" pressed straight away stores the full span. At a scale of 600, a first range
    // starting at 2.5 s gets a start of 1500.
    if (!stored.isEmpty()) {
        // Kept in the movie's own units, so marks compare in one scale; the
        // seconds stay those stored.
        const QTPlgTimeRange64 first = inMovieTime(stored.first());
        Local_range = QTPlgTimeRange64(std::round(first.startInSeconds() * scale),
                                       std::round(first.lengthInSeconds() * scale), scale);
    } else {
        Local_range = QTPlgTimeRange64(0, double(mMoviePlayer->duration()), scale);
    }
    showRange();
    mMoviePlayer->update();
    UpdateSlider();
}

// Only the start moves, by the gap expressed in the range's own scale. With a gap of 0.2 s and a
// scale of 1000, a stored start of 500 becomes 300; a start that would fall before the first
// picture becomes 0.
QTPlgTimeRange64 Cutwnd::inMovieTime(QTPlgTimeRange64 range) const {
    range.start = std::max(0.0, range.start - std::round(m_startInFile * range.timeScale));
    return range;
}

// The reverse shift, applied when storing: with the same gap of 0.2 s and scale of 1000, a start
// of 300 goes back to 500.
QTPlgTimeRange64 Cutwnd::inFileTime(QTPlgTimeRange64 range) const {
    range.start += std::round(m_startInFile * range.timeScale);
    return range;
}

// Constructor is an ordinary method called on a finished object, so an override of this one is
// reached from there.
std::shared_ptr<QtKit::Movie> Cutwnd::openMovie(const QString &path) const {
    return QtKit::Movie::openAsMovie(path);
}

// Expects Source and activefile to be set already. Returns null when the making failed, was
// stopped, or left a file that does not open; Constructor then goes on without a player.
std::shared_ptr<QtKit::Movie> Cutwnd::makeWholePreview(const QString &rowFolder, const QString &guid,
                                                       double durationMs) {
    QDir().mkpath(rowFolder);
    const qint64 seconds = qint64(durationMs / 1000);
    const int quality = int(Module1::Open_PrefsInteger(QStringLiteral("quality_preview")));
    Module1::PreviewMaking making;
    making.rowFolder = rowFolder;
    making.movie = Module1::PreviewCommandLines(Module1::get_cmd_soft(QStringLiteral("ffmpeg")), Source, rowFolder,
                                                guid, seconds, Module1::WholeFile, quality)
                       .movie;
    making.output = activefile;
    // Only the movie command gets the duration to measure its progress against; any other command
    // gets 0. The references captured here are to locals, so the lambda must not be kept beyond
    // this call.
    const auto run = [this, &making, seconds](const QStringList &commands) {
        return Module1::RunEach(commands, [&](const QString &command) {
            return ViewProgress(command, command == making.movie ? int(seconds) : 0);
        });
    };
    // Shown while it works, so the progress is seen and Escape can stop it.
    show();
    // The row's former preview still serves the list: it goes only once the
    // new one is made, and a half movie never passes for one.
    std::shared_ptr<QtKit::Movie> movie;
    if (Module1::MakePreviewMovie(making, run, Module1::PreviewOld::KeepUntilReplaced).made())
        movie = openMovie(activefile);
    if (!movie)
        Module1::trace(QStringLiteral("Cutwnd :: preview non créée pour ") + Source);
    return movie;
}

// No earlier state is remembered: enabling turns on every direct child but the canvas, even one
// that was disabled for another reason.
void Cutwnd::setControlsEnabled(bool enabled) {
    // The picture area stays on: the bar and its caption lie on it.
    for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control != Canvas1)
            control->setEnabled(enabled);
}

RunOutcome Cutwnd::ViewProgress(const QString &command, int duration) {
    setControlsEnabled(false);
    Notice->setText(QStringLiteral("Préparation de la vidéo pour la coupe… (Échap pour arrêter)"));
    // The caption sits just above the bar: with Pbar at y 177 it runs from 147 to 171.
    Notice->setGeometry(Pbar->x(), Pbar->y() - 30, Pbar->width(), 24);
    Notice->show();
    RunOutcome outcome;
    // Closing the window stops the running command, but the caller may still ask for the next one.
    // Reporting Stopped without starting it ends the series.
    if (m_abandoned)
        outcome.kind = RunOutcome::Stopped;
    else
        outcome = m_progress->Run(command, duration);
    // Done after a stop as well, so the controls are never left disabled.
    Notice->hide();
    setControlsEnabled(true);
    return outcome;
}

// Without a range the two fields keep their text, and the bar is still repainted.
void Cutwnd::showRange() {
    if (Local_range) {
        TextField1->setText(Module1::s2videotime(Local_range->startInSeconds()));
        TextField2->setText(Module1::s2videotime(Local_range->endRngInSeconds()));
    }
    Canvas2->update();
}

void Cutwnd::UpdateSlider() {
    if (!mMoviePlayer)
        return;
    // setValue emits valueChanged, and Slider1_ValueChanged would then seek to the whole second:
    // at 12.7 s the movie would jump back to 12. The flag makes that handler return at once.
    noslider = true;
    const double seconds = double(mMoviePlayer->currentTime()) / mMoviePlayer->timeScale();
    Slider1->setValue(int(seconds));
    TextField4->setText(Module1::s2videotime(seconds));
    noslider = false;
}

// Callers check mMoviePlayer first. UpdateSlider reads the time back from the player, so the
// controls show where it really went and not what was asked for.
void Cutwnd::moveTo(qint64 time) {
    mMoviePlayer->setCurrentTime(time);
    UpdateSlider();
}

void Cutwnd::Slider1_ValueChanged() {
    if (noslider || !mMoviePlayer)
        return;
    // The cast comes before the product, which could exceed an int in a long film with a fine
    // scale: 36000 s at 90000 units is 3.24 billion.
    mMoviePlayer->setCurrentTime(qint64(Slider1->value()) * mMoviePlayer->timeScale());
    TextField4->setText(Module1::s2videotime(double(mMoviePlayer->currentTime()) / mMoviePlayer->timeScale()));
}

void Cutwnd::Timer1_Action() { UpdateSlider(); }

// Shared by clicks on the picture, through eventFilter, and clicks on the window itself, through
// mousePressEvent.
void Cutwnd::Event_MouseDown() {
    if (!mMoviePlayer)
        return;
    if (mMoviePlayer->isPlaying()) {
        mMoviePlayer->stop();
        Timer1.stop();
        // The last tick of the timer is up to 100 ms old: show where it stopped,
        // which is where a mark set now goes.
        UpdateSlider();
    } else {
        mMoviePlayer->play(1.0);
        Timer1.start();
    }
}

void Cutwnd::Keypressed(const QString &key, Qt::KeyboardModifiers modifiers) {
    if (key.isEmpty())
        return;
    // Only the first character gives the code; the letter and sign tests compare the whole string,
    // so a longer text matches none of them.
    const int code = key.at(0).unicode();
    const bool command = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const QString upper = key.toUpper();
    if (mMoviePlayer) {
        QtKit::VideoPlay &m = *mMoviePlayer;
        const qint64 sample = m.sampleDuration();
        if (key == QLatin1String("<")) {
            QApplication::beep();
            m.forward();
            UpdateSlider();
        }
        if (key == QLatin1String(">")) {
            QApplication::beep();
            m.backward();
            UpdateSlider();
        }
        if (code == 28) {
            m.previousSample();
            UpdateSlider();
        }
        if (code == 29) {
            m.nextSample();
            UpdateSlider();
        }
        // The steps add up: Command moves 110 frames, Command and Shift 1110.
        if (code == 31) {
            // Each step starts from the time the previous one reached, read again from the player.
            // Down goes forward and Up goes back.
            moveTo(m.currentTime() + 10 * sample);
            if (command)
                moveTo(m.currentTime() + 100 * sample);
            if (command && shift)
                moveTo(m.currentTime() + 1000 * sample);
        }
        if (code == 30) {
            moveTo(m.currentTime() - 10 * sample);
            if (command)
                moveTo(m.currentTime() - 100 * sample);
            if (command && shift)
                moveTo(m.currentTime() - 1000 * sample);
        }
        // With Command the letter goes to the mark, without it the letter sets the mark; O works
        // the same way. The time is rounded because seconds times scale can land a hair below the
        // whole unit, and a plain cast would lose one.
        if (upper == QLatin1String("I") && command && Local_range)
            moveTo(qint64(std::llround(Local_range->startInSeconds() * m.timeScale())));
        if (upper == QLatin1String("I") && !command)
            BevelButton2_Action();
        if (upper == QLatin1String("O") && command && Local_range)
            moveTo(qint64(std::llround(Local_range->endRngInSeconds() * m.timeScale())));
        if (upper == QLatin1String("O") && !command)
            BevelButton3_Action();
        if (key == QLatin1String("-"))
            BevelButton4_Action();
        if (key == QLatin1String("+"))
            BevelButton5_Action();
        if (upper == QLatin1String("R")) {
            // Replaces both marks at once, also after they have been narrowed, and leaves the
            // range list as it is.
            Local_range = QTPlgTimeRange64(0, double(m.duration()), m.timeScale());
            showRange();
        }
        // Full screen leaves the modal window in place (hiding it would end it).
        if (upper == QLatin1String("X"))
            m.enterFullScreen();
        if (upper == QLatin1String("Y"))
            m.exitFullScreen();
        m.update();
    }
    Module1::trace(QStringLiteral("Appui") + QString::number(code));
}

void Cutwnd::keyPressEvent(QKeyEvent *event) {
    // Arrows reach the window as the old control codes 28 to 31.
    QString key;
    switch (event->key()) {
    case Qt::Key_Left: key = QChar(28); break;
    case Qt::Key_Right: key = QChar(29); break;
    case Qt::Key_Up: key = QChar(30); break;
    case Qt::Key_Down: key = QChar(31); break;
    case Qt::Key_Escape:
        // The order decides what Escape ends: a running preview first, then full screen, and only
        // then the dialog, through QDialog. Otherwise Escape in full screen would close the window
        // and drop the marks.
        if (m_progress->Running()) {
            // reject() leads to done(), which marks the making as abandoned and stops it.
            reject(); // stops the making
            return;
        }
        if (mMoviePlayer && mMoviePlayer->isFullScreen()) {
            mMoviePlayer->exitFullScreen();
            return;
        }
        QDialog::keyPressEvent(event);
        return;
    default:
        // Key_A to Key_Z have the same values as the capital letters, so Control+I, whose text is
        // Tab (9, below 32), becomes "I".
        key = event->text();
        // With Control held the display sends a control character (Tab for
        // Control+I): the letter is the key's own.
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z && (key.isEmpty() || key.at(0) < QChar(32)))
            key = QChar(event->key());
        break;
    }
    // Keys that give no text, such as Shift alone, are left to the dialog.
    if (key.isEmpty()) {
        QDialog::keyPressEvent(event);
        return;
    }
    Keypressed(key, event->modifiers());
}

void Cutwnd::mousePressEvent(QMouseEvent *event) {
    Event_MouseDown();
    QDialog::mousePressEvent(event);
}

bool Cutwnd::eventFilter(QObject *watched, QEvent *event) {
    if (watched == TextField4) {
        // The event is not swallowed: it goes on below, so the field still handles its own loss of
        // focus.
        if (event->type() == QEvent::FocusOut)
            TextField4_LostFocus();
    } else if (event->type() == QEvent::KeyPress) {
        // The slider, the buttons and the read-only fields would take the
        // arrows for themselves (a whole second, or the next button): here
        // they step the movie, wherever the focus is but in the time entry.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            keyPressEvent(static_cast<QKeyEvent *>(event));
            // Returning true keeps the arrow from the control, which would otherwise act on it as
            // well.
            return true;
        default: break;
        }
    } else if (watched == Canvas1 && event->type() == QEvent::MouseButtonPress) {
        Event_MouseDown();
        // A press the canvas left unhandled would go up to the window, where mousePressEvent would
        // toggle playback a second time and undo the first.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the start and keeps the end. With the end at 6000 and the movie at 1200, the start becomes
// 1200 and the length 4800. A position past the end is ignored; one right on it gives an empty
// range.
void Cutwnd::BevelButton2_Action() {
    if (!mMoviePlayer || !Local_range)
        return;
    const int scale = mMoviePlayer->timeScale();
    const double now = double(mMoviePlayer->currentTime());
    // Compared in seconds: a stored range may count in another scale.
    const double end = Local_range->endRngInSeconds() * scale;
    if (now > end)
        return;
    // Start, length and scale change together: the old numbers mean nothing in the new scale.
    Local_range->start = now;
    Local_range->length = end - now;
    Local_range->timeScale = scale;
    TextField1->setText(Module1::s2videotime(Local_range->startInSeconds()));
    Canvas2->update();
}

// The mirror of BevelButton2_Action: the start stays and the length becomes the distance to the
// current time. A position before the start is ignored.
void Cutwnd::BevelButton3_Action() {
    if (!mMoviePlayer || !Local_range)
        return;
    const int scale = mMoviePlayer->timeScale();
    const double now = double(mMoviePlayer->currentTime());
    const double start = Local_range->startInSeconds() * scale;
    if (now < start)
        return;
    // The start is rewritten too, since it may have been counted in another scale, for instance
    // when the range came from the list.
    Local_range->start = start;
    Local_range->length = now - start;
    Local_range->timeScale = scale;
    TextField2->setText(Module1::s2videotime(Local_range->endRngInSeconds()));
    Canvas2->update();
}

void Cutwnd::BevelButton4_Action() {
    const int row = Listbox1->currentRow();
    // An item can be current without being selected, and only a selected one is removed.
    if (row < 0 || !Listbox1->currentItem() || !Listbox1->currentItem()->isSelected())
        return;
    // takeItem hands the item over to the caller, so it must be deleted here. The same row then
    // leaves m_listRanges, which keeps the two in step.
    delete Listbox1->takeItem(row);
    m_listRanges.removeAt(row);
    Canvas2->update();
}

void Cutwnd::BevelButton5_Action() {
    if (!Local_range)
        return;
    Listbox1->addItem(Module1::s2videotime(Local_range->startInSeconds()) + QStringLiteral(" - ")
                      + Module1::s2videotime(Local_range->endRngInSeconds()));
    // Stored by value, so moving the marks later does not alter the entry.
    m_listRanges.append(*Local_range);
    Canvas2->update();
}

void Cutwnd::Listbox1_DoubleClick() {
    const int row = Listbox1->currentRow();
    if (row < 0 || row >= m_listRanges.size())
        return;
    // Copies the entry into the marks, scale included; changing the marks afterwards leaves the
    // list alone, and the movie does not move.
    Local_range = m_listRanges.at(row);
    showRange();
}

void Cutwnd::BevelButton7_Action(Qt::KeyboardModifiers modifiers) {
    if (!mMoviePlayer)
        return;
    moveTo(modifiers & Qt::ControlModifier ? mMoviePlayer->duration() : 0);
}

void Cutwnd::TextField4_LostFocus() {
    const QString text = TextField4->text();
    // An emptied field is no request to move, so the position is kept.
    if (text.isEmpty())
        return;
    const std::optional<double> seconds = CutTime::ParseEntry(text);
    if (!seconds) {
        TextField4->setText(Module1::s2videotime(0));
        return;
    }
    if (!mMoviePlayer) {
        TextField4->setText(Module1::s2videotime(*seconds));
        return;
    }
    // The player keeps a time before 0 at 0.
    const double units = *seconds * mMoviePlayer->timeScale();
    moveTo(units > double(mMoviePlayer->duration()) ? mMoviePlayer->duration() : qint64(std::llround(units)));
}

void Cutwnd::Canvas2_Paint(QPainter &g, int w, int h) const {
    g.fillRect(0, 0, w, h, QColor(25, 255, 10));
    g.setPen(Qt::black);
    // The outline drawn by drawRect reaches one pixel past the given size, so the size is cut by
    // one to keep the right and bottom edges in view.
    g.drawRect(0, 0, w - 1, h - 1);
    // A duration of 0 would make the divisions below meaningless, so only the bare bar is drawn.
    if (!mMoviePlayer || !Local_range || mMoviePlayer->duration() <= 0)
        return;
    const QList<QTPlgTimeRange64> shown =
        Listbox1->isVisible() ? m_listRanges : QList<QTPlgTimeRange64>{*Local_range};
    const double d = double(mMoviePlayer->duration()) / mMoviePlayer->timeScale();
    for (const QTPlgTimeRange64 &r : shown) {
        // Positions are fractions of the film in pixels: on a bar of 652 for a film of 100 s, a
        // range from 25 s lasting 50 s starts at 163 and is 326 wide.
        const int x = int(std::floor(r.startInSeconds() / d * w));
        const int width = int(std::floor(r.lengthInSeconds() / d * w));
        g.fillRect(x, 0, width, h, QColor(250, 0, 0));
    }
}

void Cutwnd::BevelButton6_Action() {
    // Without marks or a list the window stays open and nothing is stored.
    if (!Local_range || !m_list)
        return;
    QList<QTPlgTimeRange64> ranges;
    if (Listbox1->isVisible() && !m_listRanges.isEmpty())
        ranges = m_listRanges;
    else
        ranges = {*Local_range};
    // Works on the local list only, so Local_range and m_listRanges stay in movie time.
    for (QTPlgTimeRange64 &range : ranges)
        range = inFileTime(range);
    // The row that still has the Guid: rows may have moved since opening.
    FileListModel *rows = m_list->Rows();
    const int row = rows->RowOfGuid(m_guid);
    // If the row has been removed meanwhile, nothing is stored and the window closes all the same.
    if (row >= 0)
        rows->SetCutRanges(row, ranges);
    accept();
}

void Cutwnd::BevelButton1_Action() { reject(); }

// May be called twice, by done() and then by the destructor: the second call finds no player.
// Playback and full screen are ended while the player still exists.
void Cutwnd::releaseMovie() {
    Timer1.stop();
    if (mMoviePlayer) {
        mMoviePlayer->stop();
        mMoviePlayer->exitFullScreen();
        mMoviePlayer.reset();
    }
}

// Accepting, cancelling and the close box all end here, so the movie is let go whichever way the
// window closes.
void Cutwnd::done(int result) {
    if (m_progress->Running()) {
        // Set before the stop, so that ViewProgress refuses any command asked for afterwards.
        m_abandoned = true;
        m_progress->Stop();
    }
    releaseMovie();
    QDialog::done(result);
}
