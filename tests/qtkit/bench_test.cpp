// Benchmarks of the movie layer on 1080p H.264. Not part of the test run:
//   test_qtkit --gtest_also_run_disabled_tests --gtest_filter='Bench*'
// They print their figures; the assertions only catch what is plainly broken.

#include "eventloop.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "qtkit/movie.h"
#include "qtkit/movie_p.h"
#include "qtkit/movieplayer.h"
#include "qtkit/videoplay.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using QtKit::Movie;
using QtKit::VideoPlay;

namespace {

// Ten seconds of 1080p25 H.264 as a camera or an ordinary encode makes it
// (CABAC, B-frames, deblocking): key frames every gop frames.
QString hdClip(int gop) {
    // The key-frame interval is part of the name, so the clips for 25 and 250 are named apart.
    TestSupport::ClipSpec spec;
    spec.name = QStringLiteral("bench-1080p-gop%1").arg(gop);
    spec.width = 1920;
    spec.height = 1080;
    spec.duration = 10.0;
    // With -g 250 at 25 frames a second the ten seconds form a single group of pictures, so
    // reaching a late frame means decoding from the start; -g 25 gives a key frame at least every
    // second.
    spec.extraOutputOptions = {QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-g"),
                               QString::number(gop), QStringLiteral("-b:v"), QStringLiteral("8M")};
    return TestSupport::makeClip(spec);
}

// Takes its own copy, so sorting leaves the caller's order alone. The vector must not be empty.
// Seven values give the one at index 3, nine the one at index 4; an even count would give the
// upper of the two middle ones.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class Bench : public TestSupport::TempHomeTest {};

} // namespace

// Each round times three things in turn: our open and poster inside this process, then a whole
// ffmpeg run that discards the frame, then one that writes a JPEG. ffmpeg's figures therefore
// include starting the shell and the process.
TEST_F(Bench, DISABLED_OpenAndPosterFrameAgainstFfmpeg) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty());
    struct Flow {
        const char *what;
        double at;          // poster time, seconds
        bool validFirst;    // isValid() asked before the poster, as the import does
    };
    // Five seconds is frame 125. In the clip with a key frame every 250 it lies deep inside the
    // group, so both sides decode a long run of frames; with one every 25 a key frame is at most
    // 24 frames back.
    const Flow flows[] = {{"isValid, poster at 0", 0.0, true},
                          {"poster at 5 s", 5.0, false},
                          {"isValid, poster at 5 s", 5.0, true}};
    for (int gop : {25, 250}) {
        const QString path = hdClip(gop);
        ASSERT_FALSE(path.isEmpty());
        for (const Flow &flow : flows) {
            std::vector<double> ours, theirs, theirsJpeg;
            for (int i = 0; i < 7; ++i) {
                QElapsedTimer t;
                // The clock starts before the Movie is built, so opening the file counts. A new
                // Movie each round keeps an earlier round's decoder out of the figure.
                t.start();
                Movie movie(path);
                if (flow.validFirst) {
                    ASSERT_TRUE(movie.isValid());
                }
                // Poster time is in ticks, not seconds: 5.0 * 12800 = 64000. The constant holds
                // for these 25 fps MP4 clips alone, at 512 ticks a frame.
                movie.setPosterTime(qint64(flow.at * 12800)); // the clip's time scale
                const QImage poster = movie.posterFrame();
                ours.push_back(t.nsecsElapsed() / 1e6);
                ASSERT_EQ(poster.size(), QSize(1920, 1080));

                const QString q = Framework::QuoteForShell(path);
                t.restart();
                // Placed before -i, -ss seeks in the input instead of decoding and dropping
                // everything up to that time. Each arg() fills the lowest place number left, so
                // the calls must keep the order %1, %2, %3.
                Framework::Shell::Run(QStringLiteral("%1 -v error -ss %2 -i %3 -frames:v 1 -f null -")
                                          .arg(Framework::QuoteForShell(ffmpeg)).arg(flow.at).arg(q));
                theirs.push_back(t.nsecsElapsed() / 1e6);
                t.restart();
                // From the second round on poster.jpg already exists; -y lets ffmpeg overwrite it
                // instead of asking.
                Framework::Shell::Run(QStringLiteral("%1 -v error -y -ss %2 -i %3 -frames:v 1 -f image2 %4")
                                          .arg(Framework::QuoteForShell(ffmpeg)).arg(flow.at).arg(q)
                                          .arg(Framework::QuoteForShell(home().path(QStringLiteral("poster.jpg")))));
                theirsJpeg.push_back(t.nsecsElapsed() / 1e6);
            }
            // The ratios are ffmpeg's median over ours, so above 1 means ours is faster: 60 ms
            // against 20 ms prints x3.0.
            std::printf("1080p H.264, key frame every %d frames, open + %s: ours %.1f ms; ffmpeg -ss -i -frames:v 1 "
                        "-f null %.1f ms (x%.1f), to a JPEG %.1f ms (x%.1f)\n",
                        gop, flow.what, median(ours), median(theirs), median(theirs) / median(ours),
                        median(theirsJpeg), median(theirsJpeg) / median(ours));
        }
    }
}

// Compares a step forward with a step back by time and by the decoder's own counters, read before
// and after each loop. The counters show whether a slow step comes from decoding many frames or
// from seeking.
TEST_F(Bench, DISABLED_SteppingCost) {
    const QString path = hdClip(250);
    ASSERT_FALSE(path.isEmpty());
    VideoPlay play(Movie::openAsMovie(path));
    ASSERT_TRUE(play.isValid());
    const auto &dec = *play.movie()->d_func()->decoder;
    // The frame at position 100 is fetched before the clock and the counter are read, so opening
    // and the long first decode stay out of the stepping figures.
    play.setCurrentTime(play.sampleDuration() * 100);
    play.frame();
    QElapsedTimer t;
    long long decoded = dec.framesDecoded();
    t.start();
    for (int i = 0; i < 50; ++i) {
        play.nextSample();
        // Fetching the picture after every step puts its decoding into the measured time and
        // count.
        play.frame();
    }
    const double next = t.nsecsElapsed() / 1e6 / 50;
    const double nextDecoded = double(dec.framesDecoded() - decoded) / 50;
    decoded = dec.framesDecoded();
    const long long seeks = dec.seeks();
    t.restart();
    // The forward loop ended near frame 150, so these ten steps cover about 149 down to 140, hence
    // "around frame 145" in the printed line.
    for (int i = 0; i < 10; ++i) {
        play.previousSample();
        play.frame();
    }
    std::printf("1080p H.264, one key frame in 250: next frame %.1f ms (%.1f frames decoded), previous frame "
                "around frame 145: %.0f ms (%.1f frames decoded, %.1f seeks)\n",
                next, nextDecoded, t.nsecsElapsed() / 1e6 / 10, double(dec.framesDecoded() - decoded) / 10,
                double(dec.seeks() - seeks) / 10);
}

TEST_F(Bench, DISABLED_Playback1080p25ForTenSeconds) {
    const QString path = hdClip(25);
    ASSERT_FALSE(path.isEmpty());
    for (const QSize size : {QSize(198, 132), QSize(960, 560)}) {
        MoviePlayer player;
        player.resize(size);
        player.show();
        ASSERT_TRUE(player.setMovieFile(path));
        int shown = 0;
        QObject::connect(player.videoPlay(), &VideoPlay::timeChanged, [&] { ++shown; });
        int stops = 0;
        // Connected before play(), so the stop that ends the wait below cannot be missed.
        QObject::connect(&player, &MoviePlayer::stopped, [&] { ++stops; });
        QElapsedTimer t;
        t.start();
        player.play();
        // Keeps events running while the film plays and gives up after 30 seconds, three times the
        // clip's length.
        ASSERT_TRUE(QtKitTest::waitFor([&] { return stops > 0; }, 30000));
        const double wall = t.nsecsElapsed() / 1e9;
        std::printf("playback of 10 s of 1080p25 H.264 in a %dx%d player: %.2f s of wall time, "
                    "%d frames dropped of 250\n",
                    size.width(), size.height(), wall, player.videoPlay()->droppedFrames());
        // Ten seconds of film may take at most one second extra. Dropped frames are printed but do
        // not fail the run.
        EXPECT_LT(wall, 11.0);
    }
}

namespace {

// The label and the spec's container can differ: the MTS and M2TS rows both use m2ts and differ in
// length, 20 s against 40 s.
struct ContainerClip {
    const char *container; // as the table names it
    TestSupport::ClipSpec spec;
};

// One clip of each kind of file a camera, a DVD or an encoder gives, long
// enough that the poster lies well inside it.
std::vector<ContainerClip> containerClips() {
    auto spec = [](const char *name, const char *container, int w, int h, double seconds, QStringList options,
                   const char *codec = "") {
        TestSupport::ClipSpec s;
        s.name = QStringLiteral("bench-") + QLatin1String(name);
        s.container = QLatin1String(container);
        s.width = w;
        s.height = h;
        s.duration = seconds;
        s.videoCodec = QLatin1String(codec);
        s.extraOutputOptions = options;
        return s;
    };
    const QStringList phone{QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-g"),
                            QStringLiteral("30"), QStringLiteral("-b:v"), QStringLiteral("8M")};
    // AVCHD: 1080i, B-frames, short groups of pictures, high bitrate.
    const QStringList avchd{QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-g"),
                            QStringLiteral("12"), QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-b:v"),
                            QStringLiteral("15M")};
    // DV takes only fixed frame sizes, here the PAL 720x576, and codes every frame by itself, so
    // it needs no key-frame options. For AVI, -vtag only changes the codec tag stored in the file.
    std::vector<ContainerClip> clips = {
        {"MP4", spec("mp4", "mp4", 1920, 1080, 20, phone)},
        {"MOV", spec("mov", "mov", 1920, 1080, 20, phone)},
        {"MTS", spec("mts", "m2ts", 1920, 1080, 20, avchd)},
        {"M2TS", spec("m2ts-40s", "m2ts", 1920, 1080, 40, avchd)},
        {"MPEG-PS", spec("ps", "mpg", 720, 576, 20,
                         {QStringLiteral("-g"), QStringLiteral("15"), QStringLiteral("-bf"), QStringLiteral("2"),
                          QStringLiteral("-b:v"), QStringLiteral("6M")})},
        {"DV", spec("dv", "dv", 720, 576, 20, {})},
        {"MKV", spec("mkv", "mkv", 1920, 1080, 20, phone)},
        {"AVI", spec("avi", "avi", 1280, 720, 20,
                     {QStringLiteral("-vtag"), QStringLiteral("XVID"), QStringLiteral("-bf"), QStringLiteral("2"),
                      QStringLiteral("-g"), QStringLiteral("250"), QStringLiteral("-q:v"), QStringLiteral("4")})},
    };
    // Taken by reference, since the flag must land in the table's own entries.
    for (ContainerClip &c : clips)
        c.spec.interlaced = c.spec.container == QLatin1String("m2ts"); // AVCHD is 1080i
    return clips;
}

} // namespace

// Opening a file and showing its poster frame, as the import does (isValid,
// then the poster), against an ffmpeg process asked for the frame at the same
// time, both decoding on one thread. Where the poster lies inside a group of
// pictures both decode from its key frame; in a transport stream ffmpeg
// starts at the first key frame after where its seek lands, which may be a
// frame later than the time asked for.
TEST_F(Bench, DISABLED_PosterPerContainerAgainstFfmpeg) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty());
    // A static setting, not tied to one Movie, so it must come before the first one is opened
    // below.
    QtKit::detail::VideoDecoder::setDefaultThreads(1);
    std::printf("| Container | Poster at | Ours | Frames we decode | ffmpeg | Ratio | Ours at 112x64 (import) | Ratio |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const ContainerClip &c : containerClips()) {
        const QString path = TestSupport::makeClip(c.spec);
        ASSERT_FALSE(path.isEmpty());
        // For a 20 s clip the second time is 10.3 s, about frame 257. With a key frame every 30
        // that is some 17 frames after the one at 240, so the decoder has real work to do.
        for (double at : {0.0, c.spec.duration / 2 + 0.3}) {
            std::vector<double> ours, theirs, small;
            long long decoded = 0;
            for (int i = 0; i < 9; ++i) {
                QElapsedTimer t;
                t.start();
                Movie movie(path);
                ASSERT_TRUE(movie.isValid()) << c.container;
                // Containers differ in time scale, so it is asked of the movie: at 90000 ticks a
                // second 10.3 s would be 927000.
                movie.setPosterTime(qint64(at * movie.timeScale()));
                const QImage poster = movie.posterFrame();
                ours.push_back(t.nsecsElapsed() / 1e6);
                ASSERT_FALSE(poster.isNull()) << c.container;
                // Read after the time is taken. Only the last round's count is kept, as each round
                // opens the same file at the same time.
                decoded = movie.d_func()->decoder->framesDecoded();

                // As the import takes it: converted straight to the thumbnail's size.
                t.restart();
                // A second Movie, so the frame decoded for the full-size poster cannot be reused
                // here.
                Movie thumb(path);
                ASSERT_TRUE(thumb.isValid());
                thumb.setPosterTime(qint64(at * thumb.timeScale()));
                ASSERT_FALSE(thumb.posterFrame(QSize(112, 64)).isNull());
                small.push_back(t.nsecsElapsed() / 1e6);

                QProcess p;
                t.restart();
                // Started directly with an argument list, so the path needs no quoting and no
                // shell start is timed. Both -threads and -ss stand before -i because they apply
                // to the input's decoding.
                p.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"),
                                 QStringLiteral("1"), QStringLiteral("-ss"), QString::number(at), QStringLiteral("-i"),
                                 path, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                 QStringLiteral("null"), QStringLiteral("-")});
                ASSERT_TRUE(p.waitForFinished(60000));
                theirs.push_back(t.nsecsElapsed() / 1e6);
                ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            }
            std::printf("| %s | %.1f s | %.1f ms | %lld | %.1f ms | ×%.1f | %.1f ms | ×%.1f |\n", c.container, at,
                        median(ours), decoded, median(theirs), median(theirs) / median(ours), median(small),
                        median(theirs) / median(small));
            // Shows each row as soon as it is measured, even when the output goes to a pipe or
            // file.
            std::fflush(stdout);
        }
    }
    // The setting outlives this test, so it is set again for whatever runs later in the same
    // process.
    QtKit::detail::VideoDecoder::setDefaultThreads(0);
}
