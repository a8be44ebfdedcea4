// The movie writer on real clips: every codec type it offers, the sizes it
// makes legal, the sound it copies, and the files it refuses to make.

#include "qtkit/codeclist.h"
#include "qtkit/framereader.h"
#include "qtkit/moviewriter.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <sys/resource.h>

using namespace QtKit;
using TestSupport::ClipSpec;

namespace {

// Each test makes its clips and movies under a temporary home. Most follow one path: a generated
// clip goes through FrameReader into MovieWriter, and the result is probed or decoded again, so
// the checks rest on the finished file and not only on what the writer says of itself.
class MovieWriterTest : public TestSupport::TempHomeTest {};

// Ten frames at 25 with a stereo tone, 160x120.
QString tenFrames() {
    ClipSpec s;
    s.width = 160;
    s.height = 120;
    // At 25 pictures a second, 0.4 s is the ten frames that the duration check of the codec test
    // counts on.
    s.duration = 0.4;
    s.container = QStringLiteral("mov");
    s.name = QStringLiteral("ten");
    return TestSupport::makeClip(s);
}

// Copies every picture of a clip into a new movie with its sound.
QString writeAll(const QString &clip, const QString &out, const VideoCompression &c, QString *error = nullptr,
                 QSize size = QSize()) {
    // A clip that cannot be read also gives an empty path, but leaves *error as it was; only the
    // writer's failures fill it.
    auto reader = FrameReader::open(clip);
    if (!reader)
        return QString();
    MovieWriter writer;
    // A default QSize is invalid (-1 x -1), which here means the clip's own size.
    const QSize wanted = size.isValid() ? size : reader->size();
    if (!writer.open(out, c, wanted, rationalRate(reader->frameRate()))) {
        if (error)
            *error = writer.errorString();
        return QString();
    }
    // Sound is added once the movie is open and before the first picture. Clips made without audio
    // streams pass through here as well.
    writer.addSoundTracks(clip, reader->firstTime());
    // A refused picture only ends the loop. The failure is reported by finish() below, which must
    // therefore be called even after a failed append.
    while (reader->next())
        if (!writer.appendPicture(reader->picture()))
            break;
    if (!writer.finish()) {
        if (error)
            *error = writer.errorString();
        return QString();
    }
    return out;
}

} // namespace

TEST_F(MovieWriterTest, EveryTypeWritesItsCodecTagSizeAndRateWithTheSoundCopied) {
    const QString clip = tenFrames();
    ASSERT_FALSE(clip.isEmpty());
    // The DV rows show that the codec can overrule the request: the clip is 160x120 at 25, yet the
    // movie comes out as 720x576 at 25 or 720x480 at 30000/1001. The type is a four-character
    // code, so the trailing space in "rle " and "dvc " is part of it.
    struct Case {
        const char *type, *codec, *tag;
        int width, height;
        const char *rate;
    } cases[] = {
        {"mjpa", "mjpeg", "mjpa", 160, 120, "25/1"},
        {"rle ", "qtrle", "rle ", 160, 120, "25/1"},
        {"apcs", "prores", "apcs", 160, 120, "25/1"},
        {"apcn", "prores", "apcn", 160, 120, "25/1"},
        {"apch", "prores", "apch", 160, 120, "25/1"},
        {"cvid", "cinepak", "cvid", 160, 120, "25/1"},
        {"mp4v", "mpeg4", "mp4v", 160, 120, "25/1"},
        {"avc1", "h264", "avc1", 160, 120, "25/1"},
        {"dvcp", "dvvideo", "dvcp", 720, 576, "25/1"},
        {"dvpp", "dvvideo", "dvpp", 720, 576, "25/1"},
        {"dv5p", "dvvideo", "dv5p", 720, 576, "25/1"},
        {"dvc ", "dvvideo", "dvc ", 720, 480, "30000/1001"},
        {"dv5n", "dvvideo", "dv5n", 720, 480, "30000/1001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        QString why;
        // The space is trimmed for the file name only; the compression below gets the full four
        // characters.
        const QString out = writeAll(clip, home().path(QStringLiteral("out/%1.mov").arg(QString::fromLatin1(c.type).trimmed())),
                                     {QString::fromLatin1(c.type), 80}, &why);
        ASSERT_FALSE(out.isEmpty()) << why.toStdString();
        const auto info = TestSupport::probe(out);
        ASSERT_TRUE(info.ok);
        const auto *v = info.first(QStringLiteral("video"));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->codec, QString::fromLatin1(c.codec));
        EXPECT_EQ(v->tag, QString::fromLatin1(c.tag));
        EXPECT_EQ(v->width, c.width);
        EXPECT_EQ(v->height, c.height);
        EXPECT_EQ(v->rate, QString::fromLatin1(c.rate));
        // Only the 480-line rows run at 29.97. Ten pictures then last about 0.33 s instead of 0.4
        // s, and the tolerance is two frames of the rate in question.
        const double frame = 1.0 / (c.height == 480 ? 29.97 : 25.0);
        EXPECT_NEAR(v->duration, 10 * frame, 2 * frame); // one picture, one frame
        // Asserted before the stream is dereferenced in the next check.
        ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
        EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QStringLiteral("aac")); // copied, not encoded
        // Sound and pictures are decoded apart, so a failure tells which stream is broken.
        EXPECT_TRUE(TestSupport::decodesCleanly(out, QStringLiteral("0:a")));
        EXPECT_TRUE(TestSupport::decodesCleanly(out, QStringLiteral("0:v")));
    }
}

TEST_F(MovieWriterTest, BestQualityMakesABiggerFileThanLowQuality) {
    ClipSpec s;
    s.width = 320;
    s.height = 240;
    s.duration = 0.4;
    // Without sound, the difference in file size comes from the pictures.
    s.audioStreams = 0;
    // Noise that changes from picture to picture is hard to compress, which gives the quality
    // setting something to discard; flat pictures could come out nearly the same size at both
    // settings.
    s.extraVideoFilter = QStringLiteral("noise=alls=30:allf=t");
    s.name = QStringLiteral("noisy");
    const QString clip = TestSupport::makeClip(s);
    for (const char *type : {"mjpa", "mp4v", "avc1", "apcn"}) {
        // Both names are used again for the next type, so the sizes have to be compared within the
        // same round.
        const QString hi = writeAll(clip, home().path(QStringLiteral("hi.mov")), {QString::fromLatin1(type), 100});
        const QString lo = writeAll(clip, home().path(QStringLiteral("lo.mov")), {QString::fromLatin1(type), 30});
        // A missing file has size 0, so a failed write must stop the test before the comparison.
        ASSERT_FALSE(hi.isEmpty() || lo.isEmpty()) << type;
        EXPECT_GT(QFileInfo(hi).size(), QFileInfo(lo).size()) << type;
    }
}

TEST_F(MovieWriterTest, OddSizesAreScaledOnBlackToWhatTheEncoderTakes) {
    ClipSpec s;
    s.width = 641;
    s.height = 361;
    s.duration = 0.2;
    s.container = QStringLiteral("mkv");
    s.videoCodec = QStringLiteral("ffv1"); // keeps the odd size
    s.extraVideoFilter = QStringLiteral("format=rgb24"); // which testsrc2's 4:2:0 would make even
    s.name = QStringLiteral("odd");
    const QString clip = TestSupport::makeClip(s);
    // Three of the types bring 641 x 361 down to 640 x 360, while "rle " takes odd sides as they
    // are. 640 and 360 are multiples of 4 as well as of 2, so these rows do not tell which of the
    // two steps a codec asks for.
    struct Case {
        const char *type;
        int w, h;
    } cases[] = {{"avc1", 640, 360}, {"cvid", 640, 360}, {"rle ", 641, 361}, {"mjpa", 640, 360}};
    for (const Case &c : cases) {
        QString why;
        const QString out = writeAll(clip, home().path(QStringLiteral("odd.mov")), {QString::fromLatin1(c.type), 50}, &why);
        ASSERT_FALSE(out.isEmpty()) << c.type << " " << why.toStdString();
        const auto info = TestSupport::probe(out);
        const auto *v = info.first(QStringLiteral("video"));
        // Stops here when the movie has no video stream, since the checks below dereference it.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->width, c.w) << c.type;
        EXPECT_EQ(v->height, c.h) << c.type;
    }
}

TEST_F(MovieWriterTest, SoundLongerThanThePicturesIsCopiedWhole) {
    ClipSpec s;
    s.width = 160;
    s.height = 120;
    // This sets the length of the sound. The trim below is a video filter, so it shortens the
    // pictures alone to 0.5 s.
    s.duration = 1.0;
    s.container = QStringLiteral("mov");
    s.name = QStringLiteral("longsound");
    // The pictures stop half a second before the sound.
    s.extraVideoFilter = QStringLiteral("trim=duration=0.5");
    const QString clip = TestSupport::makeClip(s);
    ASSERT_FALSE(clip.isEmpty());
    const QString out = writeAll(clip, home().path(QStringLiteral("long.mov")), {QStringLiteral("mp4v"), 80});
    ASSERT_FALSE(out.isEmpty());
    const auto info = TestSupport::probe(out);
    // The tolerance of 0.08 s is two frames at 25. The sound must still last its full second: a
    // writer that cut it at the last picture would give about 0.5 s.
    EXPECT_NEAR(info.first(QStringLiteral("video"))->duration, 0.5, 0.08);
    EXPECT_NEAR(info.first(QStringLiteral("audio"))->duration, 1.0, 0.1);
    EXPECT_TRUE(TestSupport::decodesCleanly(out, QStringLiteral("0:a")));
}

TEST_F(MovieWriterTest, RefusalsAndFailuresAreReported) {
    // One writer takes all the refusals in turn: an unknown type, a rate of zero, a width of zero
    // and a folder that does not exist. A failed open() may thus be followed by another on the
    // same object.
    MovieWriter w;
    EXPECT_FALSE(w.open(home().path(QStringLiteral("a.mov")), {QStringLiteral("jpeg"), 50}, {160, 120}, {25, 1}));
    EXPECT_FALSE(w.errorString().isEmpty());
    EXPECT_FALSE(w.open(home().path(QStringLiteral("a.mov")), {QStringLiteral("avc1"), 50}, {160, 120}, {0, 1}));
    EXPECT_FALSE(w.open(home().path(QStringLiteral("a.mov")), {QStringLiteral("avc1"), 50}, {0, 120}, {25, 1}));
    // The writer does not create missing folders; it refuses and gives a reason.
    EXPECT_FALSE(w.open(home().home() + QStringLiteral("/missing/folder/a.mov"), {QStringLiteral("avc1"), 50}, {160, 120}, {25, 1}));
    EXPECT_FALSE(w.errorString().isEmpty());
    // A name that looks like a protocol is only a file's name.
    MovieWriter named;
    const QString odd = home().path(QStringLiteral("concat:a|b.mov"));
    ASSERT_TRUE(named.open(odd, {QStringLiteral("mjpa"), 50}, {64, 48}, {25, 1})) << named.errorString().toStdString();
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    EXPECT_TRUE(named.appendPicture(red));
    EXPECT_TRUE(named.finish());
    // Looks for the exact name on disk, which would be missing had part of it been taken as a
    // prefix or a separator.
    EXPECT_TRUE(QFileInfo(odd).size() > 0);
    // Nothing appended: no movie.
    MovieWriter empty;
    ASSERT_TRUE(empty.open(home().path(QStringLiteral("e.mov")), {QStringLiteral("mjpa"), 50}, {64, 48}, {25, 1}));
    EXPECT_FALSE(empty.finish());
}

// Pictures are converted and encoded a few behind the caller: each must
// still land in its own frame, in order, as it was when appended, with the
// PCM sound appended between them in step. One image is drawn into again
// after each append; the lossless "rle " codec gives the colours back.
TEST_F(MovieWriterTest, QueuedPicturesKeepTheirOrderAndContentBetweenTheSound) {
    const int count = 40;
    // Red rises by 6 per picture, so no two pictures share a colour and a swap or a repeat shows.
    // The formula holds up to k = 42, where red is 252; past that it would leave the 0 to 255
    // range. The last one used, k = 39, gives 234, 60 and 163.
    const auto colour = [](int k) { return qRgb(k * 6, 255 - k * 5, (k * 37) % 256); };
    const QString path = home().path(QStringLiteral("order.mov"));
    {
        // The inner scope destroys the writer before the same file is opened for reading.
        MovieWriter writer;
        ASSERT_TRUE(writer.open(path, {QStringLiteral("rle "), 100}, {64, 48}, {25, 1})) << writer.errorString().toStdString();
        ASSERT_TRUE(writer.addPcmSoundTrack());
        QImage canvas(64, 48, QImage::Format_RGB32);
        // Interleaved stereo: 1920 sample pairs for each picture. Forty pictures make 76800 pairs,
        // which at 48000 a second is the 1.6 s expected below.
        std::vector<int16_t> sound(1920 * 2, 1000);
        for (int k = 0; k < count; ++k) {
            // Overwrites the image just handed over. A queue that held on to the pixels' address
            // instead of their content would show later colours in earlier frames.
            canvas.fill(colour(k));
            ASSERT_TRUE(writer.appendPicture(canvas)) << k;
            ASSERT_TRUE(writer.appendSound(sound.data(), 1920)) << k;
        }
        // Both counters are read before finish(), so they already cover everything appended.
        EXPECT_EQ(writer.frames(), count);
        EXPECT_EQ(writer.soundFrames(), 1920LL * count);
        ASSERT_TRUE(writer.finish()) << writer.errorString().toStdString();
    }
    auto reader = FrameReader::open(path);
    ASSERT_TRUE(reader);
    int k = 0;
    while (reader->next()) {
        // Catches surplus frames as they come; the comparison of k with count after the loop
        // catches missing ones.
        ASSERT_LT(k, count);
        const QImage picture = reader->picture();
        // Two opposite corners and the centre, so a shifted or partly filled picture is noticed.
        // The mask leaves the alpha byte out of the comparison.
        for (const QPoint at : {QPoint(0, 0), QPoint(32, 24), QPoint(63, 47)})
            EXPECT_EQ(picture.pixel(at) & 0xffffff, colour(k) & 0xffffff) << "frame " << k;
        ++k;
    }
    EXPECT_EQ(k, count);
    const auto info = TestSupport::probe(path);
    ASSERT_NE(info.first(QStringLiteral("audio")), nullptr);
    // 40 / 25 = 1.6 s, to within a quarter of one frame, so a single lost or doubled block of
    // sound would fail.
    EXPECT_NEAR(info.first(QStringLiteral("audio"))->duration, count / 25.0, 0.01);
    EXPECT_TRUE(TestSupport::decodesCleanly(path, QStringLiteral("0:a")));
}

// A file that stops taking data part way (a full disk, here a file size
// limit) fails the appends within a few pictures, not at the end; finish()
// gives the reason. A writer left without finish() with pictures queued
// ends its thread and returns.
TEST_F(MovieWriterTest, AFailedWriteStopsTheAppendsSoonAndAnAbandonedWriterNeverHangs) {
    // Two noises in turn: every picture differs from the one before.
    QImage noises[2] = {QImage(320, 240, QImage::Format_RGB32), QImage(320, 240, QImage::Format_RGB32)};
    // A fixed seed gives the same noise on every run. The unsigned product wraps around by
    // definition, and the shift keeps the upper 24 bits because the low bits of such a generator
    // repeat quickly.
    quint32 seed = 1;
    for (QImage &n : noises)
        for (int y = 0; y < n.height(); ++y)
            for (int x = 0; x < n.width(); ++x)
                n.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    const QImage &noise = noises[0];

    {
        // Each picture is some 230 kB in "rle ": the second one meets the limit.
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // writer can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        // Only the soft limit is lowered; the hard one stays, so the process may raise it again.
        // 300000 bytes hold the first picture of 320 * 240 * 3 = 230400 bytes but not a second.
        limited.rlim_cur = 300000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The limit and the signal handler belong to the whole process. The guard puts them back
        // even when an ASSERT leaves the test early; otherwise later tests would write under the
        // limit.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, oldHandler);
        });
        // Declared after the guard, so it is destroyed first, while the limit still holds.
        MovieWriter full;
        ASSERT_TRUE(full.open(home().path(QStringLiteral("full.mov")), {QStringLiteral("rle "), 100}, noise.size(), {25, 1}));
        int accepted = 0;
        // The cap of 100 ends the loop even if no append ever fails. An accepted picture may still
        // be waiting in the queue, which is why a few more than the one that fits may pass.
        while (accepted < 100 && full.appendPicture(noises[accepted % 2]))
            ++accepted;
        EXPECT_GE(accepted, 1);
        EXPECT_LT(accepted, 20);
        // The failure is lasting: another append is refused too, and finish() cannot turn it into
        // success.
        EXPECT_FALSE(full.appendPicture(noise));
        EXPECT_FALSE(full.finish());
        EXPECT_TRUE(full.errorString().contains(QStringLiteral("écriture"))) << full.errorString().toStdString();
    }

    const QString path = home().path(QStringLiteral("abandoned.mov"));
    {
        // Leaves its scope without finish(), so the destructor has to deal with whatever is still
        // queued.
        MovieWriter abandoned;
        ASSERT_TRUE(abandoned.open(path, {QStringLiteral("avc1"), 100}, noise.size(), {25, 1}));
        for (int k = 0; k < 12; ++k)
            ASSERT_TRUE(abandoned.appendPicture(noise));
    }
    // Opened again, a writer starts a new file and forgets the old one's queue.
    MovieWriter reused;
    ASSERT_TRUE(reused.open(path, {QStringLiteral("mjpa"), 50}, noise.size(), {25, 1}));
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(reused.appendPicture(noise));
    // Opens the same path while the first movie is unfinished. The 320 x 240 picture appended next
    // also shows that a picture need not have the movie's size.
    ASSERT_TRUE(reused.open(path, {QStringLiteral("mjpa"), 50}, {64, 48}, {25, 1}));
    ASSERT_TRUE(reused.appendPicture(noise));
    ASSERT_TRUE(reused.finish()) << reused.errorString().toStdString();
    const auto info = TestSupport::probe(path, true);
    ASSERT_NE(info.first(QStringLiteral("video")), nullptr);
    // A width of 64 belongs to the second open(), and the single frame proves that none of the six
    // earlier pictures slipped into the new movie.
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 64);
    EXPECT_EQ(info.frames, 1);
}
