// The progress picture: the frame fitted and centred on black in the canvas,
// the caption in yellow across it, the caller's frame untouched.

#include "effects_pictures.h"
#include "app/canvas.h"
#include "app/wprogres.h"
#include "core/trace.h"
#include "quicktime/progresspicture.h"
#include "support/dialogs.h"
#include "support/temphome.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using namespace EffectsTest;

namespace {

// Gives each test a fresh canvas of the size used in the progress window. The tests draw through
// Progress_Picture() and read the pixels back from the canvas, or from a grab of the real window
// in the last one.
class ProgressPicture : public TestSupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        canvas = std::make_unique<Canvas>();
        canvas->resize(178, 100); // as the progress window's Canvas1
    }
    std::unique_ptr<Canvas> canvas;
};

// qRgb() sets full alpha, so this black differs from a canvas pixel that was never drawn, which is
// 0.
const QRgb Black = qRgb(0, 0, 0);
const QRgb Green = qRgb(0, 200, 0);

TEST_F(ProgressPicture, TheFrameIsFittedAndCentredOnBlack) {
    // The smaller ratio decides the fit: 640x480 becomes 100 high and 640 * 100 / 480 = 133 wide.
    // That leaves 45 columns, and the odd one goes to the left bar. Likewise 1x1 lands at 89, 50,
    // as 177 / 2 and 99 / 2 are rounded up.
    const struct {
        QSize frame;
        QRect inside; // where the frame shows; black elsewhere
    } cases[] = {
        {{640, 480}, {23, 0, 133, 100}},  // bars of 23 and 22
        {{720, 576}, {27, 0, 125, 100}},  // bars of 27 and 26
        {{1920, 1080}, {0, 0, 178, 100}}, // fills the canvas
        {{100, 50}, {39, 25, 100, 50}},   // never enlarged
        {{100, 400}, {77, 0, 25, 100}},   // a tall frame
        {{1, 1}, {89, 50, 1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.frame.width()).arg(c.frame.height()).toStdString());
        const QImage frame = Solid(c.frame.width(), c.frame.height(), QColor(Green));
        // A deep copy. One that shared its pixels with the frame could change along with it and
        // hide a write.
        const QImage before = frame.copy();
        Module1::Progress_Picture(frame, QString(), canvas.get());
        // The canvas is kept from case to case, so the bars must really be painted: 100x50 follows
        // a picture that filled everything.
        const QImage &drawn = canvas->Graphics();
        ASSERT_EQ(drawn.size(), QSize(178, 100));
        // ASSERT stops at the first wrong pixel instead of reporting up to 17800 of them.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 178; ++x)
                ASSERT_EQ(drawn.pixel(x, y), c.inside.contains(x, y) ? Green : Black) << x << "," << y;
        EXPECT_EQ(Differences(frame, before), 0) << "the caller's frame is unchanged";
    }
}

TEST_F(ProgressPicture, TheCaptionIsYellowAndCentred) {
    const QImage frame = Solid(640, 480, QColor(Green));
    const qint64 key = frame.cacheKey();
    Module1::Progress_Picture(frame, QStringLiteral("37%"), canvas.get());
    // The cache key changes when an image is modified, so this notices a write even if the colours
    // end up the same.
    EXPECT_EQ(frame.cacheKey(), key);
    EXPECT_EQ(Colours(frame), QSet<QRgb>{Green});
    const QImage drawn = canvas->Graphics();
    // Starts null and grows into the bounding box of the pure yellow pixels; blended pixels at the
    // letters' edges are not counted.
    QRect yellow;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 178; ++x)
            if (drawn.pixel(x, y) == qRgb(255, 255, 0))
                yellow |= QRect(x, y, 1, 1);
    ASSERT_FALSE(yellow.isNull());
    EXPECT_NEAR(yellow.center().x(), 89, 2);
    // Digits sit on the baseline: from the cap height down to it, about the middle.
    EXPECT_NEAR(yellow.center().y(), 47, 4);
    EXPECT_GE(yellow.height(), 14) << "24-pixel letters";
    EXPECT_LE(yellow.height(), 19);
    // A point in the left bar, 23 columns wide: the caption puts no box behind itself there.
    EXPECT_EQ(drawn.pixel(2, 50), Black);
}

TEST_F(ProgressPicture, AnAbsentFrameShowsTheCaptionAlone) {
    // With no frame the caption gets a white picture of its own, top left.
    Module1::Progress_Picture(QImage(), QStringLiteral("50%"), canvas.get());
    const QImage drawn = canvas->Graphics();
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(drawn.pixel(170, 95)), 0) << "the rest of the canvas is left as it was";
    EXPECT_TRUE(Colours(drawn).contains(qRgb(255, 255, 0)));

    // Without a caption there is nothing to draw.
    auto other = std::make_unique<Canvas>();
    // A new canvas, since the first one already holds a caption.
    other->resize(178, 100);
    Module1::Progress_Picture(QImage(), QString(), other.get());
    EXPECT_EQ(Colours(other->Graphics()), QSet<QRgb>{0u});
}

TEST_F(ProgressPicture, NoCanvasDrawsNothingAndSaysSo) {
    Module1::Progress_Picture(Solid(64, 48, Qt::red), QStringLiteral("10%"), nullptr);
    QFile log(Module1::TracePath());
    // The missing canvas is reported in the trace file only, so the test reads it there.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Progress_Picture"));
}

TEST_F(ProgressPicture, FromAWorkerTheCanvasIsDrawnOnItsOwnThread) {
    const QImage frame = Solid(640, 480, QColor(Green));
    Canvas *target = canvas.get();
    // The lambda captures by reference, so frame and target must outlive the thread.
    std::unique_ptr<QThread> worker(
        QThread::create([&] { Module1::Progress_Picture(frame, QStringLiteral("80%"), target); }));
    worker->start();
    // This wait blocks the canvas's own thread. The worker must therefore queue the drawing and
    // return; if it waited for the drawing to be done, neither side could go on and the wait would
    // time out.
    ASSERT_TRUE(worker->wait(10000));
    TestSupport::Pause(50); // the queued drawing
    const QImage drawn = canvas->Graphics();
    EXPECT_EQ(drawn.pixel(0, 0), Black);
    // Right of the 23-column bar and above the caption, so the frame's own colour shows.
    EXPECT_EQ(drawn.pixel(30, 5), Green);
    EXPECT_TRUE(Colours(drawn).contains(qRgb(255, 255, 0)));
}

TEST_F(ProgressPicture, TheProgressWindowShowsIt) {
    Wprogres *window = Wprogres::instance();
    ASSERT_NE(window, nullptr);
    Module1::Progress_Picture(Solid(720, 576, QColor(30, 120, 200)), QStringLiteral("37%"), window->Canvas1);
    // Grabs the widget as shown, not just its stored picture. The conversion gives opaque pixels
    // that compare directly with qRgb() values.
    const QImage seen = window->Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(seen.size(), QSize(178, 100));
    // A 720x576 frame leaves a bar of 27 columns on the left, and x = 5 lies within it.
    EXPECT_EQ(seen.pixel(5, 50), Black);
    EXPECT_EQ(seen.pixel(60, 10), qRgb(30, 120, 200));
    EXPECT_TRUE(Colours(seen).contains(qRgb(255, 255, 0)));
    // Optional: the variable names a file to receive a picture of the whole window, and no check
    // depends on it.
    if (qEnvironmentVariableIsSet("VANTRELO_SHOT"))
        window->grab().save(qEnvironmentVariable("VANTRELO_SHOT"));
    window->close();
}

} // namespace
