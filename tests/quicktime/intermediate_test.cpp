// The recompression's intermediate command, its frame size, and the choice
// between reading the source itself and the intermediate.

#include "qtkit/movie.h"
#include "quicktime/recompressionsource.h"

#include <gtest/gtest.h>

using namespace Module1;

namespace {

// Builds the settings the tests hand to the command, frame size and direct road functions. The
// defaults stand for a tab with nothing to convert: source size, no deinterlacing, AAC.
// sizeIsSource is derived from the size text, so the two can't disagree, and only the exact word
// "Source" sets it. Fields not named here keep the values QuicktimeSettings gives them.
QuicktimeSettings tab(int compresseur, int premux, const char *size = "Source", bool deinterlace = false,
                      const char *audio = "AAC") {
    QuicktimeSettings s;
    s.compresseur = compresseur;
    s.premuxPreference = premux;
    s.size = QString::fromLatin1(size);
    s.sizeIsSource = s.size == QLatin1String("Source");
    s.deinterlace = deinterlace;
    s.audioCodec = QString::fromLatin1(audio);
    return s;
}

const QString kFfmpeg = QStringLiteral("/opt/Vantrelo/ffmpeg");
const QString kIn = QStringLiteral("/films/source clip.mts");
const QString kOut = QStringLiteral("/tmp/vantrelo-1000/movietemp.mov");
// The start shared by the expected commands. The input path holds a blank, so it must be quoted to
// stay one argument; -y lets ffmpeg replace an existing output without asking.
const QString kIns = QStringLiteral("/opt/Vantrelo/ffmpeg -y -i \"/films/source clip.mts\"");
const QString kOuts = QStringLiteral("\"/tmp/vantrelo-1000/movietemp.mov\"");

} // namespace

TEST(IntermediateTest, TheFourCommandFormsWithSizeDeinterlaceAndAudio) {
    struct Case {
        QuicktimeSettings s;
        // The frame is handed in, not computed, so these rows check the text alone. With premux 0
        // the frame gives the last -s, a chosen size adds an earlier one, and compresseur 1 adds
        // the fixed -ac, -ab and -ar. Any other premux here gives a short form, where compresseur
        // 1 copies the video and 0 encodes it.
        QSize frame;
        const char *pieces;
    } cases[] = {
        {tab(0, 0), {720, 404}, " -vcodec mjpeg -qscale 1 -s 720x404 -acodec aac "},
        {tab(0, 0, "Source", true, "pcm 24 bits"), {640, 480}, " -vcodec mjpeg -deinterlace -qscale 1 -s 640x480 -acodec pcm_s24le "},
        {tab(0, 0, "352x288", false, "MP3"), {352, 288}, " -s 352x288 -vcodec mjpeg -qscale 1 -s 352x288 -acodec libmp3lame "},
        {tab(1, 0, "Source", false, "pcm 16 bits"), {1440, 810},
         " -vcodec mjpeg -qscale 1 -s 1440x810 -acodec pcm_s16le -ac 2 -ab 256 -ar 48000 "},
        {tab(1, 0, "1280x720", true, "pcm 32 bits"), {1280, 720},
         " -s 1280x720 -vcodec mjpeg -deinterlace -qscale 1 -s 1280x720 -acodec pcm_s32le -ac 2 -ab 256 -ar 48000 "},
        // The short forms leave the size, deinterlace and audio popups out.
        {tab(1, 1, "720x576", true), {720, 576}, " -vcodec copy -acodec pcm_s16le "},
        {tab(0, 2, "720x576", true), {720, 576}, " -vcodec mjpeg -acodec pcm_s16le "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntermediateCommand(c.s, kFfmpeg, kIn, kOut, c.frame), kIns + QLatin1String(c.pieces) + kOuts)
            << c.pieces;
}

TEST(IntermediateTest, ThePartsExampleWithTheChosenSizeInBothPlaces) {
    // 720 x 576 at a pixel aspect of 1.422, size row "720x576", deinterlaced, AAC.
    const QuicktimeSettings s = tab(0, 0, "720x576", true, "AAC");
    // The width stays 720 and the height becomes 576 / 1.422 = 405.06, brought down to the even
    // 404.
    const QSize frame = IntermediateFrameSize(s, 720, 576, 1.422);
    // The 16:9 picture inside the chosen 720x576: the later -s wins, and the
    // track of the chosen size gets black above and below.
    EXPECT_EQ(frame, QSize(720, 404));
    EXPECT_EQ(ChosenFrameSize(s), QSize(720, 576));
    EXPECT_EQ(IntermediateCommand(s, kFfmpeg, kIn, kOut, frame),
              kIns + QStringLiteral(" -s 720x576 -vcodec mjpeg -deinterlace -qscale 1 -s 720x404 -acodec aac ") + kOuts);
}

TEST(IntermediateTest, FrameSizeSquaresThePixelsByTheHeight) {
    const QuicktimeSettings source = tab(0, 0);
    struct Case {
        int w, h;
        // The stored height is divided by the aspect, then cut to an even number: 576 / 1.067 =
        // 539.8 gives 538, and 361 / 1.001 = 360.6 gives 360. The width never changes. An aspect
        // of exactly 1 skips the division and the cut, so 361 stays odd.
        double aspect;
        QSize expected;
    } cases[] = {
        {720, 576, 1.422, {720, 404}}, {720, 576, 1.067, {720, 538}}, {1440, 1080, 1.333, {1440, 810}},
        {720, 480, 0.889, {720, 538}}, {641, 361, 1.0, {641, 361}},  // exactly 1 keeps an odd height
        {641, 361, 1.001, {641, 360}}, {720, 576, 0.0, {720, 576}},  // unknown aspect: the stored height
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntermediateFrameSize(source, c.w, c.h, c.aspect), c.expected) << c.w << "x" << c.h << " " << c.aspect;
}

// A chosen size holds the picture as seen, fitted inside; a phone's picture
// stored on its side is seen turned.
TEST(IntermediateTest, FrameSizeFitsTheChosenSizeAndTurnsAQuarter) {
    struct Case {
        const char *size;
        int w, h;
        double aspect;
        // The turn swaps the sides after the pixels are squared and before the fit. 1440x1080 at
        // 1.333 becomes 1440x810, then 810x1440; 1920x1080 turned is 1080x1920, which fits 640x480
        // by its height as 270x480.
        bool turned;
        // The fit must use the unrounded shape. DV at 1.067 is 768.24 wide for 576 lines, so 720
        // lines give 960; starting from the cut 720x538 would give about 963. Likewise 1440 *
        // 1.333 = 1919.52 must come out as 1920, not 1918.
        QSize expected;
    } cases[] = {
        {"Source", 1920, 1080, 1.0, true, {1080, 1920}},
        {"Source", 1440, 1080, 1.333, true, {810, 1440}},
        {"640x480", 1920, 1080, 1.0, false, {640, 360}},
        {"640x480", 1920, 1080, 1.0, true, {270, 480}},
        {"640x480", 640, 480, 1.0, false, {640, 480}},
        {"1280x720", 720, 576, 1.067, false, {960, 720}}, // 4:3 DV
        {"1920x1080", 1440, 1080, 1.333, false, {1920, 1080}},
        {"720x576", 720, 576, 0.0, false, {720, 576}}, // an unknown aspect counts as square
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntermediateFrameSize(tab(0, 0, c.size), c.w, c.h, c.aspect, c.turned), c.expected)
            << c.size << " " << c.w << "x" << c.h << " " << c.aspect << (c.turned ? " turned" : "");
}

TEST(IntermediateTest, HostilePathsStayOneWordEach) {
    // Holds the four characters a POSIX shell still interprets inside double quotes: the quote,
    // the dollar, the backquote and the backslash. Each must get a backslash, while blanks and
    // parentheses are left as they are.
    const QString evil = QStringLiteral("/films/a\"$(touch x)`b`\\.mov");
    const QString command = IntermediateCommand(tab(0, 0), kFfmpeg, evil, kOut, {320, 240});
    EXPECT_TRUE(command.startsWith(kFfmpeg + QStringLiteral(" -y -i \"/films/a\\\"\\$(touch x)\\`b\\`\\\\.mov\" ")))
        << command.toStdString();
}

TEST(IntermediateTest, AudioPopupRows) {
    // Rows are matched without regard to case. A name outside the popup gives an empty string, not
    // a fallback encoder, so a caller can tell that it is unknown.
    EXPECT_EQ(AudioEncoderOf(QStringLiteral("pcm 16 bits")), QStringLiteral("pcm_s16le"));
    EXPECT_EQ(AudioEncoderOf(QStringLiteral("PCM 32 BITS")), QStringLiteral("pcm_s32le"));
    EXPECT_EQ(AudioEncoderOf(QStringLiteral("MP3")), QStringLiteral("libmp3lame"));
    EXPECT_EQ(AudioEncoderOf(QStringLiteral("Vorbis")), QString());
}

TEST(IntermediateTest, DirectRoadNeedsVideoAndSoundAMovieHoldsAndNothingToConvert) {
    using QtKit::Track;
    // Only type and codec are filled in, so the choice is tested on these two fields and the
    // settings.
    const auto track = [](Track::Type type, const char *codec) {
        Track t;
        t.type = type;
        t.codec = QString::fromLatin1(codec);
        return t;
    };
    const Track h264 = track(Track::Type::Video, "h264");
    struct Case {
        const char *name;
        // One sound track that doesn't fit refuses the whole source, as aac with opus shows, while
        // a subtitle track doesn't count against it. An empty list, a source not opened, is
        // refused like one without sound.
        QList<Track> tracks;
        QuicktimeSettings s;
        bool direct;
    } cases[] = {
        {"aac", {h264, track(Track::Type::Audio, "aac")}, tab(0, 0), true},
        {"two sound tracks", {h264, track(Track::Type::Audio, "pcm_s16le"), track(Track::Type::Audio, "ac3")}, tab(0, 0), true},
        {"subtitles pass", {h264, track(Track::Type::Audio, "mp3"), track(Track::Type::Subtitle, "mov_text")}, tab(0, 0), true},
        {"no sound", {h264}, tab(0, 0), false},
        {"not opened", {}, tab(0, 0), false},
        {"camcorder pcm", {h264, track(Track::Type::Audio, "pcm_bluray")}, tab(0, 0), false},
        {"wma", {track(Track::Type::Video, "wmv2"), track(Track::Type::Audio, "wmav2")}, tab(0, 0), false},
        {"one unfit of two", {h264, track(Track::Type::Audio, "aac"), track(Track::Type::Audio, "opus")}, tab(0, 0), false},
        {"flac", {h264, track(Track::Type::Audio, "flac")}, tab(0, 0), false},
        {"deinterlace", {h264, track(Track::Type::Audio, "aac")}, tab(0, 0, "Source", true), false},
        {"size", {h264, track(Track::Type::Audio, "aac")}, tab(0, 0, "640x480"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TakesDirectRoad(c.s, c.tracks), c.direct) << c.name;
    // The same tracks and settings as the first row, which goes direct, so prepareSource alone has
    // to turn the answer.
    QuicktimeSettings prepared = tab(0, 0);
    prepared.prepareSource = true;
    EXPECT_FALSE(TakesDirectRoad(prepared, {h264, track(Track::Type::Audio, "aac")}));
}
