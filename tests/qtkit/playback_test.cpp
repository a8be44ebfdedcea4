// The playback thread on its own: pictures in order, sound lined up with them.

#include "ffmpegframes.h"
#include "knownclips.h"
#include "qtkit/audiooutput.h"
#include "qtkit/movie_p.h"
#include "qtkit/playback.h"
#include "support/temphome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace QtKitTest;
using namespace QtKit::detail;
using QtKit::Movie;

namespace {

class PlaybackTest : public TestSupport::TempHomeTest {};

// Takes every frame in turn, each at its own time, as fast as they come.
std::vector<PlaybackWorker::Frame> drain(PlaybackWorker &worker, qint64 start, qint64 frameDuration) {
    std::vector<PlaybackWorker::Frame> frames;
    for (int spins = 0; spins < 5000 && !worker.exhausted(); ++spins) {
        PlaybackWorker::Frame f;
        if (worker.takeDue(start + qint64(frames.size()) * frameDuration, &f))
            frames.push_back(f);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return frames;
}

// The frame due at now, waiting for the thread to bring one.
bool waitForFrame(PlaybackWorker &worker, qint64 now, PlaybackWorker::Frame *out) {
    for (int spins = 0; spins < 2000; ++spins) {
        if (worker.takeDue(now, out))
            return true;
        if (worker.exhausted())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

TEST_F(PlaybackTest, SoundStartsWithThePictureAndLastsAsLong) {
    KnownClip clip = h264LongGop(); // 4 s with a 440 Hz tone
    auto movie = Movie::openAsMovie(makeKnownClip(clip));
    ASSERT_TRUE(movie && movie->hasAudio());
    Movie::Private *d = movie->d_func();

    const int rate = 44100, channels = 2; // not the file's 48 kHz: resampled
    auto buffer = std::make_shared<AudioBuffer>(rate * channels * 2);
    PlaybackSetup setup;
    setup.file = d->file;
    setup.map = d->map;
    setup.frameDuration = d->frameDuration;
    setup.startTime = 3 * d->map.timeScale; // the last second
    setup.outputSize = QSize(80, 60);
    setup.audioStream = d->audioStream;
    setup.audioRate = rate;
    setup.audioChannels = channels;
    setup.audio = buffer;

    PlaybackWorker worker(setup);
    const std::vector<PlaybackWorker::Frame> frames = drain(worker, setup.startTime, setup.frameDuration);
    ASSERT_TRUE(worker.exhausted());
    // Dropped frames come only from a clock that overtakes them; this one never did.
    ASSERT_EQ(frames.size(), 25u);
    EXPECT_EQ(worker.dropped(), 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frameNumberOf(frames[i].image), 75 + int(i));
        EXPECT_EQ(frames[i].image.size(), QSize(80, 60));
    }
    EXPECT_EQ(frames.front().time, setup.startTime);

    // One second of sound, give or take a frame of the codec.
    const double seconds = double(buffer->buffered()) / (rate * channels * 2);
    EXPECT_NEAR(seconds, 1.0, 0.05);
    // And it is the tone, not silence.
    ASSERT_TRUE(buffer->open(QIODevice::ReadOnly));
    QByteArray pcm = buffer->read(rate * channels * 2 / 10);
    const auto *s = reinterpret_cast<const int16_t *>(pcm.constData());
    double energy = 0;
    for (int i = 0; i < pcm.size() / 2; ++i)
        energy += double(s[i]) * s[i];
    EXPECT_GT(std::sqrt(energy / (pcm.size() / 2)), 1000.0);
}

TEST_F(PlaybackTest, ALateClockSkipsFramesInsteadOfFallingBehind) {
    auto movie = Movie::openAsMovie(makeKnownClip(mpeg2OpenGop()));
    ASSERT_TRUE(movie);
    Movie::Private *d = movie->d_func();
    PlaybackSetup setup;
    setup.file = d->file;
    setup.map = d->map;
    setup.frameDuration = d->frameDuration;
    PlaybackWorker worker(setup);
    // The clock is already at 2 s: what is due is frame 50, and the ones
    // before it are never shown.
    const qint64 now = 2 * d->map.timeScale;
    worker.setClock(now);
    PlaybackWorker::Frame f;
    ASSERT_TRUE(waitForFrame(worker, now, &f));
    int last = frameNumberOf(f.image);
    while (last < 50 && waitForFrame(worker, now, &f))
        last = frameNumberOf(f.image);
    EXPECT_EQ(last, 50);
    EXPECT_GE(worker.dropped(), 40);
}

namespace {

// Where a loud sound first rises in what the playback thread gives for a
// movie played from a time (in seconds), in seconds from that time; -1 when
// there is none.
double soundOnset(Movie &movie, double from) {
    Movie::Private *d = movie.d_func();
    const int rate = 48000;
    auto buffer = std::make_shared<AudioBuffer>(rate * 2);
    PlaybackSetup setup;
    setup.file = d->file;
    setup.map = d->map;
    setup.frameDuration = d->frameDuration;
    setup.startTime = qint64(from * d->map.timeScale);
    setup.outputSize = QSize(16, 12);
    setup.audioStream = d->audioStream;
    setup.audioRate = rate;
    setup.audioChannels = 1;
    setup.audio = buffer;
    PlaybackWorker worker(setup);
    drain(worker, setup.startTime, setup.frameDuration);
    if (!buffer->open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pcm = buffer->read(buffer->buffered());
    const auto *s = reinterpret_cast<const int16_t *>(pcm.constData());
    for (int i = 0; i < pcm.size() / 2; ++i)
        if (std::abs(s[i]) > 8000)
            return double(i) / rate;
    return -1;
}

} // namespace

// The sound of a clip cut by stream copy or of a recording begun mid-stream
// plays with the picture: a click 3 s into the original is heard when the
// picture of 3 s is shown, whatever the hidden pre-roll or where the file begins.
TEST_F(PlaybackTest, SoundOfACutClipKeepsInStepWithThePicture) {
    auto original = [](const char *extension) {
        return derivedClip(QStringLiteral("aevalsrc='if(between(t,3,3.05),0.8*sin(2*PI*1000*t),0)':s=48000:d=4"),
                           QStringLiteral("click-at-3s"),
                           {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc2=s=160x120:r=30:d=4"), QStringLiteral("-f"), QStringLiteral("lavfi")},
                           {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("30"),
                            QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac")},
                           QLatin1String(extension));
    };
    const QString mp4 = original("mp4");
    const QString ts = original("ts");
    // A transport stream keeps its clock when cut: time 0 of each movie in
    // that clock tells how far the click lies from it.
    auto clockAtZero = [](Movie &movie) {
        return double(movie.d_func()->decoder->format()->start_time) / AV_TIME_BASE + movie.startInFile();
    };
    auto whole = Movie::openAsMovie(ts);
    ASSERT_TRUE(whole && whole->hasAudio());
    const double clickInWhole = soundOnset(*whole, 0);
    EXPECT_NEAR(clickInWhole, 3.0, 0.05);
    struct Case {
        const char *what;
        QString path;
    } cases[] = {
        {"mov cut at 1.5 s", derivedClip(mp4, QStringLiteral("click-trimmed"), {QStringLiteral("-ss"), QStringLiteral("1.5")},
                                         {QStringLiteral("-c"), QStringLiteral("copy")}, QStringLiteral("mov"))},
        {"mp4 cut at 1.5 s", derivedClip(mp4, QStringLiteral("click-trimmed"), {QStringLiteral("-ss"), QStringLiteral("1.5")},
                                         {QStringLiteral("-c"), QStringLiteral("copy")}, QStringLiteral("mp4"))},
        {"ts begun mid-stream", tailOfClip(ts, QStringLiteral("click-ts-tail"), 0.3, 188)},
    };
    for (const Case &c : cases) {
        auto movie = Movie::openAsMovie(c.path);
        ASSERT_TRUE(movie && movie->hasAudio()) << c.what;
        const double click = c.path.endsWith(QStringLiteral(".ts"))
                                 ? clickInWhole - (clockAtZero(*movie) - clockAtZero(*whole))
                                 : 1.5;
        ASSERT_GT(click, 0.3) << c.what;
        for (const double from : {0.0, 0.25}) {
            EXPECT_NEAR(soundOnset(*movie, from), click - from, 0.02) << c.what << " from " << from;
        }
    }
}
