/*
 * Pins down how a bitrate is proposed from the total length of the sources, first for bare numbers
 * of seconds, then for files whose durations come from mediainfo. Most of the file cases put a
 * FakeToolFolder in place before anything is measured, so the answers are scripted and the runs
 * can be counted. Without an explicit list of sources, Calculate_bitrate reads the ticked rows of
 * the main window.
 */
#include "app/window1.h"
#include "core/bitrate.h"
#include "faketools.h"
#include "framework/quoting.h"
#include "medialist/joblistview.h"
#include "support/clips.h"
#include "support/temphome.h"

using TestSupport::TempHomeTest;

namespace {

TEST(Bitrate, ProposalForATotalDuration) {
    // No positive length gives 0, meaning no proposal. Other answers stay between 100 and 5000: 99
    // and 100 seconds both give 5000, and 3600 seconds already gives 100.
    struct Case {
        qint64 seconds;
        int expected;
    } cases[] = {
        {0, 0},      {-4, 0},      {1, 5000},    {60, 5000},   {99, 5000},  {100, 5000},
        {600, 789},  {601, 788},   {1800, 220},  {3600, 100},  {8000, 100}, {10000, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Module1::BitrateForSeconds(c.seconds), c.expected) << c.seconds;
}

class BitrateOfSources : public TempHomeTest {};

TEST_F(BitrateOfSources, EachDurationIsRoundedToTheSecond) {
    CoreTest::FakeToolFolder tools;
    tools.addMediainfo({
        {QStringLiteral("Video;%Duration%|a.mov"), "300400\n"},
        {QStringLiteral("Video;%Duration%|b.mov"), "300400\n"},
        {QStringLiteral("Video;%Duration%|c.mov"), "600499\n"},
        {QStringLiteral("Video;%Duration%|d.mov"), "600500\n"},
        {QStringLiteral("Video;%Duration%|son.mp3"), "\n"},
    });
    // The files hold a mere "x", because the scripted mediainfo answers by file name and never
    // reads them. They are handed over as shell paths.
    auto source = [this](const char *name) {
        return Framework::ShellPath(TestSupport::writeFile(home().path(QStringLiteral("Films/") + QString::fromLatin1(name)), "x"));
    };
    // 300 + 300 seconds, not 600.8 rounded once.
    EXPECT_EQ(Module1::Calculate_bitrate(500, {source("a.mov"), source("b.mov")}), 789);
    // 600499 ms rounds down to 600 seconds and 600500 ms up to 601, which is the step from 789 to
    // 788.
    EXPECT_EQ(Module1::Calculate_bitrate(100, {source("c.mov")}), 789);
    EXPECT_EQ(Module1::Calculate_bitrate(100, {source("d.mov")}), 788);
    // Nothing to propose: no source, no duration, a source that names nothing.
    EXPECT_EQ(Module1::Calculate_bitrate(500, {}), 0);
    EXPECT_EQ(Module1::Calculate_bitrate(500, {source("son.mp3")}), 0);
    // One source without a duration voids the whole proposal, although a.mov alone would bring 300
    // seconds.
    EXPECT_EQ(Module1::Calculate_bitrate(500, {source("a.mov"), QStringLiteral("/nulle/part/x.mov")}), 0);
}

TEST_F(BitrateOfSources, RealClipsAreMeasuredByMediainfo) {
    TestSupport::ClipSpec spec;
    // No scripted tool is set up here. Two seconds lie far below the 100 that still give the
    // ceiling, so small differences in the measured length do not matter.
    spec.duration = 2.0;
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    const QString copy = TestSupport::copyClipTo(clip, home().path(QStringLiteral("Films/mon clip.mp4")));
    EXPECT_EQ(Module1::Calculate_bitrate(500, {Framework::ShellPath(copy)}), 5000);
}

TEST_F(BitrateOfSources, TheMainWindowsTickedRowsAreMeasured) {
    CoreTest::FakeToolFolder tools;
    tools.addMediainfo({
        {QStringLiteral("Video;%Duration%|a.mov"), "300400\n"},
        {QStringLiteral("Video;%Duration%|b.mov"), "300400\n"},
        {QStringLiteral("Video;%Duration%|long.mov"), "9000000\n"},
    });
    Window1 window;
    FileListModel *rows = window.ListBox1->Rows();
    EXPECT_EQ(Module1::Calculate_bitrate(500), 0); // an empty list proposes nothing
    for (const char *name : {"a.mov", "long.mov", "b.mov"}) {
        FileListRow row;
        row.SourcePath = Framework::ShellPath(
            TestSupport::writeFile(home().path(QStringLiteral("Mes films/") + QString::fromLatin1(name)), "x"));
        rows->AddRow(row);
    }
    // Row 1 is long.mov. The two rows left make 300 + 300 seconds, hence 789.
    rows->SetTicked(1, false);
    EXPECT_EQ(Module1::Calculate_bitrate(100), 789);
    // One run for each ticked row: the unticked one is not even measured.
    EXPECT_EQ(tools.calls().size(), 2);
    // With the long row too, the batch would need less than nothing: the floor.
    rows->SetTicked(1, true);
    // 300 + 9000 + 300 makes 9600 seconds.
    EXPECT_EQ(Module1::Calculate_bitrate(500), 100);
    for (int i = 0; i < rows->ListCount(); ++i)
        rows->SetTicked(i, false);
    EXPECT_EQ(Module1::Calculate_bitrate(500), 0);
}

} // namespace
