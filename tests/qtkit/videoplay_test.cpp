// Moving through a movie frame by frame and playing it.

#include "eventloop.h"
#include "knownclips.h"
#include "qtkit/audiooutput.h"
#include "qtkit/movie_p.h"
#include "qtkit/videoplay.h"
#include "qtkit/videoview.h"
#include "support/temphome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace QtKitTest;
using QtKit::Movie;
using QtKit::VideoPlay;

namespace {

// The tests drive a VideoPlay over generated clips whose pictures tell their own frame number by
// colour, so frameNumberOf can say from the pixels alone which frame is on show. The Stepping test
// runs once per clip and reads the decoder's counters through the movie's private data, which
// needs a valid movie with its decoder in place. The VideoPlayTest cases set times, play against
// the real clock and collect signals, letting the event loop run through waitFor or runFor while
// playback goes on. Times are in units of the movie's time scale; frame numbers count from 0 and
// sample IDs from 1.
const QtKit::detail::VideoDecoder &decoderOf(const VideoPlay &play) {
    return *play.movie()->d_func()->decoder;
}

// Each clip of the suite at the bottom gives one run, with a temporary home of its own and the
// clip's description in GetParam().
class Stepping : public TestSupport::TempHomeTest, public ::testing::WithParamInterface<KnownClip> {};

} // namespace

// Walks the whole movie one frame on, then one frame back, checking every
// frame by its colour, and what each step cost the decoder.
TEST_P(Stepping, NextAndPreviousLandOnEveryFrameInTurn) {
    const QString path = makeKnownClip(GetParam());
    ASSERT_FALSE(path.isEmpty());
    VideoPlay play(Movie::openAsMovie(path));
    ASSERT_TRUE(play.isValid());
    const qint64 frames = play.samplesCount();
    ASSERT_GT(frames, 20);
    // Three countings meet on the opening picture: time 0, sample ID 1, frame number 0. In the
    // loop below frame k therefore has the ID k + 1.
    EXPECT_EQ(play.currentTime(), 0);
    EXPECT_EQ(play.sampleID(), 1);
    EXPECT_EQ(frameNumberOf(play.frame()), 0);

    // Taken only after isValid() has passed, because decoderOf dereferences the movie and its
    // decoder without checking them.
    const auto &dec = decoderOf(play);
    for (qint64 k = 1; k < frames; ++k) {
        // The counters run on over the decoder's life, so a step is measured as a difference. They
        // are read again after frame() has been called, so decoding put off until the picture is
        // asked for counts as part of the step.
        const long long decodedBefore = dec.framesDecoded(), seeksBefore = dec.seeks();
        play.nextSample();
        // A wrong frame here ends the test, since every later frame and cost would be measured
        // from the wrong place.
        ASSERT_EQ(frameNumberOf(play.frame()), k) << "forward to " << k;
        EXPECT_EQ(play.sampleID(), k + 1);
        // The opening picture may have been taken on its own, which makes
        // opening quicker: the first step decodes its way back to it once.
        // Every other step on decodes one frame and never seeks.
        EXPECT_LE(dec.seeks() - seeksBefore, k == 1 ? 1 : 0) << "a step on never seeks";
        EXPECT_LE(dec.framesDecoded() - decodedBefore, k == 1 ? 3 : 1) << "a step on decodes one frame";
    }
    // The time itself can go as far as duration(), past the start of the last frame. Keeping this
    // start shows that a step on at the end leaves the time alone and does not slide to the
    // duration.
    const qint64 lastStart = play.currentTime();
    play.nextSample(); // nothing after the last frame
    EXPECT_EQ(play.currentTime(), lastStart);
    EXPECT_EQ(frameNumberOf(play.frame()), frames - 1);

    long long mostSeeks = 0;
    // The play stands on frame frames - 1 here, so the first step back lands on frames - 2.
    for (qint64 k = frames - 2; k >= 0; --k) {
        // A step back may have to decode again from a key frame, so its allowance grows with the
        // frame number: for k = 10 it is 10 + 1 + 8 = 19 frames.
        const long long decodedBefore = dec.framesDecoded(), seeksBefore = dec.seeks();
        play.previousSample();
        ASSERT_EQ(frameNumberOf(play.frame()), k) << "back to " << k;
        // The frames from the key frame up to this one (the codec's threads
        // may have decoded a few more on the way).
        EXPECT_LE(dec.framesDecoded() - decodedBefore, k + 1 + 8) << k;
        // Only the dearest step back is kept; the limit it is held to after the loop depends on
        // the container.
        mostSeeks = std::max(mostSeeks, dec.seeks() - seeksBefore);
    }
    // One seek where the file has an index; streams are searched by time,
    // which can land past the key frame and take a few more tries.
    EXPECT_LE(mostSeeks, GetParam().container == QLatin1String("mp4") ? 1 : 4);
    play.previousSample(); // nothing before the first frame
    EXPECT_EQ(play.currentTime(), 0);
    EXPECT_EQ(frameNumberOf(play.frame()), 0);
}

// A bare MPEG-2 stream: no index, no timestamps of its own.
KnownClip bareMpeg2() {
    KnownClip c = mpeg2OpenGop();
    c.name = QStringLiteral("m2v-bare");
    c.container = QStringLiteral("m2v");
    c.videoCodec = QStringLiteral("mpeg2video");
    // An elementary video stream has no room for a sound track.
    c.audioStreams = 0;
    return c;
}

INSTANTIATE_TEST_SUITE_P(Gops, Stepping, ::testing::Values(h264LongGop(), mpeg2OpenGop(), mkvNtsc(),
                                                             h264TransportStream(), bareMpeg2()),
                         [](const auto &info) {
                             // Test names in GoogleTest may hold only letters, digits and
                             // underscores, so "m2v-bare" becomes "m2v_bare". The name is copied
                             // first because replace() changes the string in place and the
                             // parameter is const.
                             QString n = info.param.name;
                             return n.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

class VideoPlayTest : public TestSupport::TempHomeTest {};

TEST_F(VideoPlayTest, TimeIsClampedAndSecondsJumpWithin) {
    VideoPlay play(Movie::openAsMovie(makeKnownClip(h264LongGop())));
    ASSERT_TRUE(play.isValid());
    const int ts = play.timeScale();
    const qint64 fd = play.sampleDuration();
    // 12800 units a second divided by 512 units a frame gives the 25 frames a second below; 100
    // frames make 51200 units, or 4 seconds.
    EXPECT_EQ(ts, 12800);
    EXPECT_EQ(fd, 512);
    EXPECT_EQ(play.duration(), 100 * fd);
    EXPECT_DOUBLE_EQ(play.samplesPerSecond(), 25.0);

    QList<qint64> changed;
    QObject::connect(&play, &VideoPlay::timeChanged, [&](qint64 t) { changed << t; });
    play.setCurrentTime(-100);
    EXPECT_EQ(play.currentTime(), 0);
    EXPECT_EQ(changed.count(), 0); // already there
    // Clamped to 51200. The last frame starts at 99 * 512 = 50688 and stays on show up to and
    // including the duration itself, so the end gives frame 99 with the ID 100, and one signal
    // carrying the clamped time, not the one asked for.
    play.setCurrentTime(play.duration() + 1000);
    EXPECT_EQ(play.currentTime(), play.duration());
    EXPECT_EQ(frameNumberOf(play.frame()), 99);
    EXPECT_EQ(play.sampleID(), 100);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first(), play.duration());

    // 30 * 512 + 7 = 15367 lies between the starts of frames 30 (15360) and 31 (15872). The time
    // is kept as given and not moved to the frame's start; only the picture is chosen by frame.
    play.setCurrentTime(30 * fd + 7); // inside frame 30
    EXPECT_EQ(play.currentTime(), 30 * fd + 7);
    EXPECT_EQ(frameNumberOf(play.frame()), 30);
    // One second on: 15367 + 12800 = 28167, which is 7 units into frame 55.
    play.forward();
    EXPECT_EQ(play.currentTime(), 30 * fd + 7 + ts);
    EXPECT_EQ(frameNumberOf(play.frame()), 55);
    // Two seconds back from 28167 is 2567, 7 units into frame 5. The third jump would go below
    // zero and is held at 0.
    play.backward();
    play.backward();
    EXPECT_EQ(frameNumberOf(play.frame()), 5);
    play.backward();
    EXPECT_EQ(play.currentTime(), 0);
    // Only 10 units are left, so a jump of a whole second is held at the duration.
    play.setCurrentTime(play.duration() - 10);
    play.forward();
    EXPECT_EQ(play.currentTime(), play.duration());

    // Mid-frame, a step goes to the start of the neighbour.
    play.setCurrentTime(30 * fd + 7);
    play.nextSample();
    EXPECT_EQ(play.currentTime(), 31 * fd);
    play.setCurrentTime(30 * fd + 7);
    // From inside frame 30 the step back goes to the start of frame 29, not to the start of frame
    // 30 itself.
    play.previousSample();
    EXPECT_EQ(play.currentTime(), 29 * fd);
}

TEST_F(VideoPlayTest, PlaysAtItsOwnClockAndStops) {
    VideoPlay play(Movie::openAsMovie(makeKnownClip(h264LongGop())));
    ASSERT_TRUE(play.isValid());
    QWidget canvas;
    canvas.resize(320, 240);
    play.showWithin(&canvas);
    canvas.show();
    ASSERT_TRUE(play.view());
    play.update();
    EXPECT_EQ(frameNumberOf(play.view()->image()), 0);
    // The movie is 160x120, the same 4:3 shape as the canvas, so its picture fills the whole of it
    // without bars.
    EXPECT_EQ(play.displayRect(), QRect(0, 0, 320, 240));

    QList<bool> playing;
    QObject::connect(&play, &VideoPlay::playingChanged, [&](bool p) { playing << p; });
    play.setCurrentTime(10 * play.sampleDuration());
    play.play();
    EXPECT_TRUE(play.isPlaying());
    // Waiting until two frames have gone by keeps the time playback needs to get going out of the
    // measurement that follows.
    ASSERT_TRUE(waitFor([&] { return play.currentTime() > 12 * play.sampleDuration(); }, 3000));
    QElapsedTimer wall;
    wall.start();
    const qint64 from = play.currentTime();
    runFor(600);
    // Dividing by the time scale turns movie units into seconds, to be compared with the wall
    // clock. The margin of 0.15 s covers both the gap between the clock readings and the time
    // standing still between two pictures.
    const double played = double(play.currentTime() - from) / play.timeScale();
    const double elapsed = wall.elapsed() / 1000.0;
    EXPECT_NEAR(played, elapsed, 0.15) << "the movie keeps time";
    const int onView = frameNumberOf(play.view()->image());
    // Measuring began past frame 12 and 600 ms at 25 frames a second add about 15 more, so frame
    // 27 or so is expected; 20 leaves room for a slow machine.
    EXPECT_GT(onView, 20);
    play.stop();
    EXPECT_FALSE(play.isPlaying());
    ASSERT_EQ(playing.count(), 2);
    EXPECT_EQ(playing, (QList<bool>{true, false}));
    // What the time says is what was on show.
    EXPECT_EQ(frameNumberOf(play.frame()), frameNumberOf(play.view()->image()));
    // The picture keeps the movie's own size although the canvas it was shown in is twice as wide
    // and high.
    EXPECT_EQ(play.frame().size(), QSize(160, 120));
    // Sound goes out only where there is somewhere for it to go.
    EXPECT_FALSE(play.isSounding());
}

TEST_F(VideoPlayTest, StopsByItselfAtTheEndAndStartsOverFromThere) {
    VideoPlay play(Movie::openAsMovie(makeKnownClip(mkvNtsc())));
    ASSERT_TRUE(play.isValid());
    int finished = 0;
    QObject::connect(&play, &VideoPlay::finished, [&] { ++finished; });
    QList<bool> playing;
    QObject::connect(&play, &VideoPlay::playingChanged, [&](bool p) { playing << p; });
    // A third of a second before the end, so that the end comes soon while some frames are still
    // left to play.
    play.setCurrentTime(play.duration() - play.timeScale() / 3);
    play.play();
    ASSERT_TRUE(waitFor([&] { return finished == 1; }, 3000));
    EXPECT_FALSE(play.isPlaying());
    EXPECT_EQ(playing.count(), 2);
    // After running out, the time rests on the duration, not on the last frame's start, and the
    // last picture stays available.
    EXPECT_EQ(play.currentTime(), play.duration());
    EXPECT_EQ(frameNumberOf(play.frame()), play.samplesCount() - 1);
    EXPECT_LE(play.droppedFrames(), 2);

    play.play(); // at the end: from the start again
    EXPECT_TRUE(play.isPlaying());
    // Had play() gone on from the end, the time would still be at the duration; less than one
    // second shows that it went back to the start.
    EXPECT_LT(play.currentTime(), play.timeScale());
    play.stop();
}

TEST_F(VideoPlayTest, PlayingWhileTheTimeIsSetGoesOnFromThere) {
    VideoPlay play(Movie::openAsMovie(makeKnownClip(mpeg2OpenGop())));
    ASSERT_TRUE(play.isValid());
    QList<bool> playing;
    QObject::connect(&play, &VideoPlay::playingChanged, [&](bool p) { playing << p; });
    play.play();
    // The jump has to come while playback is really moving, not merely just after it was started.
    ASSERT_TRUE(waitFor([&] { return play.currentTime() > 0; }, 3000));
    play.setCurrentTime(2 * play.timeScale());
    EXPECT_TRUE(play.isPlaying());
    // More than one frame past the new time proves that playback went on from there, and not only
    // that the time was set.
    ASSERT_TRUE(waitFor([&] { return play.currentTime() > 2 * play.timeScale() + play.sampleDuration(); }, 3000));
    play.stop();
    EXPECT_EQ(playing.count(), 2); // one start, one stop
    // Frame 50 is two seconds in at 25 frames a second.
    EXPECT_GE(frameNumberOf(play.frame()), 50);
}

TEST_F(VideoPlayTest, FullScreenPassesKeysAndClicksToTheWindow) {
    // Records what reaches it, in order: the text of a key, or "click" for a mouse button.
    struct Window : QWidget {
        QStringList seen;
        void keyPressEvent(QKeyEvent *e) override { seen << e->text(); }
        void mousePressEvent(QMouseEvent *) override { seen << QStringLiteral("click"); }
    } window;
    // The window owns the canvas. It is declared before play, so play is destroyed first, while
    // the canvas still exists.
    auto *canvas = new QWidget(&window);
    canvas->setGeometry(10, 10, 200, 100);
    VideoPlay play(Movie::openAsMovie(makeKnownClip(h264LongGop())));
    play.showWithin(canvas);
    window.show();
    play.setCurrentTime(40 * play.sampleDuration());
    play.enterFullScreen();
    ASSERT_TRUE(play.isFullScreen());
    QtKit::VideoView *full = play.fullScreenView();
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->isFullScreen());
    // Full screen opens on the current frame without any step or playback to bring the picture
    // there.
    EXPECT_EQ(frameNumberOf(full->image()), 40);

    // Keys and clicks have to reach the window even while it is hidden.
    window.hide(); // as the cut window does
    QKeyEvent y(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    // sendEvent delivers at once and leaves ownership with the caller, so the events can live on
    // the stack and the event loop need not run.
    QCoreApplication::sendEvent(full, &y);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(full, &press);
    EXPECT_EQ(window.seen, (QStringList{QStringLiteral("y"), QStringLiteral("click")}));

    play.exitFullScreen();
    EXPECT_FALSE(play.isFullScreen());
    // The view in the canvas shows the same frame again after full screen.
    EXPECT_EQ(frameNumberOf(play.view()->image()), 40);
}

TEST_F(VideoPlayTest, AFileDeletedWhileOpenStillStepsAndPlays) {
    // The copy in the temporary home is the one removed, which leaves the generated clip in place.
    const QString path = TestSupport::copyClipTo(makeKnownClip(h264LongGop()), home().path(QStringLiteral("gone.mp4")));
    VideoPlay play(Movie::openAsMovie(path));
    ASSERT_TRUE(play.isValid());
    // On Linux an open file outlives its name, so everything from here on must go through the
    // descriptor already held; opening the path again would fail.
    ASSERT_TRUE(QFile::remove(path));
    play.setCurrentTime(50 * play.sampleDuration());
    play.previousSample();
    EXPECT_EQ(frameNumberOf(play.frame()), 49);
    play.play();
    EXPECT_TRUE(waitFor([&] { return play.currentTime() > 52 * play.sampleDuration(); }, 3000));
    play.stop();
    EXPECT_GE(frameNumberOf(play.frame()), 52);
}

TEST_F(VideoPlayTest, DroppingTheObjectsReleasesTheFile) {
    const QString path = TestSupport::copyClipTo(makeKnownClip(h264LongGop()), home().path(QStringLiteral("held.mp4")));
    // The links under /proc/self/fd name the resolved path, so a temporary directory reached
    // through a symbolic link would never match without this.
    const QString target = QFileInfo(path).canonicalFilePath();
    auto openDescriptors = [&] {
        int n = 0;
        // Each entry is a link to something this process has open. QDir::System also lets in those
        // that lead to no ordinary file, such as pipes and sockets. Every entry pointing at the
        // clip adds one.
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            n += fd.symLinkTarget() == target;
        return n;
    };
    {
        auto play = std::make_unique<VideoPlay>(Movie::openAsMovie(path));
        ASSERT_TRUE(play->isValid());
        EXPECT_EQ(openDescriptors(), 1);
        // Playback and a step come before the release, so that whatever they set going has to let
        // go of the file too.
        play->play();
        ASSERT_TRUE(waitFor([&] { return play->currentTime() > 0; }, 3000));
        play->stop();
        play->nextSample();
        // The test keeps no pointer to the Movie, so destroying the play has to be enough to close
        // the file.
        play.reset();
    }
    EXPECT_EQ(openDescriptors(), 0);
}

TEST_F(VideoPlayTest, NoMovieMeansNothingMoves) {
    VideoPlay none(nullptr);
    // A movie object whose file does not exist must behave just like no movie at all.
    VideoPlay invalid(std::make_shared<Movie>(home().path(QStringLiteral("absent.mov"))));
    for (VideoPlay *play : {&none, &invalid}) {
        EXPECT_FALSE(play->isValid());
        play->nextSample();
        play->previousSample();
        play->forward();
        play->setCurrentTime(1000);
        play->play();
        EXPECT_FALSE(play->isPlaying());
        play->enterFullScreen();
        EXPECT_FALSE(play->isFullScreen());
        // The attempt to set 1000 leaves the time at 0, in line with a duration of 0.
        EXPECT_EQ(play->currentTime(), 0);
        EXPECT_EQ(play->duration(), 0);
        EXPECT_EQ(play->timeScale(), 0);
        EXPECT_EQ(play->samplesCount(), 0);
        EXPECT_TRUE(play->frame().isNull());
    }
}

TEST_F(VideoPlayTest, SoundGoesToADeviceWhenThereIsOne) {
    TestSupport::ClipSpec spec;
    spec.name = QStringLiteral("with-sound");
    spec.duration = 1.0;
    VideoPlay play(Movie::openAsMovie(TestSupport::makeClip(spec)));
    ASSERT_TRUE(play.isValid());
    ASSERT_TRUE(play.movie()->hasAudio());
    play.play();
    // The expected answer depends on the machine: with an output device there must be sound,
    // without one there must be none, so the test holds in both cases.
    EXPECT_EQ(play.isSounding(), !QtKit::detail::AudioOutput::outputDevice().isNull());
    play.setSoundEnabled(false);
    play.stop();
    // Turning sound off is checked on a fresh start, so the setting has to last across stop() and
    // play().
    play.play();
    EXPECT_FALSE(play.isSounding());
    play.stop();
}

// Files cut short, whose index may promise frames that are not there: either
// not valid, or every way through them comes to an end.
TEST_F(VideoPlayTest, FilesCutShortComeToAnEnd) {
    // With faststart the index is at the front of the file and survives the cut, while the frames
    // it lists at the back are gone.
    KnownClip faststart = h264LongGop();
    faststart.name = QStringLiteral("h264-faststart");
    faststart.extraOutputOptions << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    KnownClip ts = h264LongGop();
    ts.name = QStringLiteral("h264-ts");
    ts.container = QStringLiteral("ts");
    const struct {
        KnownClip clip;
        double keep;
    } cases[] = {{faststart, 0.5}, {faststart, 0.05}, {mkvNtsc(), 0.5}, {ts, 0.5}, {mpeg2OpenGop(), 0.3}};
    for (const auto &c : cases) {
        const QString source = makeKnownClip(c.clip);
        ASSERT_FALSE(source.isEmpty());
        QFile in(source);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QString what = QStringLiteral("%1 cut to %2").arg(c.clip.name).arg(c.keep);
        // Only the first part of the file is written, under a name that keeps the cases apart: the
        // transport stream cut to 0.5 becomes cut-h264-ts-50.ts.
        const QString path = TestSupport::writeFile(
            home().path(QStringLiteral("cut-%1-%2.%3").arg(c.clip.name).arg(int(c.keep * 100)).arg(c.clip.container)),
            in.read(qint64(in.size() * c.keep)));
        auto movie = std::make_shared<Movie>(path);
        if (!movie->isValid())
            continue; // refused: that is one of the two right answers
        VideoPlay play(movie);
        // The duration may still be the one the index promises, so this asks for a picture where
        // the data may be missing.
        play.setCurrentTime(play.duration());
        EXPECT_FALSE(play.frame().isNull()) << what.toStdString(); // the last picture there is, whole or not
        // Frame by frame to the end...
        play.setCurrentTime(0);
        qint64 steps = 0;
        // The walk is over once a step leaves the time unchanged; -1 is no valid time, so the
        // first step is always taken. The cap of 200 turns a walk without end into a failure
        // instead of a hang.
        for (qint64 before = -1; play.currentTime() != before && steps < 200; ++steps) {
            before = play.currentTime();
            play.nextSample();
        }
        EXPECT_LT(steps, 200) << what.toStdString();
        // ...and playing to the end.
        play.setCurrentTime(std::max<qint64>(0, play.duration() - play.timeScale() / 2));
        bool over = false;
        // The signal for the start leaves this false and the one for the stop makes it true.
        QObject::connect(&play, &VideoPlay::playingChanged, [&](bool p) { over = !p; });
        play.play();
        EXPECT_TRUE(waitFor([&] { return over; }, 5000)) << what.toStdString();
    }
}
