// The progress run both preview windows share: what it reports for a run that
// ends well, one that fails and one that is stopped, and the bar it drives.

#include "support/temphome.h"

#include "preview/previewprogress.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PreviewProgressTest : public TestSupport::TempHomeTest {
protected:
    QProgressBar bar;
    Module1::PreviewProgress progress{&bar};
};

TEST_F(PreviewProgressTest, ReportsDoneFailedWithItsLastLinesAndStopped) {
    // The bar follows ffmpeg's time against the expected length while it runs.
    int seen = -1;
    bool shown = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        shown = shown || bar.isVisible();
        seen = std::max(seen, bar.value());
    });
    look.start();
    RunOutcome done = progress.Run(QStringLiteral("printf 'frame=1 time=00:00:02.00 bitrate=1\\r' >&2; sleep 0.4"), 4);
    look.stop();
    EXPECT_EQ(done.kind, RunOutcome::Done);
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(seen, 50);
    EXPECT_FALSE(progress.Running());
    EXPECT_TRUE(bar.isHidden());

    const RunOutcome failed = progress.Run(QStringLiteral("echo 'Invalid data found' >&2; exit 3"), 0);
    EXPECT_EQ(failed.kind, RunOutcome::Failed);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_TRUE(failed.lastLines.contains(QStringLiteral("Invalid data found"))) << failed.lastLines.toStdString();
    EXPECT_EQ(bar.maximum(), 0); // no known length: the bar only says work goes on

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(200, [&] { progress.Stop(); });
    const RunOutcome stopped = progress.Run(QStringLiteral("sleep 30"), 30);
    EXPECT_EQ(stopped.kind, RunOutcome::Stopped);
    EXPECT_LT(clock.elapsed(), 5000);
    progress.Stop(); // nothing runs: nothing happens
    EXPECT_FALSE(progress.Running());
}

} // namespace
