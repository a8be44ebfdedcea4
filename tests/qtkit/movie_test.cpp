// A movie opened for reading: what it reports and the frame it gives for a time.

#include "knownclips.h"
#include "qtkit/movie.h"
#include "qtkit/timerange.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace QtKitTest;
using QtKit::Movie;

namespace {

struct ClipCase {
    KnownClip clip;
    int timeScale;         // expected units per second
    qint64 frameDuration;  // expected units per frame
    bool exactTimestamps;  // the container stores every frame's start exactly
};

KnownClip plain(const char *name, const char *container, const char *rate = "25", const char *codec = "") {
    KnownClip c;
    c.name = QString::fromLatin1(name);
    c.container = QString::fromLatin1(container);
    c.rate = QString::fromLatin1(rate);
    c.videoCodec = QString::fromLatin1(codec);
    return c;
}

std::vector<ClipCase> clipCases() {
    return {
        {h264LongGop(), 12800, 512, true},             // the mp4 stream's own time base
        {mpeg2OpenGop(), 90000, 3600, true},           // program streams count in 90 kHz
        {mkvNtsc(), 90000, 3003, false},               // milliseconds cannot count 29.97 fps frames
        {plain("mkv-film", "mkv", "24000/1001"), 24000, 1001, false}, // nor can 90 kHz: the rate's own units
        {plain("avi-mpeg4", "avi"), 25, 1, true},      // one unit per frame
        {plain("ts-h264", "ts"), 90000, 3600, true},
        {plain("mov-mjpeg", "mov", "25", "mjpeg"), 12800, 512, true},
        // Bare streams: no index, no timestamps of their own.
        {plain("raw-h264", "h264"), 90000, 3600, false},
        {plain("raw-m2v", "m2v", "25", "mpeg2video"), 90000, 3600, false},
    };
}

void PrintTo(const ClipCase &c, std::ostream *out) {
    PrintTo(c.clip, out);
}

class MovieClips : public TestSupport::TempHomeTest, public ::testing::WithParamInterface<ClipCase> {};

} // namespace

TEST_P(MovieClips, ReportsItsShapeTimeAndFrameCount) {
    const ClipCase &c = GetParam();
    const QString path = makeKnownClip(c.clip);
    ASSERT_FALSE(path.isEmpty());
    const TestSupport::ProbeInfo probed = TestSupport::probe(path, true);
    ASSERT_TRUE(probed.ok);

    Movie movie(path);
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
    EXPECT_TRUE(movie.errorString().isEmpty());
    EXPECT_EQ(movie.width(), 160);
    EXPECT_EQ(movie.height(), 120);
    EXPECT_DOUBLE_EQ(movie.ratio(), 160.0 / 120.0);
    EXPECT_EQ(movie.timeScale(), c.timeScale);
    EXPECT_EQ(movie.frameDuration(), c.frameDuration);
    EXPECT_EQ(movie.frameCount(), probed.frames);
    EXPECT_NEAR(movie.durationInSeconds(), c.clip.duration, 0.06);
    EXPECT_NEAR(double(movie.duration()) / movie.timeScale(), movie.durationInSeconds(), 1e-9);

    const QList<QtKit::Track> tracks = movie.tracks();
    ASSERT_FALSE(tracks.isEmpty());
    EXPECT_EQ(tracks.first().type, QtKit::Track::Type::Video);
    EXPECT_EQ(movie.hasAudio(), c.clip.audioStreams > 0);
}

TEST_P(MovieClips, GivesTheFrameWhoseIntervalHoldsTheTime) {
    const ClipCase &c = GetParam();
    const QString path = makeKnownClip(c.clip);
    ASSERT_FALSE(path.isEmpty());
    Movie movie(path);
    ASSERT_TRUE(movie.isValid());
    const qint64 frames = movie.frameCount();
    const qint64 fd = movie.frameDuration();
    ASSERT_GT(frames, 10);

    // Backwards and forwards through the file, so both seeking and decoding on are used.
    const qint64 picks[] = {frames - 1, 0, 1, frames / 2, 7, frames - 2, frames / 2 + 1, 3};
    for (qint64 k : picks) {
        EXPECT_EQ(frameNumberOf(movie.frameAt(k * fd)), k) << "start of frame " << k;
        EXPECT_EQ(frameNumberOf(movie.frameAt(k * fd + fd / 2)), k) << "middle of frame " << k;
        if (c.exactTimestamps && k + 1 < frames) {
            EXPECT_EQ(frameNumberOf(movie.frameAt((k + 1) * fd - 1)), k) << "last unit of frame " << k;
        }
    }
    // Clamped at both ends.
    EXPECT_EQ(frameNumberOf(movie.frameAt(-5 * fd)), 0);
    EXPECT_EQ(frameNumberOf(movie.frameAt(movie.duration())), frames - 1);
    EXPECT_EQ(frameNumberOf(movie.frameAt(movie.duration() * 10)), frames - 1);
}

INSTANTIATE_TEST_SUITE_P(Containers, MovieClips, ::testing::ValuesIn(clipCases()),
                         [](const auto &info) {
                             QString n = info.param.clip.name;
                             return n.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

class MovieTest : public TestSupport::TempHomeTest {};

TEST_F(MovieTest, PosterFrameFollowsThePosterTime) {
    const QString path = makeKnownClip(h264LongGop());
    ASSERT_FALSE(path.isEmpty());
    Movie movie(path);
    ASSERT_TRUE(movie.isValid());
    EXPECT_EQ(movie.posterTime(), 0);
    EXPECT_EQ(frameNumberOf(movie.posterFrame()), 0);
    EXPECT_EQ(movie.posterFrame().size(), QSize(160, 120));

    // As the frame viewer sets it: frame n shown at n times the frame's length.
    for (qint64 n : {1, 42, 99, 17}) {
        movie.setPosterTime(n * movie.frameDuration());
        EXPECT_EQ(movie.posterTime(), n * movie.frameDuration());
        EXPECT_EQ(frameNumberOf(movie.posterFrame()), n) << n;
    }
    movie.setPosterTime(100 * movie.frameDuration()); // one past the last
    EXPECT_EQ(frameNumberOf(movie.posterFrame()), 99);
}

// Bare streams keep no index: their length is found by reading the file
// again to its end, and the movie still describes the streams it has.
TEST_F(MovieTest, BareStreamsOpenWithTheirLengthAndTrack) {
    const struct {
        KnownClip clip;
        const char *codec;
    } cases[] = {{plain("raw-h264", "h264"), "h264"}, {plain("raw-m2v", "m2v", "25", "mpeg2video"), "mpeg2video"}};
    for (const auto &c : cases) {
        const QString path = makeKnownClip(c.clip);
        ASSERT_FALSE(path.isEmpty());
        for (int again = 0; again < 3; ++again) {
            Movie movie(path);
            ASSERT_TRUE(movie.isValid()) << c.codec;
            EXPECT_NEAR(movie.durationInSeconds(), c.clip.duration, 0.06) << c.codec;
            EXPECT_EQ(movie.frameCount(), 50) << c.codec;
            const QList<QtKit::Track> tracks = movie.tracks();
            ASSERT_EQ(tracks.size(), 1) << c.codec;
            EXPECT_EQ(tracks.first().type, QtKit::Track::Type::Video) << c.codec;
            EXPECT_EQ(tracks.first().codec, QString::fromLatin1(c.codec));
        }
    }
}

TEST_F(MovieTest, ListsItsTracksWithTheirKinds) {
    TestSupport::ClipSpec spec;
    spec.container = QStringLiteral("mkv");
    spec.audioStreams = 2;
    spec.subtitle = true;
    spec.duration = 1.0;
    spec.name = QStringLiteral("tracks");
    const QString path = TestSupport::makeClip(spec);
    ASSERT_FALSE(path.isEmpty());
    Movie movie(path);
    ASSERT_TRUE(movie.isValid());
    QStringList kinds;
    for (const QtKit::Track &t : movie.tracks())
        kinds << QStringLiteral("%1:%2").arg(int(t.type)).arg(t.codec);
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("0:h264"), QStringLiteral("1:aac"), QStringLiteral("1:aac"),
                                  QStringLiteral("2:subrip")}));
    EXPECT_TRUE(movie.hasAudio());
}

TEST_F(MovieTest, ANameIsOnlyAName) {
    // Names libavformat would read as protocols or that a shell would expand.
    const QString clip = makeKnownClip(mkvNtsc());
    ASSERT_FALSE(clip.isEmpty());
    for (const QString &name : {QStringLiteral("concat:a.mkv|b.mkv"), QStringLiteral("http:x.mkv"),
                                QStringLiteral("a\"$(touch pwned)`id`.mkv")}) {
        const QString path = TestSupport::copyClipTo(clip, home().path(QStringLiteral("films/")) + name);
        Movie movie(path);
        EXPECT_TRUE(movie.isValid()) << name.toStdString();
        EXPECT_EQ(frameNumberOf(movie.frameAt(movie.frameDuration() * 5)), 5);
    }
    EXPECT_FALSE(QFile::exists(home().path(QStringLiteral("films/pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

// ---------------------------------------------------------------------------
// Bad input: never valid or a failure reported, never a crash or a hang.

TEST_F(MovieTest, FilesThatAreNoMovieAreNotValid) {
    const QString good = makeKnownClip(h264LongGop());
    ASSERT_FALSE(good.isEmpty());
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    TestSupport::ClipSpec audioOnly;
    audioOnly.name = QStringLiteral("audio-only");
    audioOnly.duration = 1.0;
    audioOnly.extraOutputOptions = {QStringLiteral("-vn")};
    const QString sound = TestSupport::makeClip(audioOnly);
    ASSERT_FALSE(sound.isEmpty());

    QByteArray noise(200000, Qt::Uninitialized);
    QRandomGenerator rng(1234);
    for (char &b : noise)
        b = char(rng.bounded(256));

    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"missing file", home().path(QStringLiteral("nothing.mov"))},
        {"zero-length file", TestSupport::writeFile(home().path(QStringLiteral("empty.mov")), QByteArray())},
        {"random bytes named .mov", TestSupport::writeFile(home().path(QStringLiteral("noise.mov")), noise)},
        {"mp4 cut before its index", TestSupport::writeFile(home().path(QStringLiteral("cut.mp4")), bytes.left(bytes.size() / 2))},
        {"a header and nothing else", TestSupport::writeFile(home().path(QStringLiteral("head.mp4")), bytes.left(64))},
        {"sound without picture", sound},
        {"a folder", QDir(home().path(QStringLiteral("folder.mov"))).path()},
    };
    QDir().mkpath(home().path(QStringLiteral("folder.mov")));
    for (const auto &c : cases) {
        Movie movie(c.path);
        EXPECT_FALSE(movie.isValid()) << c.what;
        EXPECT_FALSE(movie.errorString().isEmpty()) << c.what;
        EXPECT_TRUE(movie.posterFrame().isNull()) << c.what;
        EXPECT_EQ(movie.timeScale(), 0) << c.what;
        EXPECT_EQ(movie.frameCount(), 0) << c.what;
        EXPECT_EQ(Movie::openAsMovie(c.path), nullptr) << c.what;
    }
}

TEST_F(MovieTest, ATruncatedStreamPlaysWhatItHas) {
    // A stream format keeps no index at its end: cut short it still opens,
    // and asking past what is left gives the last frame there is.
    const QString good = makeKnownClip(mpeg2OpenGop());
    ASSERT_FALSE(good.isEmpty());
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString cut = TestSupport::writeFile(home().path(QStringLiteral("cut.mpg")), source.read(source.size() / 2));
    Movie movie(cut);
    ASSERT_TRUE(movie.isValid());
    const int last = frameNumberOf(movie.frameAt(movie.duration()));
    EXPECT_GT(last, 10);
    EXPECT_LT(last, 60);
    EXPECT_EQ(frameNumberOf(movie.frameAt(movie.frameDuration() * 4)), 4);
}

TEST_F(MovieTest, AFileDeletedWhileOpenStaysReadableUntilDropped) {
    const QString clip = makeKnownClip(h264LongGop());
    ASSERT_FALSE(clip.isEmpty());
    const QString path = TestSupport::copyClipTo(clip, home().path(QStringLiteral("gone.mp4")));
    auto movie = Movie::openAsMovie(path);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(QFile::remove(path));
    // The open file goes on serving the movie that holds it...
    movie->setPosterTime(60 * movie->frameDuration());
    EXPECT_EQ(frameNumberOf(movie->posterFrame()), 60);
    // ...while opening the name again finds nothing.
    EXPECT_FALSE(Movie(path).isValid());
}

TEST(TimeRange, SecondsFollowTheTimeScale) {
    const struct {
        QTPlgTimeRange64 range;
        double start, length, end;
    } cases[] = {
        {QTPlgTimeRange64(), 0, 0, 0},                             // made empty: no time scale at all
        {QTPlgTimeRange64(1200, 600, 0), 0, 0, 0},                 // no division by zero
        {QTPlgTimeRange64(1200, 600, 600), 2, 1, 3},
        {QTPlgTimeRange64(25600, 12800 * 2.5, 12800), 2, 2.5, 4.5},
        {QTPlgTimeRange64(3003, 3003, 90000), 3003 / 90000.0, 3003 / 90000.0, 6006 / 90000.0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(c.range.startInSeconds(), c.start);
        EXPECT_DOUBLE_EQ(c.range.lengthInSeconds(), c.length);
        EXPECT_DOUBLE_EQ(c.range.endRngInSeconds(), c.end);
        EXPECT_DOUBLE_EQ(c.range.endRng(), c.range.start + c.range.length);
    }
    // A copy is a range of its own.
    QTPlgTimeRange64 a(10, 20, 30);
    QTPlgTimeRange64 b = a;
    b.length = 5;
    EXPECT_EQ(a.length, 20);
    EXPECT_FALSE(a == b);
}
