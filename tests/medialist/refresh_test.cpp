#include "joblistfixture.h"

#include "app/windowthread.h"
#include "engine/make_ffmpeg.h"
#include "medialist/addpicture.h"
#include "medialist/mediasummary.h"
#include "medialist/thumbnail.h"
#include "support/clips.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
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
    TestSupport::ClipSpec fourThree = SmallClip();
    fourThree.name = QStringLiteral("refresh43");
    const QString clip43 = TestSupport::makeClip(fourThree);
    TestSupport::ClipSpec wide;
    wide.width = 320;
    wide.height = 180;
    wide.duration = 1;
    wide.container = QStringLiteral("mkv");
    wide.audioStreams = 0;
    wide.name = QStringLiteral("refresh169");
    const QString clip169 = TestSupport::makeClip(wide);
    const QString films = home().path(QStringLiteral("films"));
    const QString junk = TestSupport::writeFile(films + QStringLiteral("/d.mp4"), "pas une vidéo");
    ASSERT_FALSE(clip43.isEmpty() || clip169.isEmpty());
    TestSupport::importCopy(clip43, films, QStringLiteral("a.mp4"));
    TestSupport::importCopy(clip169, films, QStringLiteral("b.mkv"));
    TestSupport::importCopy(clip43, films, QStringLiteral("c\"$(touch x)`.mp4"));
    TestSupport::importRow(junk);
    TestSupport::importCopy(clip43, films, QStringLiteral("e.mp4"));
    TestSupport::importCopy(clip43, films, QStringLiteral("f.mp4"));
    ASSERT_EQ(rows()->ListCount(), 6);
    // A small green mark in place of each imported thumbnail shows which
    // rows the refresh remade.
    QImage mark(10, 64, QImage::Format_RGB32);
    mark.fill(Qt::green);
    for (int r = 0; r < rows()->ListCount(); ++r)
        rows()->SetThumbnail(r, mark);
    rows()->SetTicked(4, false);
    const Module1::Infofile infoA = rows()->Info(0);
    const QString summaryE = rows()->MediaSummary(4);

    EXPECT_TRUE(App()->HandleMenuItem(QStringLiteral("appmn_editRafraichir")));
    ASSERT_TRUE(w->Thread1->isRunning());
    EXPECT_FALSE(w->StartThread1()); // already under way
    // The user works on the list meanwhile.
    rows()->RemoveRow(5);
    rows()->MoveRowsTo({1}, 0); // b a c d e
    rows()->SetTicked(3, false); // d: taken already when the refresh started
    finishRefresh(w);

    EXPECT_EQ(names(), (QStringList{"b", "a", "c\"$(touch x)`", "d", "e"}));
    auto width = [this](int row) { return rows()->Thumbnail(row).width(); };
    EXPECT_EQ(width(0), 112);
    EXPECT_EQ(width(1), 84);
    EXPECT_EQ(width(2), 84);
    EXPECT_EQ(width(3), 10); // ffmpeg made no picture: the row keeps its own
    EXPECT_EQ(width(4), 10); // not ticked
    EXPECT_EQ(rows()->Thumbnail(0).height(), 64);
    EXPECT_EQ(rows()->MediaSummary(4), summaryE);

    const QString summaryB = rows()->MediaSummary(0);
    EXPECT_EQ(summaryB.count(QLatin1Char('*')), 6);
    EXPECT_EQ(MediaSummary::Field(summaryB, 1).trimmed(), QStringLiteral("Matroska"));
    EXPECT_EQ(MediaSummary::Field(summaryB, 3).trimmed(), QStringLiteral("180"));
    EXPECT_EQ(MediaSummary::Field(summaryB, 6).trimmed(), QStringLiteral("16:9"));
    EXPECT_EQ(MediaSummary::Field(summaryB, 7).trimmed(), QString());
    EXPECT_EQ(MediaSummary::Field(rows()->MediaSummary(1), 6).trimmed(), QStringLiteral("4:3"));
    EXPECT_EQ(MediaSummary::Field(rows()->MediaSummary(2), 7).trimmed(), QStringLiteral("AAC"));
    EXPECT_EQ(rows()->Info(1), infoA); // the record is not touched
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(films + QStringLiteral("/x")));

    // With the walk over, the command starts it again.
    EXPECT_TRUE(w->StartThread1());
    finishRefresh(w);
}

// A phone video turned a quarter is seen taller than wide: its thumbnail,
// made on import and again by "Rafraichir", is portrait, not the turned
// picture squeezed into a landscape box.
TEST_F(JobListTest, ThumbnailOfATurnedVideoIsUpright) {
    TestSupport::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.duration = 1;
    spec.audioStreams = 0;
    spec.name = QStringLiteral("turned");
    const QString clip = TestSupport::makeClip(spec);
    const QString films = home().path(QStringLiteral("films"));
    QDir().mkpath(films);
    for (const int degrees : {90, 180, 270}) {
        // A phone writes its turn in the file, not in the pictures.
        const QString turned =
            TestSupport::turnedCopy(clip, degrees, films + QStringLiteral("/turned%1.mp4").arg(degrees));
        ASSERT_FALSE(turned.isEmpty());
        TestSupport::importRow(turned);
    }
    ASSERT_EQ(rows()->ListCount(), 3);
    const int widths[] = {36, 112, 36};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows()->Thumbnail(r).size(), QSize(widths[r], 64)) << "import, row " << r;
        rows()->SetThumbnail(r, QImage());
    }
    // The record holds the upright picture too, so the row's crop and pad
    // fit the picture ffmpeg turns before its filters.
    for (int r = 0; r < 3; ++r) {
        const Module1::Infofile info = rows()->Info(r);
        const QSize expected = r == 1 ? QSize(320, 180) : QSize(180, 320);
        EXPECT_EQ(QSize(info.SourceWidth, info.SourceHeight), expected) << "row " << r;
        EXPECT_EQ(QSize(info.TargetWidth, info.TargetHeight), expected) << "row " << r;
        EXPECT_EQ(info.DisplayAspect < 1, r != 1) << "row " << r;
    }
    {
        Module1::Infofile info = rows()->Info(0);
        info.CropLeft = info.CropRight = 16;
        info.PadMode = true;
        const QString out = films + QStringLiteral("/padded.mp4");
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", films + QStringLiteral("/turned90.mp4"),
                                                "-vf", Module1::Make_VF(info).mid(4), out});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        const TestSupport::ProbeInfo made = TestSupport::probe(out);
        ASSERT_TRUE(made.first(QStringLiteral("video")));
        EXPECT_EQ(QSize(made.first(QStringLiteral("video"))->width, made.first(QStringLiteral("video"))->height),
                  QSize(180, 320));
    }
    ASSERT_TRUE(w->StartThread1());
    finishRefresh(w);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rows()->Thumbnail(r).size(), QSize(widths[r], 64)) << "refresh, row " << r;
    EXPECT_DOUBLE_EQ(Module1::UprightAspect(16.0 / 9, 270), 9.0 / 16);
    EXPECT_DOUBLE_EQ(Module1::UprightAspect(16.0 / 9, -90), 9.0 / 16);
    EXPECT_DOUBLE_EQ(Module1::UprightAspect(16.0 / 9, 180), 16.0 / 9);
    EXPECT_DOUBLE_EQ(Module1::UprightAspect(16.0 / 9, 0), 16.0 / 9);
}
