// A failed run says its likely cause before its exit code, and a summary
// sends the user to the trace log only when the log is written.

#include "core/trace.h"
#include "engine/batchjob.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"
#include "support/clips.h"
#include "support/temphome.h"
#include "tools/fulldisk.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Module1;

namespace {

// Checks how a failed ffmpeg run is put into words: RunFailure takes the exit code, the captured
// output and the output path, and puts a likely cause before the code. The first test feeds it
// hand-made outcomes, the second feeds it outcomes of real runs, and the third follows a job's
// Summary while the trace log cannot be written and again once it can. The third also swaps the
// process-wide Qt message handler and blocks the log's path, so it has to put both back.
class FailureCauseTest : public TestSupport::TempHomeTest {};

TEST_F(FailureCauseTest, BareCodesGetTheirCommonCauses) {
    const QString folder = home().path(QStringLiteral("sorties/"));
    // The folder must exist: a missing output folder is a cause in itself, and the last row
    // expects no cause at all.
    QDir().mkpath(folder);
    const QString aFile = TestSupport::writeFile(home().path(QStringLiteral("fichier")), "x");
    // Code 137 is the shell's 128 + 9, hence signal 9 in the first row. The two folder rows carry
    // no output text, so their cause can come only from the output path.
    const struct {
        const char *what;
        RunOutcome run;
        QString output;
        QString reason;
    } cases[] = {
        {"killed", {RunOutcome::Failed, 137, QString()}, folder + QStringLiteral("a.mp4"),
         QStringLiteral("ffmpeg a échoué (arrêté par un signal (9), code 137)")},
        {"full disk", {RunOutcome::Failed, 1, QStringLiteral("av_interleaved_write_frame(): No space left on device\n")},
         folder + QStringLiteral("a.mp4"), QStringLiteral("ffmpeg a échoué (disque plein, code 1)")},
        {"the adapter's word", {RunOutcome::Failed, 1, QStringLiteral("adaptateur ffmpeg : la sortie n'a pas pu être écrite (disque plein ?)")},
         folder + QStringLiteral("a.mp4"), QStringLiteral("ffmpeg a échoué (disque plein, code 1)")},
        {"read-only", {RunOutcome::Failed, 1, QStringLiteral("a.mp4: Permission denied\n")}, folder + QStringLiteral("a.mp4"),
         QStringLiteral("ffmpeg a échoué (permission refusée, code 1)")},
        {"output folder is a file", {RunOutcome::Failed, 1, QString()}, aFile + QStringLiteral("/a.mp4"),
         QStringLiteral("ffmpeg a échoué (dossier de sortie invalide, code 1)")},
        {"output folder missing", {RunOutcome::Failed, 1, QString()}, folder + QStringLiteral("absent/a.mp4"),
         QStringLiteral("ffmpeg a échoué (dossier de sortie invalide, code 1)")},
        {"nothing known", {RunOutcome::Failed, 1, QStringLiteral("Invalid data found when processing input\n")},
         folder + QStringLiteral("a.mp4"), QStringLiteral("ffmpeg a échoué (code 1)")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunFailure(c.run, c.output), c.reason) << c.what;
}

// The causes of real runs: ffmpeg writing into a file taken for a folder, and a disk that fills.
TEST_F(FailureCauseTest, RealRunsOnAFileAsFolderAndAFullDisk) {
    // The job asks for 4 Mbit/s, about 500 kB for each second of video, against the 65536 handed
    // to runOnFullDisk further down.
    TestSupport::ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.name = QStringLiteral("cause");
    const QString clip = TestSupport::makeClip(spec);
    const QString adapter = Framework::QuoteForShell(TestSupport::binDir() + QStringLiteral("/ffmpeg"));
    auto line = [&](const QString &out) {
        return adapter + QStringLiteral(" -y -i ") + Framework::QuoteForShell(clip) + QStringLiteral(" -c:v mpeg4 -b:v 4M -an ") +
               Framework::QuoteForShell(out);
    };
    const QString aFile = TestSupport::writeFile(home().path(QStringLiteral("pas-un-dossier")), "x");
    int code = -1;
    // Members in braces are set from left to right, so code is still -1 when the second one is
    // reached. The exit code is therefore copied in after Run has filled it.
    RunOutcome run{RunOutcome::Failed, 0, Framework::Shell::Run(line(aFile + QStringLiteral("/a.mp4")), &code)};
    run.exitCode = code;
    ASSERT_NE(code, 0);
    EXPECT_EQ(RunFailure(run, aFile + QStringLiteral("/a.mp4")), QStringLiteral("ffmpeg a échoué (dossier de sortie invalide, code %1)").arg(code));

    const QString full = home().path(QStringLiteral("plein/"));
    QDir().mkpath(full);
    // The text checked here is ffmpeg's own, not a sample typed into the test, so a change in its
    // wording would show up.
    const ToolTest::FullDiskRun filled = ToolTest::runOnFullDisk(full, 64 * 1024, line(full + QStringLiteral("a.mp4")));
    ASSERT_NE(filled.code, 0) << filled.output.toStdString();
    const RunOutcome disk{RunOutcome::Failed, filled.code, filled.output};
    EXPECT_EQ(RunFailure(disk, full + QStringLiteral("a.mp4")), QStringLiteral("ffmpeg a échoué (disque plein, code %1)").arg(filled.code));
}

// A log that cannot be written: the summary says so instead of pointing to it,
// and the loss is told once on standard error.
TEST_F(FailureCauseTest, ASummaryPointsToTheLogOnlyWhenItIsWritten) {
    // Static, because a lambda that captures nothing is needed for the plain function pointer Qt
    // takes. It outlives the test, hence the clear() for repeated runs in one process.
    static QStringList warnings;
    warnings.clear();
    trace(QStringLiteral("avant"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings << text;
    });
    // A folder where the log would be: no one can write it, root included.
    QFile::remove(TracePath());
    ASSERT_TRUE(QDir().mkpath(TracePath()));
    BatchJob job(QStringLiteral("Conversion"), QList<RowJob>{RowJob{}});
    job.Fail(job.Rows()[0], QStringLiteral("ffmpeg a échoué (code 1)"));
    // A further attempt after the job's failure, still under the handler, so that a second warning
    // would be counted.
    trace(QStringLiteral("encore"));
    qInstallMessageHandler(previous);
    // The text between the parentheses is left open, since the system's reason can vary; the check
    // on the ending picks up at the closing one.
    EXPECT_TRUE(job.Summary().contains(QStringLiteral("\n\nLe journal ") + TracePath() + QStringLiteral(" n'a pas pu être écrit (")))
        << job.Summary().toStdString();
    EXPECT_TRUE(job.Summary().endsWith(QStringLiteral(") : le détail n'est pas conservé.")));
    // Stops the test on a wrong count, because the next line reads the first entry and an empty
    // list has none.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(TracePath())) << warnings[0].toStdString();

    // With the folder gone, a single successful trace is enough for the same job to point to the
    // log again: Summary follows the log's present state, not the state at the time of the
    // failure.
    QDir().rmdir(TracePath());
    trace(QStringLiteral("de nouveau"));
    EXPECT_TRUE(job.Summary().endsWith(QStringLiteral("\n\nLe détail est dans le journal (vantrelodbg.txt).")));
}

} // namespace
