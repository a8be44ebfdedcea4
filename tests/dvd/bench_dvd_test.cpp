// Benchmark, not a timed test (disabled; run with
//   test_dvd --gtest_also_run_disabled_tests --gtest_filter='BenchDvd*'):
// three 30 s 720p clips made into a PAL DVD with its ISO image by the tab
// "Création DVD-Video", against the very same ffmpeg, dvdauthor and mkisofs
// lines run from a shell script, in one run.

#include "app/window1.h"
#include "core/trace.h"
#include "dvd/dvdcommands.h"
#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <cstdio>

using namespace Module1;

namespace {
class BenchDvd : public AppTest {};
} // namespace

// Runs the tab first, then takes the command lines it traced and replays them from a shell script
// in a second folder. Nothing is asserted about speed: the test fails only if either side doesn't
// finish its DVD, and the figures are just printed.
TEST_F(BenchDvd, DISABLED_ThreeClipsOf720pAgainstAShellScript) {
    QStringList clips;
    for (const char *name : {"bench_dvd_a", "bench_dvd_b", "bench_dvd_c"}) {
        TestSupport::ClipSpec spec;
        spec.width = 1280;
        spec.height = 720;
        spec.duration = 30;
        spec.name = QLatin1String(name);
        clips << TestSupport::makeClip(spec);
        ASSERT_FALSE(clips.last().isEmpty());
        TestSupport::readFile(clips.last()); // both sides read it from the cache
    }
    const QString ours = home().path(QStringLiteral("vantrelo"));
    const QString theirs = home().path(QStringLiteral("script"));
    QDir().mkpath(ours);
    QDir().mkpath(theirs);

    TestSupport::ScriptedDialogs dialogs;
    // Queued before the click, since it is the answer to the folder dialog that the tab opens.
    dialogs.folders << ours;
    Window1 *w = openWindow();
    FileListModel *rows = w->ListBox1->Rows();
    // Leaves only the three clips in the list; the count of five traced lines and the three VOB
    // names below depend on that.
    rows->DeleteAllRows();
    for (const QString &clip : clips) {
        FileListRow r;
        r.Ticked = true;
        r.SourcePath = Framework::ShellPath(clip);
        r.DestinationPath = Framework::ShellPath(clip + QStringLiteral(".mpg"));
        r.Info.AudioStream = 0;
        r.Info.SubtitleLastIndex = -1;
        rows->AddRow(r);
    }
    w->Make_ISO->setChecked(true);

    QElapsedTimer t;
    t.start();
    w->BevelButton6->click();
    // Milliseconds to seconds, read before the assertions so that they add nothing to the tab's
    // time.
    const double tab = t.elapsed() / 1000.0;
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("Le DVD-Video est prêt"))) << dialogs.messages.first().toStdString();

    // The lines the tab ran, in the script's own folder.
    QStringList lines;
    QFile log(TracePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The offset 13 is the length of "Create_dvd()=", so only the command is kept. Swapping the
    // folder in it keeps the script from writing over the tab's own output.
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
        if (const qsizetype at = line.indexOf(QLatin1String("Create_dvd()=")); at >= 0)
            lines << line.mid(at + 13).replace(ours, theirs);
    ASSERT_EQ(lines.size(), 5);
    const QString dvd = theirs + QStringLiteral("/dvd_video");
    QStringList vobs;
    for (int i = 0; i < 3; ++i)
        vobs << dvd + QStringLiteral("/temp/") + DvdSeqName(i);
    // The folder and dvd.xml are made here, before the clock restarts, so the shell's time leaves
    // them out.
    QDir().mkpath(dvd + QStringLiteral("/temp"));
    TestSupport::writeFile(dvd + QStringLiteral("/dvd.xml"), DvdXml(vobs).toUtf8());
    // With set -e the first failing command ends the script and shows in its exit code. join()
    // puts its text only between items, so the fourth line gets its redirection from the next
    // literal. The temporary files go before the fifth line runs.
    const QString script = TestSupport::writeFile(
        home().path(QStringLiteral("dvd.sh")),
        (QStringLiteral("set -e\n") + lines.mid(0, 4).join(QStringLiteral(" </dev/null >/dev/null 2>&1\n")) +
         QStringLiteral(" >/dev/null 2>&1\nrm -r ") + Framework::QuoteForShell(dvd + QStringLiteral("/temp")) + QStringLiteral(" ") +
         Framework::QuoteForShell(dvd + QStringLiteral("/dvd.xml")) + QLatin1Char('\n') + lines.at(4) +
         QStringLiteral(" >/dev/null 2>&1\n"))
            .toUtf8());
    QProcess sh;
    t.restart();
    sh.start(QStringLiteral("/bin/sh"), {script});
    // 1,200,000 ms, or 20 minutes; the default of waitForFinished() is 30 seconds.
    ASSERT_TRUE(sh.waitForFinished(20 * 60 * 1000));
    const double shell = t.elapsed() / 1000.0;
    ASSERT_EQ(sh.exitCode(), 0) << sh.readAll().toStdString();
    // size() is 0 for a missing file too, so this catches both an absent and an empty image.
    ASSERT_GT(QFileInfo(dvd + QStringLiteral("/image.iso")).size(), 0);

    // A ratio under 1 means the tab was faster: 45 s against 50 s prints 0.900.
    std::printf("DVD tab: %.1f s, shell script: %.1f s, ratio %.3f; images %lld and %lld bytes\n", tab, shell, tab / shell,
                static_cast<long long>(QFileInfo(ours + QStringLiteral("/dvd_video/image.iso")).size()),
                static_cast<long long>(QFileInfo(dvd + QStringLiteral("/image.iso")).size()));
}
