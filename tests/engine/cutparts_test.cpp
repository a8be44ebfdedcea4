// The join of a row's parts: the list the concat reader takes and the
// command, as exact text.

#include "engine/cutparts.h"

#include <gtest/gtest.h>

using namespace Module1;

TEST(CutPartsText, TheListNamesThePartsInOrderAndTheCommandCopiesEveryStream) {
    EXPECT_EQ(CutPartsList({QStringLiteral("coupe-1.mp4"), QStringLiteral("l'autre $(x).mp4")}),
              QStringLiteral("ffconcat version 1.0\nfile 'coupe-1.mp4'\nfile 'l'\\''autre $(x).mp4'\n"));
    EXPECT_EQ(JoinPartsCommand(QStringLiteral("/opt/v/ffmpeg"), QStringLiteral("/tmp/t $1/coupe.ffconcat"),
                               QStringLiteral("/home/u/Films/a \"b\" `c`.mp4")),
              QStringLiteral("/opt/v/ffmpeg -y -f concat -i \"/tmp/t \\$1/coupe.ffconcat\" -map 0 -c copy "
                             "\"/home/u/Films/a \\\"b\\\" \\`c\\`.mp4\""));
}
