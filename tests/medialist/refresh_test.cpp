#include "joblistfixture.h"

#include "app/windowthread.h"
#include "medialist/addpicture.h"
#include "medialist/mediasummary.h"
#include "medialist/thumbnail.h"
#include "support/clips.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace JobListFixture;

namespace {

// Waits for the refresh thread and applies what it handed back.
void finishRefresh(Window1 *w) {
    ASSERT_TRUE(w->Thread1->wait(60000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(Thumbnail, WidthFromTheAspect) {
    const std::pair<double, int> cases[] = {
        {1.7777, 112}, {16.0 / 9, 112}, {4.0 / 3, 84}, {1.333, 84}, {0, 84}, {1.0, 64}, {2.35, 150}, {-1, 84},
    };
    for (const auto &[aspect, width] : cases)
        EXPECT_EQ(Module1::ThumbnailWidth(aspect), width) << aspect;
}

// "Rafraichir" remakes the thumbnail and short summary of each ticked row;
// each result lands on its own row although rows are removed and reordered
// meanwhile, an unticked row is left alone, a row whose source gives no
// picture keeps its thumbnail, and a second command while it runs does
// nothing.
TEST_F(JobListTest, RefreshLandsOnEachRowWhileRowsMove) {
    TestSupport::ClipSpec fourThree;
    fourThree.name = QStringLiteral("refresh43");
    const QString clip43 = TestSupport::makeClip(fourThree);
    TestSupport::ClipSpec wide;
    wide.width = 640;
    wide.height = 360;
    wide.container = QStringLiteral("mkv");
    wide.audioStreams = 0;
    wide.name = QStringLiteral("refresh169");
    const QString clip169 = TestSupport::makeClip(wide);
    const QString hostile = TestSupport::copyClipTo(clip43, home().path(QStringLiteral("films/a\"$(touch x)`b.mp4")));
    const QString junk = TestSupport::writeFile(home().path(QStringLiteral("films/notes.mp4")), "pas une vidéo");
    ASSERT_FALSE(clip43.isEmpty() || clip169.isEmpty() || hostile.isEmpty());

    auto spec = [](const char *name, const QString &source) {
        RowSpec s;
        s.name = QString::fromLatin1(name);
        s.source = source;
        s.thumbnailWidth = 10;
        s.thumbnailColour = Qt::green;
        return s;
    };
    add(spec("a", clip43));
    add(spec("b", clip169));
    add(spec("c", hostile));
    add(spec("d", junk));
    add(spec("e", clip43));
    add(spec("f", clip43));
    rows()->SetTicked(4, false);
    const Module1::Infofile infoA = rows()->Info(0);

    EXPECT_TRUE(App()->HandleMenuItem(QStringLiteral("appmn_editRafraichir")));
    ASSERT_TRUE(w->Thread1->isRunning());
    EXPECT_FALSE(w->StartThread1()); // already under way
    // The user works on the list meanwhile.
    rows()->RemoveRow(5);
    rows()->MoveRowsTo({1}, 0); // b a c d e
    rows()->SetTicked(3, false); // d: taken already when the refresh started
    finishRefresh(w);

    EXPECT_EQ(names(), (QStringList{"b", "a", "c", "d", "e"}));
    auto width = [this](int row) { return rows()->Thumbnail(row).width(); };
    EXPECT_EQ(width(0), 112);
    EXPECT_EQ(width(1), 84);
    EXPECT_EQ(width(2), 84);
    EXPECT_EQ(width(3), 10); // ffmpeg made no picture: the row keeps its own
    EXPECT_EQ(width(4), 10); // not ticked
    EXPECT_EQ(rows()->Thumbnail(0).height(), 64);
    EXPECT_EQ(rows()->MediaSummary(4), FullSummary());

    const QString summaryB = rows()->MediaSummary(0);
    EXPECT_EQ(summaryB.count(QLatin1Char('*')), 6);
    EXPECT_EQ(MediaSummary::Field(summaryB, 1).trimmed(), QStringLiteral("Matroska"));
    EXPECT_EQ(MediaSummary::Field(summaryB, 3).trimmed(), QStringLiteral("360"));
    EXPECT_EQ(MediaSummary::Field(summaryB, 6).trimmed(), QStringLiteral("16:9"));
    EXPECT_EQ(MediaSummary::Field(summaryB, 7).trimmed(), QString());
    EXPECT_EQ(MediaSummary::Field(rows()->MediaSummary(1), 6).trimmed(), QStringLiteral("4:3"));
    EXPECT_EQ(MediaSummary::Field(rows()->MediaSummary(2), 7).trimmed(), QStringLiteral("AAC"));
    EXPECT_EQ(rows()->Info(1), infoA); // the record is not touched
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(home().path(QStringLiteral("films/x"))));

    // With the walk over, the command starts it again.
    EXPECT_TRUE(w->StartThread1());
    finishRefresh(w);
}
