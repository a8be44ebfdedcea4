// The join of a row's parts: the list the concat reader takes and the
// command, as exact text.

#include "engine/cutparts.h"

#include <gtest/gtest.h>

using namespace Module1;

TEST(CutPartsText, TheListNamesThePartsInOrderAndTheCommandCopiesEveryStream) {
    // A quote inside a quoted name closes the string, adds an escaped quote and reopens it, so
    // l'autre becomes 'l'\''autre. The $(x) stays bare because no shell reads the list.
    EXPECT_EQ(CutPartsList({QStringLiteral("coupe-1.mp4"), QStringLiteral("l'autre $(x).mp4")}),
              QStringLiteral("ffconcat version 1.0\nfile 'coupe-1.mp4'\nfile 'l'\\''autre $(x).mp4'\n"));
    // Here a shell does read the paths, so $, double quotes and backticks each get a backslash.
    EXPECT_EQ(JoinPartsCommand(QStringLiteral("/opt/v/ffmpeg"), QStringLiteral("/tmp/t $1/coupe.ffconcat"),
                               QStringLiteral("/home/u/Films/a \"b\" `c`.mp4")),
              QStringLiteral("/opt/v/ffmpeg -y -f concat -safe 0 -i \"/tmp/t \\$1/coupe.ffconcat\" -map 0 -c copy "
                             "\"/home/u/Films/a \\\"b\\\" \\`c\\`.mp4\""));
}

TEST(CutPartsText, EmptyRangesHaveNoPartUnlessAllAreEmpty) {
    const QTPlgTimeRange64 empty(3000, 0, 1000), first(4000, 1000, 1000), second(1000, 1000, 1000);
    const struct {
        QList<QTPlgTimeRange64> given, kept;
    } cases[] = {
        {{}, {}},
        {{first, empty, second}, {first, second}},
        {{empty, second}, {second}},
        {{empty, empty}, {empty, empty}},
    };
    // Zero-length ranges drop out and the rest keep their order, 4000 before 1000; two empty
    // ranges both stay.
    for (const auto &c : cases) {
        const QList<QTPlgTimeRange64> kept = KeptCutRanges(c.given);
        // Stops the test on a size mismatch, as the loop indexes both lists.
        ASSERT_EQ(kept.size(), c.kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i].start, c.kept[i].start) << i;
    }
}
