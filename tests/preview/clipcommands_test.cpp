// The commands that make the fast preview movie, and the progress reading.
#include "preview/previewclip.h"
#include "support/appfixture.h"

#include <gtest/gtest.h>

using namespace Module1;

namespace {
// Checks the command lines that FastPreviewCommandLines builds for each mode, and the helpers that
// read ffmpeg's progress. Modes 1 to 3 extract that many stills and join them into a movie, while
// modes 0, 5 and 90 encode straight from the source. The tests start from this common input and
// change what they need. Its source name holds a quote and a dollar sign, so the expected text
// also covers shell quoting.
FastPreviewInput input(int mode) {
    FastPreviewInput in;
    in.ffmpeg = QStringLiteral("/bin/ffmpeg");
    in.source = QStringLiteral("/m/a\"$b.mov");
    in.rowFolder = QStringLiteral("/p/G");
    in.guid = QStringLiteral("G");
    in.filters = QStringLiteral("-vf hflip");
    in.mode = mode;
    in.durationSeconds = 61.5;
    in.quality = 23;
    return in;
}
} // namespace

TEST(FastPreviewCommands, EachModeExactly) {
    const QString encode = QStringLiteral(
        " -c:v libx264 -preset ultrafast -profile:v main -level 3.1 -pix_fmt yuv420p -an -x264opts crf=");
    const QString source = QStringLiteral("\"/m/a\\\"\\$b.mov\"");
    const QString target = QStringLiteral("-vf hflip -f mov \"/p/G/G_fast.mov\"");

    FastPreviewCommands three = FastPreviewCommandLines(input(3));
    ASSERT_EQ(three.stills.size(), 3);
    // Positions are worked out from 61, the whole seconds of 61.5: 5% gives 3.050 and half gives
    // 30.500.
    EXPECT_EQ(three.stills.at(0),
              QStringLiteral("/bin/ffmpeg -y  -ss 00:00:03.050 -i ") + source +
                  QStringLiteral(" -vframes 1 -f image2 -update 1 \"/p/G/thumb001.jpeg\""));
    EXPECT_TRUE(three.stills.at(1).contains(QStringLiteral("-ss 00:00:30.500 ")));
    EXPECT_TRUE(three.stills.at(2).endsWith(QStringLiteral("\"/p/G/thumb003.jpeg\"")));
    // Movies made from stills use a fixed crf of 21, whatever the input's quality of 23.
    EXPECT_EQ(three.movie, QStringLiteral("/bin/ffmpeg -y -i \"/p/G/thumb%03d.jpeg\"") + encode +
                               QStringLiteral("21 ") + target);
    EXPECT_FALSE(three.withProgress);

    FastPreviewInput single = input(1);
    // A given start replaces the computed position of the single still.
    single.hasStart = true;
    single.start = 12.25;
    EXPECT_TRUE(FastPreviewCommandLines(single).stills.at(0).contains(QStringLiteral("-ss 00:00:12.250 ")));
    EXPECT_EQ(FastPreviewCommandLines(input(2)).stills.size(), 2);

    FastPreviewInput clip = input(90);
    clip.hasStart = true;
    clip.start = 2;
    clip.durationSeconds = 12.5;
    const FastPreviewCommands c = FastPreviewCommandLines(clip);
    // Both -ss and -t stand before -i, so they limit what is read from the source. The length
    // stays at the 90 seconds asked for even though the source is shorter.
    EXPECT_EQ(c.movie, QStringLiteral("/bin/ffmpeg -ss 00:00:02.000 -t 00:01:30.000 -y -i ") + source + encode +
                           QStringLiteral("23 ") + target);
    EXPECT_TRUE(c.withProgress);
    // The expected length for progress is the smaller of 90 and 12.5, cut to whole seconds; the
    // start of 2 is not taken off.
    EXPECT_EQ(c.expected, 12);

    const FastPreviewCommands whole = FastPreviewCommandLines(input(0));
    EXPECT_EQ(whole.movie, QStringLiteral("/bin/ffmpeg -y -i ") + source + encode + QStringLiteral("23 ") + target);
    EXPECT_EQ(whole.expected, 61);

    // An unsupported mode is reported by an empty movie command.
    for (int mode : {4, 91, -3})
        EXPECT_TRUE(FastPreviewCommandLines(input(mode)).movie.isEmpty()) << mode;

    FastPreviewInput bare = input(5);
    // Without filters the -vf option goes too, leaving one space before -f.
    bare.filters.clear();
    EXPECT_TRUE(FastPreviewCommandLines(bare).movie.endsWith(QStringLiteral("crf=23 -f mov \"/p/G/G_fast.mov\"")));
}

TEST(FastPreviewCommands, PercentInTheFolderStaysLiteralInTheStillsPattern) {
    FastPreviewInput in = input(2);
    in.rowFolder = QStringLiteral("/p/100%d/G");
    const FastPreviewCommands c = FastPreviewCommandLines(in);
    // ffmpeg reads the movie's input path as a numbered pattern, so a literal percent sign in the
    // folder is doubled there. The path of a still keeps it single.
    EXPECT_TRUE(c.movie.contains(QStringLiteral("\"/p/100%%d/G/thumb%03d.jpeg\"")));
    EXPECT_TRUE(c.stills.at(0).endsWith(QStringLiteral("\"/p/100%d/G/thumb001.jpeg\"")));
}

TEST(FastPreviewCommands, ModuloAndProgress) {
    // Stored values 0 to 3 give 2, 4, 8 and 16; empty, unknown or non-numeric text falls back to
    // 16.
    const std::pair<const char *, int> modulos[] = {{"0", 2}, {"1", 4}, {"2", 8}, {"3", 16}, {"", 16}, {"7", 16}, {"x", 16}};
    for (const auto &[stored, step] : modulos)
        EXPECT_EQ(PreviewModulo(QString::fromUtf8(stored)), step) << stored;

    // Fractions are dropped, the first time= in the text wins, and an unreadable time gives -1,
    // distinct from a real 0.
    EXPECT_EQ(ProgressSeconds(QStringLiteral("frame= 3 time=00:01:05.32 bitrate")), 65);
    EXPECT_EQ(ProgressSeconds(QStringLiteral("time=1:00:00.00 x time=00:00:09.00")), 3600);
    EXPECT_EQ(ProgressSeconds(QStringLiteral("time=N/A")), -1);
    // 65 of 90 is 72.2%, cut to 72; an expected length of 0 gives 0 rather than a division by
    // zero.
    EXPECT_EQ(ProgressPercent(65, 90), 72);
    EXPECT_EQ(ProgressPercent(5, 0), 0);
}
