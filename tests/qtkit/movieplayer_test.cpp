// The movie player control, driven headless and read back through its parts.

#include "eventloop.h"
#include "knownclips.h"
#include "qtkit/movieplayer.h"
#include "qtkit/timebar.h"
#include "qtkit/videoplay.h"
#include "qtkit/videoview.h"
#include "support/temphome.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace QtKitTest;
using QtKit::Movie;

namespace {

// Drives a MoviePlayer with button clicks and hand-made mouse and key events, then reads the
// outcome from its child widgets, its getters and the frame number recognised in the shown
// picture. Each test gets a new player that is on screen but empty, so a movie has to be set
// before videoPlay() can be used. The helpers find the children by object name, and stops counts
// the stopped signals the player gives along the way.
class MoviePlayerTest : public TestSupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        player = std::make_unique<MoviePlayer>();
        player->setObjectName(QStringLiteral("MoviePlayer1"));
        player->resize(198, 132);
        player->show();
        // The lambda captures the fixture, so the player must not outlive it; TearDown destroys
        // the player while stops still exists.
        QObject::connect(player.get(), &MoviePlayer::stopped, [this] { ++stops; });
    }
    void TearDown() override {
        player.reset();
        TempHomeTest::TearDown();
    }

    QToolButton *button(const char *name) { return player->findChild<QToolButton *>(QString::fromLatin1(name)); }
    QtKit::TimeBar *bar() { return player->findChild<QtKit::TimeBar *>(QStringLiteral("PositionBar")); }
    // Needs a movie, since videoPlay() is null on an empty player. A test that wants the picture
    // playback itself brought reads the view's image directly, without the update() done here.
    int frameOnShow() {
        player->videoPlay()->update();
        return frameNumberOf(player->videoPlay()->view()->image());
    }
    // x is local to the widget and y is half its height. On release Qt reports the buttons still
    // held afterwards, hence NoButton there. sendEvent delivers at once and takes no ownership, so
    // an event on the stack is enough.
    void mouse(QWidget *w, QEvent::Type type, int x, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF p(x, w->height() / 2);
        QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QCoreApplication::sendEvent(w, &e);
    }
    // There is a single move, at the midpoint: a drag from 40 to 80 presses at 40, moves to 60 and
    // releases at 80, so the end is given by the release alone.
    void drag(QWidget *w, int from, int to, Qt::KeyboardModifiers mods) {
        mouse(w, QEvent::MouseButtonPress, from, mods);
        mouse(w, QEvent::MouseMove, (from + to) / 2, mods);
        mouse(w, QEvent::MouseButtonRelease, to, mods);
    }
    void key(QObject *target, Qt::Key k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }

    std::unique_ptr<MoviePlayer> player;
    int stops = 0;
};

} // namespace

TEST_F(MoviePlayerTest, StartsEmptyWithItsControllerDisabled) {
    EXPECT_EQ(player->movie(), nullptr);
    EXPECT_EQ(player->videoPlay(), nullptr);
    for (const char *name : {"PlayButton", "StepBackButton", "StepForwardButton", "SpeakerButton", "FullScreenButton"}) {
        ASSERT_TRUE(button(name)) << name;
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    }
    ASSERT_TRUE(bar());
    EXPECT_FALSE(bar()->isEnabled());
    EXPECT_EQ(player->timeInfo(), QTPlgTimeRange64());
    // With no movie play() must leave the player stopped, and a file that cannot be opened must
    // give false and leave the movie null.
    player->play();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->setMovieFile(home().path(QStringLiteral("rien.mov"))));
    EXPECT_EQ(player->movie(), nullptr);
}

TEST_F(MoviePlayerTest, AMovieWaitsToBePlayedThenPlaysAndPauses) {
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(h264LongGop())));
    EXPECT_FALSE(player->isPlaying()); // no automatic start
    EXPECT_TRUE(button("PlayButton")->isEnabled());
    EXPECT_TRUE(button("SpeakerButton")->isEnabled()); // the clip has sound
    EXPECT_EQ(bar()->duration(), player->duration());
    EXPECT_EQ(frameOnShow(), 0);

    button("PlayButton")->click();
    EXPECT_TRUE(player->isPlaying());
    // timeScale() units make one second, so this waits until a second of the movie has been
    // played.
    ASSERT_TRUE(waitFor([&] { return player->currentTime() >= player->timeScale(); }, 4000));
    // At 25 frames a second the picture due is frame 25; asking for 20 leaves room for one that
    // lags behind the clock.
    EXPECT_GE(frameNumberOf(player->videoPlay()->view()->image()), 20);
    EXPECT_EQ(bar()->position(), player->currentTime());
    EXPECT_EQ(stops, 0);
    button("PlayButton")->click();
    EXPECT_FALSE(player->isPlaying());
    // Pausing gives the same stopped signal as reaching the end, once for the click.
    EXPECT_EQ(stops, 1);
    const qint64 pausedAt = player->currentTime();
    runFor(100);
    EXPECT_EQ(player->currentTime(), pausedAt);
}

TEST_F(MoviePlayerTest, StopsAtTheEndWithoutLooping) {
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(mkvNtsc())));
    // Starting half a second before the end keeps the wait short.
    player->setCurrentTime(player->duration() - player->timeScale() / 2);
    player->play();
    ASSERT_TRUE(waitFor([&] { return stops == 1; }, 3000));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), player->duration());
    // Goes on for a while after the end, so that a second stopped signal or a jump back to the
    // start would show.
    runFor(200);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(player->currentTime(), player->duration());
}

TEST_F(MoviePlayerTest, StepButtonsMoveOneFrameAndCanBeHidden) {
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(mpeg2OpenGop())));
    button("StepForwardButton")->click();
    button("StepForwardButton")->click();
    EXPECT_EQ(frameOnShow(), 2);
    button("StepBackButton")->click();
    EXPECT_EQ(frameOnShow(), 1);
    player->setFocus();
    key(player.get(), Qt::Key_Right);
    EXPECT_EQ(frameOnShow(), 2);
    // Two presses take frame 2 to frame 0: a key moves by one frame, just as a button does.
    key(player.get(), Qt::Key_Left);
    key(player.get(), Qt::Key_Left);
    EXPECT_EQ(frameOnShow(), 0);

    player->setStepButtonsVisible(false);
    player->setSpeakerVisible(false);
    // isVisible() is also false when a parent is hidden; SetUp shows the player, so here it tells
    // about the button itself.
    EXPECT_FALSE(button("StepForwardButton")->isVisible());
    EXPECT_FALSE(button("StepBackButton")->isVisible());
    EXPECT_FALSE(button("SpeakerButton")->isVisible());
    EXPECT_TRUE(button("PlayButton")->isVisible());
    player->setStepButtonsVisible(true);
    EXPECT_TRUE(button("StepForwardButton")->isVisible());
}

TEST_F(MoviePlayerTest, ClickingTheBarMovesThePosition) {
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(h264LongGop())));
    QtKit::TimeBar *b = bar();
    const int x = b->xOf(player->duration() / 2);
    mouse(b, QEvent::MouseButtonPress, x);
    mouse(b, QEvent::MouseButtonRelease, x);
    // Going to a pixel and back rounds the time, so the expected value is what the bar gives for
    // x, not exactly half the duration.
    EXPECT_EQ(player->currentTime(), b->timeAt(x));
    EXPECT_NEAR(frameOnShow(), 50, 3);
    EXPECT_FALSE(player->hasSelection()); // a plain click selects nothing
}

TEST_F(MoviePlayerTest, ShiftDragSelectsASpanOnlyWhenEditingIsEnabled) {
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(h264LongGop())));
    QtKit::TimeBar *b = bar();
    const qint64 d = player->duration();
    player->setCurrentTime(d / 4);

    // Editing off: Shift only moves the position.
    drag(b, b->xOf(d / 4), b->xOf(d / 2), Qt::ShiftModifier);
    EXPECT_FALSE(player->hasSelection());
    // Without a selection timeInfo() gives the current position with length 0, in the movie's own
    // time scale.
    EXPECT_EQ(player->timeInfo(), QTPlgTimeRange64(double(player->currentTime()), 0, 12800));

    player->setEditingEnabled(true);
    // The drag above moved the position, so it is put back to a quarter of the movie before the
    // gesture is tried again.
    player->setCurrentTime(d / 4);
    drag(b, b->xOf(d / 4), b->xOf(3 * d / 4), Qt::ShiftModifier);
    ASSERT_TRUE(player->hasSelection());
    const QTPlgTimeRange64 info = player->timeInfo();
    EXPECT_EQ(info.timeScale, 12800);
    // In this 4 s clip the drag runs from 1 s to 3 s. Its ends fall on whole pixels, hence the
    // tolerance.
    EXPECT_NEAR(info.startInSeconds(), 1.0, 0.05);
    EXPECT_NEAR(info.lengthInSeconds(), 2.0, 0.05);
    EXPECT_EQ(info, player->selection());

    // A range in another time scale is taken in the movie's.
    player->setSelection(QTPlgTimeRange64(600, 300, 600));
    // The start, 600/600, is 1 s and the length, 300/600, is 0.5 s: 12800 and 6400 in a scale of
    // 12800.
    EXPECT_EQ(player->timeInfo(), QTPlgTimeRange64(12800, 6400, 12800));
    // Kept within the movie.
    player->setSelection(QTPlgTimeRange64(3, 10, 1));
    // Asks for 3 s to 13 s of a 4 s movie: the start stays at 38400 and the length is cut to what
    // is left, 51200 - 38400 = 12800.
    EXPECT_EQ(player->selection(), QTPlgTimeRange64(3 * 12800, double(d - 3 * 12800), 12800));
    player->clearSelection();
    EXPECT_FALSE(player->hasSelection());

    // Another movie starts without a selection.
    player->setSelection(QTPlgTimeRange64(1, 1, 1));
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(mkvNtsc())));
    EXPECT_FALSE(player->hasSelection());
}

TEST_F(MoviePlayerTest, TakingTheMovieAwayWhilePlayingStopsIt) {
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(h264LongGop())));
    player->play();
    // Makes sure playback is really under way before the movie is taken from it.
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 0; }, 3000));
    player->setMovie(nullptr);
    // The count is read right after the call, so the signal has to come before setMovie returns.
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->movie(), nullptr);
    EXPECT_FALSE(button("PlayButton")->isEnabled());
    EXPECT_EQ(player->timeInfo(), QTPlgTimeRange64());
    // A movie that is not valid leaves the player empty too.
    player->setMovie(std::make_shared<Movie>(home().path(QStringLiteral("absent.mp4"))));
    EXPECT_EQ(player->movie(), nullptr);
}

TEST_F(MoviePlayerTest, FullScreenAndBack) {
    ASSERT_TRUE(player->setMovieFile(makeKnownClip(h264LongGop())));
    player->setCurrentTime(25 * player->videoPlay()->sampleDuration());
    button("FullScreenButton")->click();
    ASSERT_TRUE(player->isFullScreen());
    QtKit::VideoView *full = player->videoPlay()->fullScreenView();
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(frameNumberOf(full->image()), 25);

    // The full-screen picture takes keys for the player.
    key(full, Qt::Key_Space);
    EXPECT_TRUE(player->isPlaying());
    key(full, Qt::Key_Space);
    EXPECT_FALSE(player->isPlaying());
    key(full, Qt::Key_Escape);
    EXPECT_FALSE(player->isFullScreen());

    // A double-click goes there and back.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // One event object serves both sends: first to the player, then to the full-screen view, which
    // has to answer the double-click while it is open.
    QCoreApplication::sendEvent(player.get(), &dbl);
    ASSERT_TRUE(player->isFullScreen());
    QCoreApplication::sendEvent(player->videoPlay()->fullScreenView(), &dbl);
    EXPECT_FALSE(player->isFullScreen());
}
