// Files shaped as cameras, phones and cutting tools write them, each frame
// checked against what ffmpeg shows at the same time: the conversions of the
// cut and preview windows take the movie layer's times to ffmpeg.

#include "ffmpegframes.h"
#include "knownclips.h"
#include "qtkit/movie.h"
#include "qtkit/videoplay.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <functional>

using namespace QtKitTest;
using QtKit::Movie;
using QtKit::VideoPlay;

namespace {

// Makes clips of many shapes whose pictures carry their own frame number, and holds Movie and
// VideoPlay to the frames ffmpeg gives for the same file. shapes() pairs a name with a function
// that makes the clip; the fixture runs that function, reads ffmpeg's frames as the reference and
// opens the movie. The tests then turn a reference frame's time into movie time with timeOf and
// compare numbers, corners and times, whether frames are asked for by time or reached by stepping.
QString numbered(const char *name, const char *container, std::function<void(TestSupport::ClipSpec &)> adjust = {}) {
    TestSupport::ClipSpec spec;
    spec.name = QStringLiteral("shape-") + QLatin1String(name);
    spec.container = QLatin1String(container);
    spec.width = 160;
    spec.height = 120;
    spec.duration = 1.0;
    spec.extraVideoFilter = numberedWithCornerFilter();
    // Runs last, so a shape can replace the defaults above or add to the numbering filter. An
    // empty function has to be skipped, as calling it would throw.
    if (adjust)
        adjust(spec);
    return TestSupport::makeClip(spec);
}

// A phone's 30 fps H.264 with B-frames and a key frame every second.
QString phoneClip() {
    // With 30 frames between key frames, the 1.5 s cut made in trimmed() falls midway between two
    // of them, and 4 s leaves enough material after it.
    return numbered("phone", "mp4", [](TestSupport::ClipSpec &s) {
        s.rate = QStringLiteral("30");
        s.duration = 4.0;
        s.extraOutputOptions = {QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-bf"), QStringLiteral("2")};
    });
}

// Cut at 1.5 s by stream copy: the key frame at 1.0 s is kept as pre-roll
// that an edit list hides.
QString trimmed(const char *extension) {
    // A stream copy cannot make a new key frame at the cut, so the frames from the last one before
    // it have to stay in the file.
    return derivedClip(phoneClip(), QStringLiteral("shape-trimmed"), {QStringLiteral("-ss"), QStringLiteral("1.5")},
                       {QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-t"), QStringLiteral("1.5")},
                       QLatin1String(extension));
}

QString rotated(int degrees) {
    // The pictures are copied as coded and only the metadata is set, so the frame size and the
    // white corner tell whether Movie turns them as ffmpeg does.
    return derivedClip(phoneClip(), QStringLiteral("shape-rotated"), {},
                       {QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-t"), QStringLiteral("1"),
                        QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(degrees)},
                       QStringLiteral("mp4"));
}

// Holds a function rather than a path because the list is built when the tests are registered,
// before any SetUp has run.
struct Shape {
    const char *name;
    std::function<QString()> make;
};

// GoogleTest finds this by the type's namespace and prints the name for a parameter instead of its
// raw bytes.
void PrintTo(const Shape &s, std::ostream *out) {
    *out << s.name;
}

std::vector<Shape> shapes() {
    return {
        {"trimmed_mp4", [] { return trimmed("mp4"); }},
        {"trimmed_mov", [] { return trimmed("mov"); }},
        {"rotated_90", [] { return rotated(90); }},
        {"rotated_180", [] { return rotated(180); }},
        {"rotated_270", [] { return rotated(270); }},
        // A phone's variable rate: 54 frames over 2 s after a gap, 27 a second on average.
        {"vfr_gap",
         [] {
             return numbered("vfr", "mp4", [](TestSupport::ClipSpec &s) {
                 s.rate = QStringLiteral("30");
                 s.duration = 2.0;
                 // Added after the numbering, so the frames that remain keep their numbers: 19 is
                 // followed by 26. Six of 60 frames go, which leaves 54. The backslashes keep the
                 // commas from ending the filter.
                 s.extraVideoFilter += QStringLiteral(",select='not(between(n\\,20\\,25))'");
                 // Keeps ffmpeg from filling the gap with repeated frames.
                 s.extraOutputOptions = {QStringLiteral("-fps_mode"), QStringLiteral("vfr")};
             });
         }},
        {"xvid_avi_bframes",
         [] {
             return numbered("xvid", "avi", [](TestSupport::ClipSpec &s) {
                 s.duration = 2.0;
                 // AVI stores no presentation times, so with B-frames the order of showing differs
                 // from the order in the file and has to be worked out.
                 s.extraOutputOptions = {QStringLiteral("-vtag"), QStringLiteral("XVID"), QStringLiteral("-bf"),
                                         QStringLiteral("2"), QStringLiteral("-q:v"), QStringLiteral("3")};
             });
         }},
        // A recording that begins in the middle of a group of pictures.
        {"ts_mid_gop",
         [] {
             const QString whole = numbered("ts", "ts", [](TestSupport::ClipSpec &s) {
                 s.duration = 3.0;
                 s.extraOutputOptions = {QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-bf"),
                                         QStringLiteral("2")};
             });
             // 188 is the length in bytes of a transport stream packet. The first frame shown need
             // not be number 0 here, so the tests compare with the reference's own numbers.
             return tailOfClip(whole, QStringLiteral("shape-ts-midgop"), 0.37, 188);
         }},
        {"interlaced_1080i_m2ts",
         [] {
             return numbered("1080i", "m2ts", [](TestSupport::ClipSpec &s) {
                 s.width = 1920;
                 s.height = 1080;
                 s.interlaced = true;
                 s.extraOutputOptions = {QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-bf"),
                                         QStringLiteral("2")};
             });
         }},
        {"dv", [] { return numbered("dv", "dv"); }},
        {"prores_422_10bit",
         [] {
             return numbered("prores", "mov", [](TestSupport::ClipSpec &s) {
                 s.videoCodec = QStringLiteral("prores_ks");
                 s.extraOutputOptions = {QStringLiteral("-pix_fmt"), QStringLiteral("yuv422p10le")};
             });
         }},
    };
}

class RealWorldShapes : public TestSupport::TempHomeTest, public ::testing::WithParamInterface<Shape> {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can use movie and
    // reference unchecked.
    void SetUp() override {
        TempHomeTest::SetUp();
        path = GetParam().make();
        ASSERT_FALSE(path.isEmpty());
        reference = ffmpegFrames(path);
        // The tests pick frames by index, such as 5 and n - 2, and need this many to stay in
        // range.
        ASSERT_GT(reference.size(), 10);
        // An unread number on both sides would compare equal and prove nothing.
        for (const ReferenceFrame &f : reference)
            ASSERT_GE(f.number, 0) << "a reference frame without its number";
        movie = Movie::openAsMovie(path);
        // openAsMovie gave null, so a second Movie is made just to have its error text for the
        // message.
        ASSERT_TRUE(movie) << Movie(path).errorString().toStdString();
    }
    // The movie time of ffmpeg's frame k.
    qint64 timeOf(int k) const {
        // Movie time starts at 0 with the first shown frame, wherever the file's clock begins.
        // Rounding matters: in a scale of 600, 0.0333 s gives 19.98, which must become 20 and not
        // 19.
        return std::llround((reference[k].time - reference[0].time) * movie->timeScale());
    }

    QString path;
    QList<ReferenceFrame> reference;
    std::shared_ptr<Movie> movie;
};

} // namespace

TEST_P(RealWorldShapes, SizeCountAndDurationAreThoseOfTheShownFrames) {
    const ReferenceFrame &first = reference.first();
    EXPECT_EQ(movie->size(), first.size);
    EXPECT_EQ(movie->frameCount(), reference.size());
    EXPECT_NEAR(movie->startInFile(), first.time, 1e-3);
    // The last frame lasts as long as most frames do.
    std::map<qint64, int> lengths;
    // Counts how often each distance between neighbouring frames occurs. The clip with a gap has
    // 53 distances, 52 of one frame and one of seven, so the gap does not decide the length of the
    // last frame.
    for (int k = 1; k < reference.size(); ++k)
        ++lengths[timeOf(k) - timeOf(k - 1)];
    const auto usual = std::max_element(lengths.begin(), lengths.end(),
                                        [](const auto &a, const auto &b) { return a.second < b.second; });
    EXPECT_EQ(movie->duration(), timeOf(reference.size() - 1) + usual->first);
    const QImage poster = movie->posterFrame();
    EXPECT_EQ(poster.size(), first.size);
    EXPECT_EQ(frameNumberOf(poster), first.number);
    EXPECT_EQ(whiteCorner(poster), first.corner);
}

TEST_P(RealWorldShapes, ShowsFfmpegsFrameAtItsTime) {
    const int n = reference.size();
    // The order jumps between the end, the start and the middle on purpose, so that frameAt has to
    // go backwards as well as forwards and cannot rely on the frame before.
    for (int k : {n - 1, 0, n / 2, 1, n - 2, n / 3, 2 * n / 3 + 1, 5}) {
        const QImage atStart = movie->frameAt(timeOf(k));
        EXPECT_EQ(frameNumberOf(atStart), reference[k].number) << "start of ffmpeg's frame " << k;
        EXPECT_EQ(whiteCorner(atStart), reference[k].corner) << k;
        if (k + 1 < n) {
            // A time between two frames still belongs to the earlier one. The last frame has no
            // successor to take a middle from.
            const qint64 middle = (timeOf(k) + timeOf(k + 1)) / 2;
            EXPECT_EQ(frameNumberOf(movie->frameAt(middle)), reference[k].number) << "middle of frame " << k;
        }
    }
}

// The first picture a movie gives may be taken without decoding the frames
// the codec holds back: it must be the very picture a walk through the frames
// shows, at the start and in the middle.
TEST_P(RealWorldShapes, AFirstPictureTakenAloneIsTheFrameDecodedInTurn) {
    const QImage first = Movie(path).posterFrame();
    VideoPlay play(movie);
    // One step forward and one back return to time 0, so the picture compared is one reached by
    // stepping, not the one VideoPlay began with.
    play.nextSample();
    play.previousSample();
    ASSERT_EQ(play.currentTime(), 0);
    EXPECT_TRUE(play.frame() == first);
    for (int k : {int(reference.size()) / 2, int(reference.size()) - 1}) {
        // A new Movie each time makes this its first picture, while the shared movie below has
        // already been stepped through.
        const QImage alone = Movie(path).frameAt(timeOf(k));
        EXPECT_EQ(frameNumberOf(alone), reference[k].number) << k;
        EXPECT_TRUE(alone == movie->frameAt(timeOf(k))) << k;
    }
}

TEST_P(RealWorldShapes, NextAndPreviousVisitEveryFrameOnce) {
    VideoPlay play(movie);
    // Steps until the time stays, with each frame stepped onto.
    const auto walk = [&](void (VideoPlay::*step)(), const std::function<void()> &onto) {
        // A step that leaves the time unchanged marks the end. The limit is a little above the
        // frame count, so a walk that never stops still ends, with too many frames in the list.
        for (int i = 0; i < reference.size() + 5; ++i) {
            const qint64 before = play.currentTime();
            (play.*step)();
            if (play.currentTime() == before)
                return;
            onto();
        }
    };
    QList<int> forward{frameNumberOf(play.frame())};
    walk(&VideoPlay::nextSample, [&] {
        // The list does not hold the new frame yet, so its size is that frame's index: 1 after the
        // first step.
        EXPECT_EQ(play.currentTime(), timeOf(forward.size())) << "frame " << forward.size();
        forward << frameNumberOf(play.frame());
    });
    QList<int> expected;
    for (const ReferenceFrame &f : reference)
        expected << f.number;
    // Comparing whole lists catches a frame that is skipped, repeated or out of order.
    EXPECT_EQ(forward, expected);

    // Begins at the last frame, where the forward walk stopped; prepending puts the numbers back
    // in file order for the same comparison.
    QList<int> backward{frameNumberOf(play.frame())};
    walk(&VideoPlay::previousSample, [&] { backward.prepend(frameNumberOf(play.frame())); });
    EXPECT_EQ(backward, expected);
}

// The shape's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, RealWorldShapes, ::testing::ValuesIn(shapes()),
                         [](const auto &info) { return std::string(info.param.name); });
