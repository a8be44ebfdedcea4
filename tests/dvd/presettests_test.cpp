// The preset tests: the report of "Test Modèle" on the selected row and the
// test run of "Simule" on row 0, over the test's own "profile.xml", with
// real ffmpeg runs in the run console.

#include "toolcommands_rig.h"

#include "app/vantrelo.h"
#include "app/window1.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "dvd/presettests.h"
#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "support/dialogs.h"
#include "support/hostile.h"
#include "support/temphome.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace Module1;

namespace {

// Makes an mp2 audio stream on purpose: the report test later looks for that codec in the finished
// file to prove the preset's options reached ffmpeg.
const QByteArray kGood = "-c:v mpeg4 -c:a mp2";
// Names an encoder ffmpeg does not know, so the run ends with an error.
const QByteArray kBroken = "-c:v codec_inexistant";
// Runs at the clip's own pace, long enough for Escape.
const QByteArray kSlow = "-vf realtime -c:v mpeg4 -an";

// Adds to the rig a folder for the report's outputs and a path for the report itself. The report
// tests write into `folder`, through EditField2, while the simulation tests expect their outputs
// beside the row's own destination under `out`.
class PresetTestsTest : public ToolCommandsRig {
protected:
    // The folder is only named here, not created. A later test relies on that when it checks that
    // the folder does not exist after calls that ran nothing.
    void SetUp() override {
        ToolCommandsRig::SetUp();
        folder = home().path(QStringLiteral("sorties du test"));
    }
    // The selected row: a clip in a folder with a blank.
    QString selectRow(const QString &name = QStringLiteral("prise de vue.mov"), double seconds = 1.0) {
        // This row comes first so that the selected one has index 1. Code that took row 0 instead
        // of the selection would then put autre.mov in the report and fail the comparison.
        addRow(source(QStringLiteral("autre.mov"), clip(QStringLiteral("mov"))), out + QStringLiteral("/autre.mp4"));
        const QString src = source(name, clip(QStringLiteral("mov"), {}, {}, 1, seconds));
        addRow(src, out + QStringLiteral("/x.mp4"), false); // the ticks play no part
        w->ListBox1->SetListIndex(1);
        // The folder name holds blanks, so the field gets its shell form; the expected paths below
        // are built from the plain `folder`.
        w->EditField2->setText(Framework::ShellPath(folder));
        return src;
    }
    QString ffmpeg() const { return get_cmd_soft(QStringLiteral("ffmpeg")); }
    QString reportPath() { return home().path(QStringLiteral("rapports/My Info")); }
    QString report() { return readText(reportPath()); }

    QString folder;
};

} // namespace

TEST_F(PresetTestsTest, ReportTellsEachPresetWithItsCarryOvers) {
    // Six profiles but five runs: "Vide" has an empty extension and leaves neither a run nor a
    // line in the report. An empty type appends the options and output to the previous command,
    // and an empty title reuses the one before, so "Cassé" shows up twice, first failing as mkv,
    // then succeeding as mov.
    writeProfiles(profiles({
        preset("video", "Bon", kGood, "avi"),
        preset("", "Suite", "-an -c:v mpeg4", "mp4"), // continues the line before
        preset("video", "Cassé", kBroken, "mkv"),
        preset("video", "", "-c:v mpeg4 -an", "mov"), // keeps the title before
        preset("video", "DV/PAL", "-c:v mpeg4 -an", "avi"),
        "  <profile><type>video</type><intitule>Vide</intitule><parametres>-an</parametres><extension/></profile>\n",
    }));
    const QString src = selectRow();
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << reportPath();

    ASSERT_TRUE(App()->_appmn_toolsTestModèle_Action());

    // The limit of 10 seconds stands before -i, so it bounds what is read from the source. The
    // clip here lasts 1 second and is therefore converted whole.
    const QString start = ffmpeg() + QStringLiteral(" -t 10 -y -i ") + Quote(src);
    const QString stem = folder + QStringLiteral("/prise de vue(");
    const QString broken = start + QStringLiteral(" -c:v codec_inexistant ") + Quote(stem + QStringLiteral("Cassé).mkv"));
    // A success takes one line, while a failure is followed by the full command with its quoting.
    // "DV/PAL" keeps its slash here, though the file name gets a hyphen.
    const QString expected = QStringLiteral("Fichier source : ") + Quote(src) + QStringLiteral("\n"
                                                                                             "\nBon ... OK !\n\n"
                                                                                             "\nSuite ... OK !\n\n"
                                                                                             "\nCassé ... Erreur !\n") +
                             broken + QStringLiteral("\n\n"
                                                     "\nCassé ... OK !\n\n"
                                                     "\nDV/PAL ... OK !\n\n");
    EXPECT_EQ(report(), expected);
    EXPECT_EQ(dialogs.captions.size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();

    // The runs, as the shell passed them on: the second continues the first.
    const QStringList r = runs();
    // Must stop the test when the count is wrong, since r[4] is read below. The log holds the
    // arguments after the shell removed the quotes, which is why these strings use plain paths and
    // the report's use Quote.
    ASSERT_EQ(r.size(), 5);
    const QString args = QStringLiteral("ffmpeg -t 10 -y -i ") + src + QLatin1Char(' ');
    EXPECT_EQ(r[0], args + QStringLiteral("-c:v mpeg4 -c:a mp2 ") + stem + QStringLiteral("Bon).avi"));
    // One ffmpeg call with two outputs: all of the "Bon" command, then the options and file of
    // "Suite". Bon).avi is thus written a second time, which -y allows without a question.
    EXPECT_EQ(r[1], r[0] + QStringLiteral(" -an -c:v mpeg4 ") + stem + QStringLiteral("Suite).mp4"));
    EXPECT_EQ(r[4], args + QStringLiteral("-c:v mpeg4 -an ") + stem + QStringLiteral("DV-PAL).avi"));
    // Cassé).mov comes from the untitled fourth preset; the mkv of the failing one is not looked
    // for.
    for (const char *name : {"Bon).avi", "Suite).mp4", "Cassé).mov", "DV-PAL).avi"}) {
        const auto info = TestSupport::probe(stem + QString::fromUtf8(name));
        ASSERT_TRUE(info.ok) << name;
        EXPECT_NEAR(info.duration, 1.0, 0.2) << name;
    }
    EXPECT_EQ(TestSupport::probe(stem + QStringLiteral("Bon).avi")).first(QStringLiteral("audio"))->codec, QStringLiteral("mp2"));
}

TEST_F(PresetTestsTest, ReportCountsAStoppedRunAsAnError) {
    writeProfiles(profiles({preset("video", "Lent", kSlow, "avi")}));
    // The clip lasts 4 seconds and kSlow reads it in real time, so an Escape after 1.5 seconds
    // lands in the middle of the run. With the default clip of 1 second the run could be over
    // before the key.
    const QString src = selectRow(QStringLiteral("long.mov"), 4.0);
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << reportPath();
    Escapes escapes;
    // Has to be armed before PresetReport, which returns only when the runs are over.
    pressEscapeAfter(1500, &escapes);

    PresetReport(*w);

    EXPECT_EQ(escapes.presses, 1);
    EXPECT_EQ(escapes.titles, QStringList{QStringLiteral("Lent")});
    const QString output = folder + QStringLiteral("/long(Lent).avi");
    // A run stopped by the user is written just like one that ffmpeg failed: the error line, then
    // the command.
    EXPECT_EQ(report(), QStringLiteral("Fichier source : ") + Quote(src) + QStringLiteral("\n\nLent ... Erreur !\n") +
                            ffmpeg() + QStringLiteral(" -t 10 -y -i ") + Quote(src) + QLatin1Char(' ') +
                            QString::fromUtf8(kSlow) + QLatin1Char(' ') + Quote(output) + QStringLiteral("\n\n"));
}

// Goes through the reasons to give up in turn, on one window and one dialog script, so the counts
// of captions and messages add up from step to step.
TEST_F(PresetTestsTest, ReportRunsNothingWithoutASelectionAReportOrReadablePresets) {
    writeProfiles(profiles({preset("video", "Bon", kGood, "avi")}));
    TestSupport::ScriptedDialogs dialogs;
    // An empty list: no selection, no dialog.
    PresetReport(*w);
    EXPECT_TRUE(dialogs.captions.isEmpty());

    const QString src = selectRow();
    // Rows are present now but none is selected, which must end as quietly as the empty list.
    w->ListBox1->SetListIndex(-1);
    PresetReport(*w);
    EXPECT_TRUE(dialogs.captions.isEmpty());

    // The save dialog cancelled (no answer queued).
    w->ListBox1->SetListIndex(1);
    PresetReport(*w);
    EXPECT_EQ(dialogs.captions.size(), 1);

    // A report that cannot be created: its folder is a file.
    TestSupport::writeFile(home().path(QStringLiteral("fichier")), "x");
    // "fichier" was just written as a plain file, so no path below it can be created.
    dialogs.saveFiles << home().path(QStringLiteral("fichier/My Info"));
    PresetReport(*w);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Impossible de créer le rapport "))) << dialogs.messages[0].toStdString();

    // The report may not replace the source.
    dialogs.saveFiles << src;
    PresetReport(*w);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].startsWith(QStringLiteral("Le rapport ne peut pas remplacer le fichier source")));

    // A broken presets file: one line says so.
    writeProfiles("<profiles><profile><type>video</type></profil></profiles>");
    // The closing tag above does not match its opening one, so the XML cannot be parsed. The
    // report is still created with its source line, and the problem is told there instead of in a
    // message, so the message count stays at 2.
    dialogs.saveFiles << reportPath();
    PresetReport(*w);
    EXPECT_EQ(report(), QStringLiteral("Fichier source : ") + Quote(src) + QStringLiteral("\nprofile.xml illisible\n"));

    // These checks cover all the calls above: none started a program or created the output folder.
    EXPECT_TRUE(runs().isEmpty()) << runs().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(dialogs.messages.size(), 2);
}

// A disk that fills as the report starts: the report of an earlier test
// stays as it was and the user is told; no preset runs.
TEST_F(PresetTestsTest, AFullDiskKeepsTheEarlierReport) {
    writeProfiles(profiles({preset("video", "Bon", kGood, "avi")}));
    selectRow();
    const QByteArray earlier = "Fichier source : \"hier.mov\"\n\nBon ... OK !\n\n";
    TestSupport::writeFile(reportPath(), earlier);
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << reportPath();
    {
        // The limit of 16 bytes is below the 17 of "Fichier source : " alone, so even the first
        // line cannot be written. The inner scope keeps the limit to this one call, after the
        // earlier report has been stored in full.
        TestSupport::FileSizeLimit full(16);
        PresetReport(*w);
    }
    EXPECT_EQ(TestSupport::readFile(reportPath()), earlier);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Impossible de créer le rapport ") + reportPath()))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(runs().isEmpty());
}

TEST_F(PresetTestsTest, SimulationStopsAtTheFirstFailureAndResumesThere) {
    // The failing preset stands in the middle, so the test can tell apart what ran before it, the
    // stop itself and what must wait.
    writeProfiles(profiles({
        preset("video", "Bon : MPEG-4 (été)", kGood, "avi"),
        preset("audio", "Cassé", kBroken, "mkv"),
        preset("video", "Après", "-c:v mpeg4 -an", "mov"),
        "  <profile><intitule>Seul</intitule><parametres>-an</parametres></profile>\n",
    }));
    // The name holds a quote, a command substitution and a backtick. Were the shell to act on
    // them, a file named pwned would appear, which the last check of this test looks for.
    const QString src = source(QStringLiteral("a\"$(touch pwned)`b.mov"), clip(QStringLiteral("mov")));
    const QString dest = out + QStringLiteral("/nouveau dossier/rendu final.mp4");
    addRow(src, dest, false);
    addRow(source(QStringLiteral("autre.mov"), clip(QStringLiteral("mov"))), out + QStringLiteral("/autre.mp4"));
    w->ListBox1->SetListIndex(1); // the selection plays no part
    TestSupport::ScriptedDialogs dialogs;

    w->BevelButton12_Action();

    // Outputs take the folder and base name of row 0's destination, then an underscore and the
    // reduced title. In "Bon : MPEG-4 (été)" each blank, colon, hyphen and bracket becomes one
    // underscore, giving Bon___MPEG_4__ete_.
    const QString stem = out + QStringLiteral("/nouveau dossier/rendu final_");
    const QString good = stem + QStringLiteral("Bon___MPEG_4__ete_.avi");
    const auto info = TestSupport::probe(good);
    ASSERT_TRUE(info.ok);
    EXPECT_NEAR(info.duration, 1.0, 0.2);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
    // Unlike the report, the simulation puts -t 3 after the preset's options, so it limits the
    // output to 3 seconds.
    const QString failing = Quote(programs() + QStringLiteral("/ffmpeg")) + QStringLiteral(" -y -i ") + Quote(src) +
                            QStringLiteral(" -c:v codec_inexistant -t 3 ") + Quote(stem + QStringLiteral("Casse.mkv"));
    // The message is the failing command itself, and the same text goes to the clipboard.
    EXPECT_EQ(dialogs.messages, QStringList{failing});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), failing);
    EXPECT_FALSE(QFileInfo::exists(stem + QStringLiteral("Casse.mkv")));
    EXPECT_FALSE(QFileInfo::exists(stem + QStringLiteral("Après.mov")));
    QStringList r = runs();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("ffmpeg -y -i ") + src + QStringLiteral(" -c:v mpeg4 -c:a mp2 -t 3 ") + good);
    EXPECT_TRUE(readText(TracePath()).contains(QStringLiteral(" :: Simule :: Bon___MPEG_4__ete_\n")));

    // A second press starts again with the preset that failed.
    forgetRuns();
    w->BevelButton12_Action();
    r = runs();
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].contains(QStringLiteral("codec_inexistant")));
    EXPECT_EQ(dialogs.messages.size(), 2);

    // Mended, the rest runs; then nothing is left to run.
    writeProfiles(profiles({
        preset("video", "Bon : MPEG-4 (été)", kGood, "avi"),
        preset("audio", "Cassé", "-c:v mpeg4 -c:a mp2", "mkv"),
        preset("video", "Après", "-c:v mpeg4 -an", "mov"),
    }));
    forgetRuns();
    w->BevelButton12_Action();
    // The mended preset and the one after it; "Bon" finished on the first press and is not run
    // again.
    EXPECT_EQ(runs().size(), 2);
    EXPECT_TRUE(TestSupport::probe(stem + QStringLiteral("Casse.mkv")).ok);
    EXPECT_TRUE(TestSupport::probe(stem + QStringLiteral("Après.mov")).ok);
    forgetRuns();
    w->BevelButton12_Action();
    EXPECT_TRUE(runs().isEmpty());
    // Still the two messages of the two failed presses: neither the successful pass nor the one
    // with nothing to do adds another.
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(pwned().isEmpty()) << pwned().join(QLatin1Char(' ')).toStdString();
}

TEST_F(PresetTestsTest, SimulationDeletesWhatAStoppedRunLeft) {
    writeProfiles(profiles({preset("video", "Lent", kSlow, "avi")}));
    addRow(source(QStringLiteral("long.mov"), clip(QStringLiteral("mov"), {}, {}, 1, 4.0)), out + QStringLiteral("/long.mp4"));
    TestSupport::ScriptedDialogs dialogs;
    Escapes escapes;
    pressEscapeAfter(1500, &escapes);

    w->BevelButton12_Action();

    EXPECT_EQ(escapes.presses, 1);
    // The run was cut off after about 1.5 of 4 seconds, so a partial file must not remain as if it
    // were a result. The user still gets the command, which ends with that file's path.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/long_Lent.avi")));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].endsWith(Quote(out + QStringLiteral("/long_Lent.avi"))));
}

TEST_F(PresetTestsTest, SimulationOnDvUsesTheDvBuildWhenThere) {
    writeProfiles(profiles({preset("video", "Essai", "-c:v mpeg4 -an", "avi")}));
    addRow(source(QStringLiteral("clip.mov"), clip(QStringLiteral("mov"))), out + QStringLiteral("/clip.dv"));
    ASSERT_TRUE(Write_Prefs({{QStringLiteral("compresseur"), QStringLiteral("1")}}));
    {
        // Signals are blocked while the list is set to DV, so the choice changes without setting
        // off whatever is connected to it.
        const QSignalBlocker quiet(w->Extension);
        w->Extension->setCurrentIndex(w->Extension->findText(QStringLiteral("DV")));
    }
    TestSupport::ScriptedDialogs dialogs;

    w->BevelButton12_Action();
    ASSERT_EQ(runs().size(), 1);
    // The DV build wins here although the preference already asks for another one.
    EXPECT_TRUE(runs()[0].startsWith(QStringLiteral("ffmpegdv -y -i "))) << runs()[0].toStdString();

    // Without it, the 64-bit build the preference asks for.
    QFile::remove(out + QStringLiteral("/clip_Essai.avi"));
    removeDvBuild();
    forgetRuns();
    w->BevelButton12_Action();
    ASSERT_EQ(runs().size(), 1);
    EXPECT_TRUE(runs()[0].startsWith(QStringLiteral("ffmpeg64 -y -i "))) << runs()[0].toStdString();
    EXPECT_TRUE(TestSupport::probe(out + QStringLiteral("/clip_Essai.avi")).ok);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PresetTestsTest, SimulationWithoutRowsOrReadablePresets) {
    TestSupport::ScriptedDialogs dialogs;
    writeProfiles(profiles({preset("video", "Essai", "-c:v mpeg4 -an", "avi")}));
    w->BevelButton12_Action(); // no row
    addRow(source(QStringLiteral("clip.mov"), clip(QStringLiteral("mov"))), out + QStringLiteral("/clip.mp4"));
    writeProfiles("<profiles><profile>");
    w->BevelButton12_Action();
    // Exactly one message after two presses: without a row the button does nothing and says
    // nothing, and only the truncated file is reported.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("profile.xml illisible : aucun modèle n'a été essayé.")});
    EXPECT_TRUE(runs().isEmpty());
}

// A plain TEST, as the function takes a string and needs no window. Dots, letters and digits stay,
// and each other character gives its own underscore without merging: ") - " becomes four. Of the
// accented letters shown, only é loses its accent, while É and à are kept.
TEST(PresetTitles, SimulationTitlesKeepOnlySafeCharacters) {
    const QList<QPair<QString, QString>> table = {
        {QStringLiteral("Xvid.2pass"), QStringLiteral("Xvid.2pass")},
        {QStringLiteral("H.264 / AAC (MP4) - qualité"), QStringLiteral("H.264___AAC__MP4____qualite")},
        {QStringLiteral("a:b\\c*d+e"), QStringLiteral("a_b_c_d_e")},
        {QStringLiteral("Été à"), QStringLiteral("Éte_à")},
    };
    for (const auto &[title, safe] : table)
        EXPECT_EQ(SimulationTitle(title), safe) << title.toStdString();
}
