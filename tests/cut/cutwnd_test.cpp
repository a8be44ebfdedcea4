// The cut window driven headless on a clip whose every frame shows its
// number: opening rows of each kind, the keys, the marks, the stored range,
// the time entry, and a real conversion that keeps exactly the marked span.
#include "cut/cuttime.h"
#include "cut/cutwnd.h"

#include "../qtkit/knownclips.h"
#include "app/window1.h"
#include "core/helpers.h"
#include "engine/encode.h"
#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "preview/previewfolder.h"
#include "qtkit/movie.h"
#include "qtkit/videoplay.h"
#include "qtkit/videoview.h"
#include "app/menubar1.h"
#include "app/vantrelo.h"
#include "core/prefs.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/menus.h"
#include "support/temphome.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QEventLoop>

#include <functional>

using QtKitTest::frameNumberOf;
using TestSupport::findTag;

namespace {

// 25 frames a second, 4 s, frame n painted in the colour of n.
QtKitTest::KnownClip numbered() {
    QtKitTest::KnownClip c;
    c.name = QStringLiteral("cutnumbered");
    c.container = QStringLiteral("mp4");
    c.duration = 4.0;
    c.audioStreams = 1;
    return c;
}

// An AVCHD-shaped transport stream of the numbered frames: B-frames, a key
// frame every 12 frames.
QtKitTest::KnownClip avchdShaped() {
    QtKitTest::KnownClip c = numbered();
    c.name = QStringLiteral("cutavchd");
    c.container = QStringLiteral("m2ts");
    c.videoCodec = QStringLiteral("libx264");
    c.extraOutputOptions = {QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("12")};
    return c;
}

// A broadcast recording's shape, made at `path`: the sound starts 0.4 s
// before the picture, so ffmpeg's -ss and the movie count from different places.
QString broadcastRecording(const QString &path) {
    const QString clip = QtKitTest::makeKnownClip(avchdShaped());
    QProcess remux;
    remux.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip,
                                           QStringLiteral("-itsoffset"), QStringLiteral("0.4"), QStringLiteral("-i"), clip,
                                           QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"),
                                           QStringLiteral("0:a"), QStringLiteral("-c"), QStringLiteral("copy"), path});
    EXPECT_TRUE(remux.waitForFinished(30000) && remux.exitCode() == 0) << remux.readAllStandardError().toStdString();
    EXPECT_NEAR(QtKit::Movie(path).startInFile(), 0.4, 0.01);
    return path;
}

// A row preview made of the first second (or of stills): shorter than the source.
QString shortPreview() {
    TestSupport::ClipSpec spec;
    spec.duration = 1.0;
    spec.width = 160;
    spec.height = 120;
    spec.container = QStringLiteral("mov");
    return TestSupport::makeClip(spec);
}

class CutwndTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
        rows = w->ListBox1->Rows();
        rows->DeleteAllRows();
    }
    int addRow(const QString &src, double durationMs, QList<QTPlgTimeRange64> cuts = {}) {
        FileListRow r;
        r.SourcePath = Framework::ShellPath(src);
        r.DestinationPath = Framework::ShellPath(home().path(QStringLiteral("sorties/out.mp4")));
        r.Info.Guid = QStringLiteral("%1").arg(rows->ListCount() + 7, 36, 10, QLatin1Char('0'));
        r.RowGuid = r.Info.Guid;
        r.Info.DurationMs = durationMs;
        r.CutRanges = cuts;
        const int i = rows->AddRow(r);
        w->ListBox1->SetListIndex(i);
        return i;
    }
    // Opens the window on the selected row.
    std::unique_ptr<Cutwnd> open() {
        auto cut = std::make_unique<Cutwnd>(w);
        cut->Constructor(w->ListBox1);
        return cut;
    }
    static int frameOf(Cutwnd &cut) { return frameNumberOf(cut.mMoviePlayer->frame()); }
    static void key(Cutwnd &cut, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(&cut, &press);
        // The application remembers the modifiers of the last key event: let go of them.
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(&cut, &release);
    }
    // Answers the windows' dialogs and holds the keyboard state at none.
    TestSupport::ScriptedDialogs scripted;
    Window1 *w = nullptr;
    FileListModel *rows = nullptr;
};

// The movie layer refusing the row's source, as it refuses a shape it has no
// reader for while ffmpeg still reads it.
class RefusingCutwnd : public Cutwnd {
public:
    using Cutwnd::Cutwnd;
    QString refused;

protected:
    std::shared_ptr<QtKit::Movie> openMovie(const QString &path) const override {
        return path == refused ? nullptr : Cutwnd::openMovie(path);
    }
};

// Runs `act` whenever the watched widget is shown.
class OnShow : public QObject {
public:
    OnShow(QWidget *watched, std::function<void()> act) : m_act(std::move(act)) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            ++count;
            m_act();
        }
        return false;
    }

private:
    std::function<void()> m_act;
};

TEST(CutTimeParse, EntriesReadAsSeconds) {
    struct Case { const char *text; std::optional<double> seconds; };
    const Case cases[] = {
        {"00:00:10.5", 10.5},      {"0:0:10,5", 10.5},  {"1:2:3.4", 3723.4},
        {"à 00:00:10.5 env.", 10.5}, {"01:02:03.4567", 3723.456},
        {"100:00:00.0", 0.0},      {"90", 90.0},        {"00:01:30", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = CutTime::ParseEntry(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.seconds, 1e-9) << c.text;
        }
    }
}

TEST_F(CutwndTest, WindowLooksAsLaidOut) {
    Cutwnd cut(w);
    EXPECT_EQ(cut.windowTitle(), QStringLiteral("Couper"));
    EXPECT_EQ(cut.size(), QSize(859, 466));
    EXPECT_EQ(cut.windowModality(), Qt::ApplicationModal); // from construction on
    EXPECT_EQ(cut.BevelButton1->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(cut.BevelButton6->text(), QStringLiteral("Modifier"));
    EXPECT_EQ(cut.Slider1->maximum(), 100);
    EXPECT_TRUE(cut.Pbar->isHidden());
    EXPECT_TRUE(cut.Listbox1->isHidden());
    EXPECT_TRUE(cut.BevelButton4->isHidden());
    EXPECT_TRUE(cut.BevelButton5->isHidden());
    EXPECT_FALSE(cut.Timer1.isActive());
    EXPECT_EQ(cut.objectName(), QStringLiteral("Cutwnd"));
    for (const char *name : {"Canvas1", "Pbar", "BevelButton1", "Slider1", "BevelButton2", "TextField1", "BevelButton3",
                             "TextField2", "BevelButton4", "Listbox1", "BevelButton5", "Canvas2", "BevelButton6",
                             "BevelButton7", "TextField4"})
        EXPECT_TRUE(cut.findChild<QObject *>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(cut.Timer1.objectName(), QStringLiteral("Timer1"));
}

TEST_F(CutwndTest, OpensTheSourceWithTheWholeMovieAsRange) {
    const QString src = QtKitTest::makeKnownClip(numbered());
    addRow(src, 4000);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    EXPECT_EQ(cut->activefile, src);
    EXPECT_EQ(cut->Slider1->maximum(), 4);
    EXPECT_EQ(frameOf(*cut), 0);
    ASSERT_TRUE(cut->Local_range);
    EXPECT_EQ(cut->Local_range->start, 0);
    EXPECT_NEAR(cut->Local_range->lengthInSeconds(), 4.0, 0.05);
    EXPECT_EQ(cut->TextField1->text(), Module1::s2videotime(0));
    EXPECT_EQ(cut->TextField2->text(), Module1::s2videotime(cut->Local_range->endRngInSeconds()));
    EXPECT_EQ(cut->Listbox1->count(), 0);
}

TEST_F(CutwndTest, UnopenableSourceUsesAPreviewOnlyWhenItCoversTheSource) {
    const QString src = home().path(QStringLiteral("pas une video.mov"));
    TestSupport::writeFile(src, "rien");
    addRow(src, 4000);
    const QString guid = rows->RowGuid(0);
    const QString dir = Module1::Get_PreviewFolder() + QLatin1Char('/') + guid;
    QDir().mkpath(dir);
    const QString preview = dir + QLatin1Char('/') + guid + QStringLiteral(".mov");

    // A 1 s preview of a 4 s source would put every mark at the wrong time.
    QFile::copy(shortPreview(), preview);
    {
        // Nor can ffmpeg read the source: the preview it tried leaves nothing,
        // and the row keeps its former preview.
        const QByteArray former = TestSupport::readFile(preview);
        auto cut = open();
        EXPECT_FALSE(cut->mMoviePlayer);
        EXPECT_FALSE(cut->Local_range);
        EXPECT_TRUE(TestSupport::readFile(preview) == former) << "the former preview changed";
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{guid + QStringLiteral(".mov")});
        EXPECT_FALSE(cut->Notice->isHidden());
        EXPECT_FALSE(cut->Abandoned());
        EXPECT_TRUE(cut->BevelButton1->isEnabled());
        cut->BevelButton6_Action(); // nothing to store: the row is untouched
        EXPECT_TRUE(rows->CutRanges(0).isEmpty());
    }
    QFile::remove(preview);
    QFile::copy(QtKitTest::makeKnownClip(numbered()), preview);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    EXPECT_EQ(cut->activefile, preview);
    EXPECT_TRUE(cut->Notice->isHidden());
}

// A source the movie layer refuses, with only a short preview: the window
// makes a preview of the whole source, showing its progress with every
// control off, and the marks taken on it are the source's times. A later
// opening plays that preview without making it again.
TEST_F(CutwndTest, MakesAWholeFilePreviewAndMarksOnIt) {
    const QString src = QtKitTest::makeKnownClip(numbered());
    addRow(src, 4000);
    const QString guid = rows->RowGuid(0);
    const QString dir = Module1::Get_PreviewFolder() + QLatin1Char('/') + guid;
    const QString preview = dir + QLatin1Char('/') + guid + QStringLiteral(".mov");
    QDir().mkpath(dir);
    ASSERT_TRUE(QFile::copy(shortPreview(), preview));
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("quality_preview"), QStringLiteral("18")}}));

    RefusingCutwnd cut(w);
    cut.refused = src;
    bool controlsOff = true;
    bool mainBlocked = true;
    OnShow bar(cut.Pbar, [&] {
        for (QWidget *c : {static_cast<QWidget *>(cut.BevelButton1), static_cast<QWidget *>(cut.BevelButton6),
                           static_cast<QWidget *>(cut.Slider1), static_cast<QWidget *>(cut.TextField4)})
            controlsOff = controlsOff && !c->isEnabled();
        mainBlocked = QApplication::activeModalWidget() == &cut;
    });
    cut.Constructor(w->ListBox1);
    EXPECT_EQ(bar.count, 1);
    EXPECT_TRUE(controlsOff);
    EXPECT_TRUE(mainBlocked);
    ASSERT_TRUE(cut.mMoviePlayer);
    EXPECT_EQ(cut.activefile, preview);
    EXPECT_NEAR(double(cut.mMoviePlayer->duration()) / cut.mMoviePlayer->timeScale(), 4.0, 1.0 / 25);
    EXPECT_TRUE(cut.Pbar->isHidden());
    EXPECT_TRUE(cut.BevelButton1->isEnabled());
    EXPECT_TRUE(cut.BevelButton6->isEnabled());
    EXPECT_TRUE(cut.Notice->isHidden());
    EXPECT_EQ(cut.Slider1->maximum(), 4);

    // Frame n of the preview is frame n of the source.
    const int scale = cut.mMoviePlayer->timeScale();
    cut.mMoviePlayer->setCurrentTime(1 * scale);
    EXPECT_EQ(frameOf(cut), 25);
    cut.BevelButton2_Action();
    key(cut, Qt::Key_Down);
    key(cut, Qt::Key_Down);
    key(cut, Qt::Key_Down); // 30 frames on
    EXPECT_EQ(frameOf(cut), 55);
    cut.BevelButton3_Action();
    cut.BevelButton6_Action();
    ASSERT_EQ(rows->CutRanges(0).size(), 1);
    EXPECT_NEAR(rows->CutRanges(0).at(0).startInSeconds(), 1.0, 1e-6);
    EXPECT_NEAR(rows->CutRanges(0).at(0).lengthInSeconds(), 1.2, 1e-6);

    const QDateTime made = QFileInfo(preview).lastModified();
    RefusingCutwnd again(w);
    again.refused = src;
    OnShow againBar(again.Pbar, [] {});
    again.Constructor(w->ListBox1);
    EXPECT_EQ(againBar.count, 0);
    ASSERT_TRUE(again.mMoviePlayer);
    EXPECT_EQ(QFileInfo(preview).lastModified(), made);
    EXPECT_NEAR(again.Local_range->startInSeconds(), 1.0, 1e-6);
}

// A source wider than the movie layer opens (a panorama): the preview made
// for it keeps within the sides the layer opens, so it plays and takes the
// marks, where before it was refused in turn and the window stayed empty.
TEST_F(CutwndTest, TooWideSourceGetsAPreviewThatOpens) {
    TestSupport::ClipSpec spec;
    spec.name = QStringLiteral("panorama");
    spec.width = 8320;
    spec.height = 64;
    spec.duration = 2;
    spec.audioStreams = 0;
    spec.videoCodec = QStringLiteral("libx264");
    const QString src = TestSupport::makeClip(spec);
    ASSERT_FALSE(src.isEmpty());
    ASSERT_FALSE(QtKit::Movie::openAsMovie(src));
    addRow(src, 2000);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    EXPECT_NE(cut->activefile, src);
    EXPECT_LE(QtKit::Movie(cut->activefile).width(), 8192);
    EXPECT_NEAR(cut->Local_range->lengthInSeconds(), 2.0, 0.05);
}

// Escape while the preview is being made stops ffmpeg, closes the window
// (the opener then does not show it) and leaves no new movie behind; a former
// short preview of the row stays as it was.
TEST_F(CutwndTest, EscapeStopsTheMakingAndKeepsOnlyTheFormerPreview) {
    const QString src = QtKitTest::makeKnownClip(numbered());
    const QString shortClip = shortPreview();
    for (const bool withFormer : {false, true}) {
        SCOPED_TRACE(withFormer ? "former preview" : "no preview yet");
        rows->DeleteAllRows();
        addRow(src, 4000);
        const QString guid = rows->RowGuid(0);
        const QString dir = Module1::Get_PreviewFolder() + QLatin1Char('/') + guid;
        const QString preview = dir + QLatin1Char('/') + guid + QStringLiteral(".mov");
        QDir(dir).removeRecursively();
        if (withFormer) {
            QDir().mkpath(dir);
            ASSERT_TRUE(QFile::copy(shortClip, preview));
        }
        const QByteArray former = TestSupport::readFile(preview);
        RefusingCutwnd cut(w);
        cut.refused = src;
        // Posted when the bar shows, so it comes while ffmpeg runs.
        bool partialAside = false;
        OnShow bar(cut.Pbar, [&] {
            // The former preview waits aside while the new one is written.
            partialAside = !withFormer || TestSupport::readFile(preview) != former;
            QCoreApplication::postEvent(&cut, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        cut.Constructor(w->ListBox1);
        EXPECT_EQ(bar.count, 1);
        EXPECT_TRUE(partialAside);
        EXPECT_TRUE(cut.Abandoned());
        EXPECT_FALSE(cut.isVisible());
        EXPECT_EQ(cut.result(), QDialog::Rejected);
        EXPECT_FALSE(cut.mMoviePlayer);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                  withFormer ? QStringList{guid + QStringLiteral(".mov")} : QStringList());
        EXPECT_TRUE(TestSupport::readFile(preview) == former) << "the former preview changed";
        EXPECT_TRUE(rows->CutRanges(0).isEmpty());
    }
}

// "X" shows the picture full screen while the cut window stays open and
// modal; the full-screen view takes "Y" and Escape (which would otherwise
// be blocked by the modal window) and gives the window back.
TEST_F(CutwndTest, FullScreenKeepsTheModalWindow) {
    addRow(QtKitTest::makeKnownClip(numbered()), 4000);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    int checked = 0;
    TestSupport::WhenModal([&](QWidget *modal) {
        if (modal != cut.get())
            return false;
        for (Qt::Key leave : {Qt::Key_Y, Qt::Key_Escape}) {
            QTest::keyClick(cut->windowHandle(), Qt::Key_X);
            QtKit::VideoView *view = cut->mMoviePlayer->fullScreenView();
            EXPECT_TRUE(view && view->isVisible());
            EXPECT_TRUE(cut->mMoviePlayer->isFullScreen());
            EXPECT_TRUE(cut->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), cut.get());
            if (!view)
                break;
            QTest::keyClick(view->windowHandle(), leave);
            EXPECT_FALSE(cut->mMoviePlayer->isFullScreen()) << leave;
            EXPECT_TRUE(cut->isVisible()) << leave;
            EXPECT_EQ(QApplication::activeModalWidget(), cut.get());
            ++checked;
        }
        cut->reject();
        return true;
    });
    cut->exec();
    EXPECT_EQ(checked, 2);
}

// Both openers, the contextual menu's "Couper" ("cut_files") and the menu
// bar's, show the window on the selected row; marks typed there and
// "Modifier" store the range on the row.
TEST_F(CutwndTest, OpenersShowTheWindowAndStoreTheMarks) {
    const QString src = QtKitTest::makeKnownClip(numbered());
    struct Opener {
        const char *name;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"cut_files",
         [this] {
             QMenu menu;
             w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
             QAction *cut = findTag(&menu, QStringLiteral("cut_files"));
             ASSERT_TRUE(cut);
             EXPECT_EQ(cut->text(), QStringLiteral("Couper"));
             w->ListBox1_ContextualMenuAction(cut);
         }},
        {"ParamètresCouper",
         [] {
             QAction *item = App()->MenuBar()->FindItem(QStringLiteral("ParamètresCouper"));
             ASSERT_TRUE(item);
             EXPECT_EQ(item->text(), QStringLiteral("Couper"));
             item->trigger();
         }},
    };
    for (const Opener &o : openers) {
        SCOPED_TRACE(o.name);
        rows->DeleteAllRows();
        addRow(src, 4000);
        int shown = 0;
        TestSupport::WhenModal([&shown](QWidget *modal) {
            auto *cut = qobject_cast<Cutwnd *>(modal);
            if (!cut)
                return false;
            ++shown;
            EXPECT_TRUE(cut->mMoviePlayer);
            // The time entry, then "I"; again, then "O"; then "Modifier".
            cut->TextField4->setText(QStringLiteral("00:00:00.8"));
            cut->TextField4_LostFocus();
            QTest::keyClick(cut->windowHandle(), Qt::Key_I);
            cut->TextField4->setText(QStringLiteral("00:00:02.4"));
            cut->TextField4_LostFocus();
            QTest::keyClick(cut->windowHandle(), Qt::Key_O);
            cut->BevelButton6->click();
            return true;
        });
        o.open();
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(rows->CutRanges(0).size(), 1);
        EXPECT_NEAR(rows->CutRanges(0).at(0).startInSeconds(), 0.8, 1e-6);
        EXPECT_NEAR(rows->CutRanges(0).at(0).endRngInSeconds(), 2.4, 1e-6);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(CutwndTest, KeysMoveToTheRightFrame) {
    addRow(QtKitTest::makeKnownClip(numbered()), 4000);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    struct Step { Qt::Key key; Qt::KeyboardModifiers mods; int frame; };
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 1},
        {Qt::Key_Right, Qt::NoModifier, 2},
        {Qt::Key_Left, Qt::NoModifier, 1},
        {Qt::Key_Down, Qt::NoModifier, 11},
        {Qt::Key_Down, Qt::ShiftModifier, 21},
        {Qt::Key_Up, Qt::NoModifier, 11},
        {Qt::Key_Down, Qt::ControlModifier, 99},  // 10 + 100, kept within the movie
        {Qt::Key_Up, Qt::ControlModifier, 0},     // 110 back, kept at 0
    };
    for (const Step &s : steps) {
        key(*cut, s.key, s.mods);
        EXPECT_EQ(frameOf(*cut), s.frame) << "key " << s.key << " mods " << s.mods;
        EXPECT_EQ(cut->Slider1->value(), int(cut->mMoviePlayer->currentTime() / cut->mMoviePlayer->timeScale()));
        EXPECT_EQ(cut->TextField4->text(),
                  Module1::s2videotime(double(cut->mMoviePlayer->currentTime()) / cut->mMoviePlayer->timeScale()));
    }
    // The arrows step frames wherever the focus is but in the time entry:
    // the slider would take them for whole seconds, a button for a move to
    // the next button.
    const QList<QWidget *> focused{cut->Slider1, cut->BevelButton1, cut->BevelButton6, cut->TextField1,
                                   cut->TextField2};
    for (QWidget *control : focused) {
        const int before = frameOf(*cut);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(control, &right);
        EXPECT_EQ(frameOf(*cut), before + 1) << control->objectName().toStdString();
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(control, &up);
        EXPECT_EQ(frameOf(*cut), before + 11) << control->objectName().toStdString();
        cut->BevelButton7_Action();
    }
    EXPECT_EQ(cut->Slider1->value(), 0);

    // The slider lands on whole seconds.
    cut->Slider1->setValue(2);
    EXPECT_EQ(frameOf(*cut), 50);
    EXPECT_EQ(cut->TextField4->text(), Module1::s2videotime(2));
    // The go-to button: start, and with Control the end.
    cut->BevelButton7_Action(Qt::ControlModifier);
    EXPECT_EQ(cut->mMoviePlayer->currentTime(), cut->mMoviePlayer->duration());
    cut->BevelButton7_Action();
    EXPECT_EQ(cut->mMoviePlayer->currentTime(), 0);
}

// A press on the picture plays, the next one stops; the position display
// then shows the time where it stopped, where a mark set next goes.
TEST_F(CutwndTest, PressPlaysAndStopsWhereTheDisplayShows) {
    addRow(QtKitTest::makeKnownClip(numbered()), 4000);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(cut->Canvas1, &press);
    EXPECT_TRUE(cut->mMoviePlayer->isPlaying());
    EXPECT_TRUE(cut->Timer1.isActive());
    // Playing moves the time on; a busy machine may take longer than a
    // quarter second to show the first frames, so wait for it to move.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut->mMoviePlayer->currentTime() > 0; }, 5000));
    QTest::qWait(100);
    QApplication::sendEvent(cut->Canvas1, &press);
    EXPECT_FALSE(cut->mMoviePlayer->isPlaying());
    EXPECT_FALSE(cut->Timer1.isActive());
    const double stopped = double(cut->mMoviePlayer->currentTime()) / cut->mMoviePlayer->timeScale();
    EXPECT_GT(stopped, 0.0);
    EXPECT_EQ(cut->TextField4->text(), Module1::s2videotime(stopped));
    cut->BevelButton3_Action();
    EXPECT_EQ(cut->TextField2->text(), cut->TextField4->text());
}

TEST_F(CutwndTest, MarksAndStoringTheRange) {
    const QList<QTPlgTimeRange64> before{QTPlgTimeRange64(500, 1000, 1000)};
    addRow(QtKitTest::makeKnownClip(numbered()), 4000, before);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    const int scale = cut->mMoviePlayer->timeScale();
    // A stored range of another scale opens at the same seconds.
    EXPECT_NEAR(cut->Local_range->startInSeconds(), 0.5, 1e-3);
    EXPECT_NEAR(cut->Local_range->endRngInSeconds(), 1.5, 1e-3);
    EXPECT_EQ(cut->Listbox1->count(), 1);
    EXPECT_EQ(cut->Listbox1->item(0)->text(), Module1::s2videotime(0.5) + " - " + Module1::s2videotime(1.5));

    // "R": the whole movie; then in at frame 25, out at frame 75.
    key(*cut, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    EXPECT_NEAR(cut->Local_range->lengthInSeconds(), 4.0, 0.05);
    cut->mMoviePlayer->setCurrentTime(3 * scale); // an out mark before the in point is ignored later
    key(*cut, Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
    EXPECT_NEAR(cut->Local_range->startInSeconds(), 3.0, 1e-6);
    const QString outText = cut->TextField2->text();
    cut->mMoviePlayer->setCurrentTime(1 * scale);
    key(*cut, Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    EXPECT_EQ(cut->TextField2->text(), outText);
    key(*cut, Qt::Key_R, Qt::NoModifier, QStringLiteral("R"));
    cut->mMoviePlayer->setCurrentTime(1 * scale);
    key(*cut, Qt::Key_I, Qt::NoModifier, QStringLiteral("I"));
    cut->mMoviePlayer->setCurrentTime(3 * scale);
    key(*cut, Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    EXPECT_EQ(cut->TextField1->text(), Module1::s2videotime(1));
    EXPECT_EQ(cut->TextField2->text(), Module1::s2videotime(3));
    // Control+I and Control+O go to the marks; the display sends them as
    // the control characters Tab and Shift In.
    key(*cut, Qt::Key_I, Qt::ControlModifier, QString(QChar(9)));
    EXPECT_EQ(frameOf(*cut), 25);
    key(*cut, Qt::Key_O, Qt::ControlModifier, QString(QChar(15)));
    EXPECT_EQ(frameOf(*cut), 75);

    // The bar: red from 1/4 to 3/4 of its width.
    QImage bar(652, 25, QImage::Format_RGB32);
    {
        QPainter g(&bar);
        cut->Canvas2_Paint(g, bar.width(), bar.height());
    }
    EXPECT_EQ(bar.pixelColor(100, 12), QColor(25, 255, 10));
    EXPECT_EQ(bar.pixelColor(326, 12), QColor(250, 0, 0));
    EXPECT_EQ(bar.pixelColor(600, 12), QColor(25, 255, 10));

    // "Annuler" keeps the stored range.
    cut->BevelButton1_Action();
    EXPECT_EQ(rows->CutRanges(0), before);

    // "Modifier" stores the marks on the row with the same Guid, even moved.
    auto again = open();
    again->mMoviePlayer->setCurrentTime(1 * scale);
    again->BevelButton2_Action();
    again->mMoviePlayer->setCurrentTime(3 * scale);
    again->BevelButton3_Action();
    const QString src2 = QtKitTest::makeKnownClip(numbered());
    FileListRow other;
    other.SourcePath = Framework::ShellPath(src2);
    other.RowGuid = other.Info.Guid = QStringLiteral("autre");
    rows->AddRow(other);
    rows->MoveRowsTo({1}, 0);
    again->BevelButton6_Action();
    EXPECT_TRUE(rows->CutRanges(0).isEmpty());
    ASSERT_EQ(rows->CutRanges(1).size(), 1);
    EXPECT_NEAR(rows->CutRanges(1).at(0).startInSeconds(), 1.0, 1e-6);
    EXPECT_NEAR(rows->CutRanges(1).at(0).lengthInSeconds(), 2.0, 1e-6);
}

TEST_F(CutwndTest, TimeEntryMovesTheMovie) {
    addRow(QtKitTest::makeKnownClip(numbered()), 4000);
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    const int scale = cut->mMoviePlayer->timeScale();
    struct Case { const char *text; double seconds; };
    const Case cases[] = {{"00:00:01.5", 1.5}, {"0:0:2,0", 2.0}, {"3", 3.0}, {"99", 4.0}};
    for (const Case &c : cases) {
        cut->TextField4->setText(QString::fromUtf8(c.text));
        cut->TextField4_LostFocus();
        EXPECT_NEAR(double(cut->mMoviePlayer->currentTime()) / scale, std::min(c.seconds, cut->mMoviePlayer->duration() / double(scale)), 1e-3) << c.text;
    }
    // Return takes the typed time at once and leaves the field, so that the
    // next key sets a mark rather than being typed in.
    cut->show();
    QApplication::setActiveWindow(cut.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(cut.get()));
    cut->TextField4->setFocus();
    cut->TextField4->setText(QStringLiteral("00:00:02.00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(frameOf(*cut), 50);
    EXPECT_EQ(cut->TextField4->text(), Module1::s2videotime(2));
    EXPECT_FALSE(cut->TextField4->hasFocus());
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : cut.get();
    QTest::keyClick(target, Qt::Key_I);
    EXPECT_EQ(cut->TextField1->text(), Module1::s2videotime(2));
    cut->hide();
    cut->mMoviePlayer->setCurrentTime(scale);
    cut->TextField4->setText(QStringLiteral("00:01:30"));
    cut->TextField4_LostFocus();
    EXPECT_EQ(cut->TextField4->text(), Module1::s2videotime(0));
    EXPECT_EQ(cut->mMoviePlayer->currentTime(), scale);
}

// Marks set in the window, then a real conversion of the row, through the
// engine ("Convertir") and through the "AVC H.264" tab: each output starts
// on the marked frame and lasts the marked span, to the frame. From an MP4,
// and from an AVCHD-shaped transport stream (B-frames, a key frame every 12
// frames), where ffmpeg's own seek lands on the next key frame.
TEST_F(CutwndTest, ConversionKeepsTheMarkedRange) {
    TestSupport::ScriptedDialogs &dialogs = scripted;
    const QtKitTest::KnownClip avchd = avchdShaped();
    const QString avchdClip = QtKitTest::makeKnownClip(avchd);
    const QString broadcast = broadcastRecording(home().path(QStringLiteral("enregistrement tnt.ts")));
    const QString sources[] = {QtKitTest::makeKnownClip(numbered()), avchdClip, broadcast};
    struct Case {
        const char *name;
        std::function<void()> convert;
    };
    const Case cases[] = {
        {"Convertir",
         [this] {
             const int i = w->Codec_video->findText(QStringLiteral("x264"));
             ASSERT_GE(i, 0);
             w->Codec_video->setCurrentIndex(i);
             const int a = w->Codec_audio->findText(QStringLiteral("AAC"));
             ASSERT_GE(a, 0);
             w->Codec_audio->setCurrentIndex(a);
             const QSignalBlocker quiet(w->Extension);
             w->Extension->setCurrentIndex(w->Extension->findText(QStringLiteral("MP4")));
             Module1::Encode();
         }},
        {"AVC H.264",
         [this] {
             w->x264_AudioCodec->setCurrentIndex(1);
             w->x264_device->setCurrentIndex(0);
             w->x264_mode->setCurrentIndex(2); // CRF
             w->x264_dimension->setCurrentIndex(0);
             w->x264_Preset->setCurrentIndex(0); // ultrafast
             w->BevelButton15_Action();
         }},
    };
    QDir outputs(home().path(QStringLiteral("sorties")));
    for (const QString &src : sources)
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(src.toStdString());
        const auto info = TestSupport::probe(src);
        outputs.removeRecursively();
        rows->DeleteAllRows();
        addRow(src, 4000);
        FileListRow r = rows->Row(0);
        r.Ticked = true;
        r.Info.SourceWidth = r.Info.TargetWidth = 160;
        r.Info.SourceHeight = r.Info.TargetHeight = 120;
        r.Info.KeepAspect = true;
        r.Info.PixelAspect = 1;
        r.Info.FrameRate = info.frameRate;
        r.Info.VideoBitrate = -1;
        r.Info.AudioLastIndex = 0;
        r.Info.AudioStream = 0;
        r.Info.SubtitleLastIndex = -1;
        r.Info.SubtitleStream = -1;
        if (const auto *v = info.first(QStringLiteral("video")))
            r.Info.VideoStreamID = v->id;
        if (const auto *a = info.first(QStringLiteral("audio")))
            r.Info.AudioStreamID = a->id;
        rows->SetRow(0, r);

        auto cut = open();
        ASSERT_TRUE(cut->mMoviePlayer);
        const int scale = cut->mMoviePlayer->timeScale();
        // Frames 27 to 64: three frames past a key frame of the stream.
        cut->mMoviePlayer->setCurrentTime(qint64(std::llround(1.08 * scale)));
        EXPECT_EQ(frameOf(*cut), 27);
        cut->BevelButton2_Action();
        cut->mMoviePlayer->setCurrentTime(qint64(std::llround(2.6 * scale)));
        cut->BevelButton3_Action();
        cut->BevelButton6_Action();
        const QTPlgTimeRange64 kept = rows->CutRanges(0).at(0);
        EXPECT_NEAR(kept.lengthInSeconds(), 1.52, 1e-6);
        // Opened again, the window shows the marks where they were set.
        EXPECT_EQ(open()->TextField1->text(), Module1::s2videotime(1.08));

        dialogs.messages.clear();
        c.convert();
        // The tab names its output as its settings say: the one file made.
        const QStringList made = outputs.entryList(QDir::Files);
        ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
        const auto out = TestSupport::probe(outputs.filePath(made.at(0)));
        ASSERT_TRUE(out.ok) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_NEAR(out.duration, kept.lengthInSeconds(), 1.0 / 25 + 0.03);
        QtKit::Movie output(outputs.filePath(made.at(0)));
        EXPECT_EQ(frameNumberOf(output.frameAt(0)), 27);
    }
}

// The first pass of a two-pass run goes without sound. Through the adapter,
// a cut of a recording whose sound starts first begins on the same frame
// with sound and without, as the passes must see the same frames.
TEST_F(CutwndTest, APassWithoutSoundStartsOnTheSameFrame) {
    const QString src = broadcastRecording(home().path(QStringLiteral("tnt.ts")));
    const QString out = home().path(QStringLiteral("passe.mp4"));
    for (const char *audio : {"-an", "-c:a aac"}) {
        const QString line = Framework::QuoteForShell(TestSupport::binDir() + QStringLiteral("/ffmpeg")) +
                             QStringLiteral(" -ss 00:00:01.480 -t 00:00:01.520 -y -i ") + Framework::QuoteForShell(src) +
                             QStringLiteral(" -c:v libx264 -preset ultrafast ") + QLatin1String(audio) + QLatin1Char(' ') +
                             Framework::QuoteForShell(out);
        QProcess run;
        run.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        ASSERT_TRUE(run.waitForFinished(60000) && run.exitCode() == 0) << audio;
        EXPECT_EQ(frameNumberOf(QtKit::Movie(out).frameAt(0)), 27) << audio;
    }
}

// A picture of the window on a real display for a person to look at: taken
// only with VANTRELO_SCREENSHOTS set to a folder (xvfb-run -a with
// QT_QPA_PLATFORM=xcb). A 16:9 clip, the range 1.2 s - 4.0 s marked, the
// movie at 2.5 s.
TEST_F(CutwndTest, Screenshot) {
    const QString shots = qEnvironmentVariable("VANTRELO_SCREENSHOTS");
    if (shots.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "VANTRELO_SCREENSHOTS not set, or no display";
    QDir().mkpath(shots);
    TestSupport::ClipSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.duration = 6;
    spec.name = QStringLiteral("cutshot");
    const QString src = TestSupport::makeClip(spec);
    addRow(src, 6000);
    w->show();
    {
        // The making of a whole-file preview, its bar over the picture.
        RefusingCutwnd making(w);
        making.refused = src;
        OnShow bar(making.Pbar, [&] {
            QTimer::singleShot(200, &making, [&] {
                EXPECT_TRUE(making.grab().save(shots + QStringLiteral("/cutwnd-preview.png")));
            });
        });
        making.Constructor(w->ListBox1);
        making.reject();
    }
    auto cut = open();
    ASSERT_TRUE(cut->mMoviePlayer);
    bool saved = false;
    TestSupport::WhenModal([&](QWidget *modal) {
        if (modal != cut.get())
            return false;
        const int scale = cut->mMoviePlayer->timeScale();
        cut->mMoviePlayer->setCurrentTime(qint64(1.2 * scale));
        cut->BevelButton2_Action();
        cut->mMoviePlayer->setCurrentTime(qint64(4.0 * scale));
        cut->BevelButton3_Action();
        cut->mMoviePlayer->setCurrentTime(qint64(2.5 * scale));
        cut->UpdateSlider();
        cut->mMoviePlayer->update();
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
        saved = cut->grab().save(shots + QStringLiteral("/cutwnd.png"));
        cut->reject();
        return true;
    });
    cut->exec();
    EXPECT_TRUE(saved);
}

} // namespace
