// The shape shared by long jobs: outcomes, the judging of a run, the refusal
// of outputs that would replace a source or an earlier row's file, the older
// output kept through a failed run, and the summary.

#include "engine/batchjob.h"
#include "engine/outputfile.h"
#include "engine/resultcheck.h"
#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "support/dialogs.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <unistd.h>

using namespace Module1;
using TestSupport::writeFile;

namespace {

// Fixture for the job tests, which run on files under job/ in a temporary home. RowJob values are
// built by hand, so a test can put a row into an exact state without running ffmpeg.
class BatchJobTest : public TestSupport::TempHomeTest {
protected:
    // Passes on what writeFile returns, which the tests use as the new file's path. The default
    // content is not empty, so a file made this way cannot be mistaken for the empty output that
    // Judge turns down.
    QString file(const QString &name, const QByteArray &content = "data") {
        return writeFile(home().path(QStringLiteral("job/") + name), content);
    }
    // Gives an empty string both for a file that cannot be opened and for an empty one. The
    // comparisons below all expect some text, so either case fails them.
    static QString read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The index counts from zero while the messages count from one: row(2, ...) is reported as
    // "ligne 3".
    static RowJob row(int index, const QString &source) {
        RowJob r;
        r.row = index;
        r.source = source;
        return r;
    }
};

} // namespace

// Feeds Judge one run result and one state of the output file per case, then checks four things
// together: the returned bool, the row's outcome, its reason, and whether the output still exists.
TEST_F(BatchJobTest, JudgeGivesOneOutcomePerRunAndDropsWhatAFailedRunLeft) {
    struct Case {
        const char *what;
        RunOutcome run;
        // An empty array still creates a file, of zero bytes. That is what separates "exit 0,
        // empty file" from "exit 0, no file", and the two have different reasons.
        QByteArray written; // "-" writes nothing
        RowJob::Outcome expected;
        QString reason;
    };
    // The exit code alone does not settle the outcome. The last two cases report Done with code 0
    // and still become Failed, because the output is absent or empty. Code 127, a shell's answer
    // for a command it cannot find, and -1 get wording of their own instead of "code N", and a
    // stopped run is put down to the user whatever its code (255 here).
    const QList<Case> cases = {
        {"done", {RunOutcome::Done, 0}, "frames", RowJob::Outcome::Done, {}},
        {"failed", {RunOutcome::Failed, 1}, "partial", RowJob::Outcome::Failed, "ffmpeg a échoué (code 1)"},
        {"missing program", {RunOutcome::Failed, 127}, "-", RowJob::Outcome::Failed, "ffmpeg est introuvable"},
        {"killed", {RunOutcome::Failed, -1}, "-", RowJob::Outcome::Failed, "ffmpeg n'a pas pu s'exécuter jusqu'au bout"},
        {"stopped", {RunOutcome::Stopped, 255}, "partial", RowJob::Outcome::Stopped, "arrêté par l'utilisateur"},
        {"exit 0, no file", {RunOutcome::Done, 0}, "-", RowJob::Outcome::Failed, "ffmpeg n'a écrit aucun fichier"},
        {"exit 0, empty file", {RunOutcome::Done, 0}, "", RowJob::Outcome::Failed, "ffmpeg a écrit un fichier vide"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = home().path(QStringLiteral("job/out.mp4"));
        // All cases share this path and a successful one leaves its file there, so each starts
        // from a clean slate. Otherwise a case that writes nothing could be judged on its
        // predecessor's output.
        QFile::remove(out);
        if (c.written != "-")
            writeFile(out, c.written);
        // A new job for each case, so no outcome or recorded output carries over to the next one.
        BatchJob job(QStringLiteral("Conversion"), QList<RowJob>{row(0, file(QStringLiteral("a.mov")))});
        // Must be a reference: Judge records outcome and reason in the row it is given, and a copy
        // would hide whether the job's own row changed.
        RowJob &r = job.Rows()[0];
        EXPECT_EQ(job.Judge(r, c.run, out), c.expected == RowJob::Outcome::Done);
        EXPECT_EQ(r.outcome, c.expected);
        EXPECT_EQ(r.reason, c.reason);
        // Only a Done verdict keeps the file. For "failed", the seven bytes of "partial" must be
        // gone once Judge returns.
        EXPECT_EQ(QFileInfo::exists(out), c.expected == RowJob::Outcome::Done);
    }
}

// Refusal gives an empty string when the destination may be used, else the sentence shown to the
// user. The test goes from the sources, under several spellings of their paths, to the files the
// job itself has written.
TEST_F(BatchJobTest, RefusesAnOutputThatIsASourceOrAnEarlierRowsFile) {
    const QString a = file(QStringLiteral("a.mov"));
    const QString b = file(QStringLiteral("b.mov"));
    // A link and a hard link are the same file under another name.
    const QString link = home().path(QStringLiteral("job/link.mov"));
    ASSERT_TRUE(QFile::link(b, link));
    const QString hard = home().path(QStringLiteral("job/hard.mov"));
    // A hard link has a path of its own that resolves to nothing else, so comparing cleaned or
    // canonical paths would miss it. Only the identity of the file on disk reveals that it is
    // a.mov.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hard).constData()), 0);

    FileListModel list;
    for (const QString &source : {a, b}) {
        FileListRow r;
        r.SourcePath = Framework::ShellPath(source);
        r.Ticked = source == a; // an unticked row's source is protected too
        list.AddRow(r);
    }
    BatchJob job(QStringLiteral("Conversion"), list);
    // Only the ticked row becomes a RowJob. The refusal for b.mov therefore has to come from the
    // sources of the whole list, not from Rows().
    ASSERT_EQ(job.Rows().size(), 1);

    EXPECT_EQ(job.Refusal(a), QStringLiteral("la destination est le fichier source de la ligne 1, qui ne doit pas être remplacé"));
    // The ".." and "." steps lead back to job/b.mov, so the path has to be normalised before it is
    // compared. The "ligne 2" in the answer is the position in the full list, as the job itself
    // holds one row.
    EXPECT_EQ(job.Refusal(home().path(QStringLiteral("job/../job/./b.mov"))),
              QStringLiteral("la destination est le fichier source de la ligne 2, qui ne doit pas être remplacé"));
    EXPECT_FALSE(job.Refusal(link).isEmpty());
    EXPECT_FALSE(job.Refusal(hard).isEmpty());

    const QString out = file(QStringLiteral("a.mp4"));
    // The file already exists on disk, yet it is accepted: being there is no ground for refusal,
    // only being a source or an output of this job is.
    EXPECT_TRUE(job.Refusal(out).isEmpty());
    // Done records the output path in the job, which turns the answer for the same path from
    // accepted to refused.
    job.Done(job.Rows()[0], out);
    EXPECT_EQ(job.Refusal(out), QStringLiteral("la destination est le fichier que la ligne 1 vient d'écrire"));
    EXPECT_TRUE(job.Refusal(home().path(QStringLiteral("job/other.mp4"))).isEmpty());
    // A file the row wrote beside its output (a split-off stream) too.
    const QString side = file(QStringLiteral("a.h264"));
    job.Wrote(job.Rows()[0], side);
    EXPECT_EQ(job.Refusal(side), QStringLiteral("la destination est le fichier que la ligne 1 vient d'écrire"));
}

// Takes the guard through its three endings: Discard, Commit, and destruction with neither called.
// Each guard lives in its own braces, so its destructor has run before the file is read back.
TEST_F(BatchJobTest, AnOlderOutputSurvivesAFailedRunAndGoesWhenTheNewOneIsComplete) {
    const QString out = file(QStringLiteral("clip.mp4"), "older");
    {
        // Building the guard already moves the older file aside, so the path must not be read for
        // the old content until the guard has finished.
        OutputGuard guard(out);
        ASSERT_TRUE(guard.Ready());
        // The older file is aside; an empty new one, made by the guard, waits for the writer.
        EXPECT_TRUE(QFileInfo(out).isFile() && QFileInfo(out).size() == 0);
        writeFile(out, "partial");
        guard.Discard();
    }
    EXPECT_EQ(read(out), QStringLiteral("older"));
    {
        // This guard starts from the "older" content that the discarded run gave back. Commit
        // keeps what was written and lets go of the file set aside.
        OutputGuard guard(out);
        writeFile(out, "newer");
        guard.Commit();
    }
    EXPECT_EQ(read(out), QStringLiteral("newer"));
    {
        OutputGuard guard(out); // undecided: as failed
        writeFile(out, "half");
    }
    EXPECT_EQ(read(out), QStringLiteral("newer"));
    // Nothing of the guard is left beside the output.
    EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("clip.mp4")});

    // With no older file there is nothing to bring back. Discard must then leave the path empty,
    // with neither the partial output nor an empty placeholder on it.
    const QString fresh = home().path(QStringLiteral("job/fresh.mp4"));
    {
        OutputGuard guard(fresh);
        writeFile(fresh, "partial");
        guard.Discard();
    }
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST_F(BatchJobTest, SummaryNamesEveryRowThatDidNotSucceed) {
    // Collects the messages the jobs would show. It is declared before them and outlives both, so
    // the count at the end covers the two Finish calls.
    TestSupport::ScriptedDialogs dialogs;
    // The test creates none of these files: the summary comes from the recorded states alone. The
    // second source holds a backslash before its space, the shell form of the path, and the
    // summary must show the plain name "b c.mov".
    BatchJob job(QStringLiteral("Conversion"),
                 QList<RowJob>{row(0, QStringLiteral("/v/a.mov")), row(2, QStringLiteral("/v/b\\ c.mov")),
                               row(3, QStringLiteral("/v/d.mov"))});
    job.Done(job.Rows()[0], QStringLiteral("/v/a.mp4"));
    job.Fail(job.Rows()[1], QStringLiteral("ffmpeg a échoué (code 1)"));
    job.Stop(job.Rows()[2]);
    // A failed row is listed with its reason, a stopped one by name only, and the row that
    // succeeded is counted but not named. One success out of three also calls for the singular
    // "fichier" and "réussi".
    const QString expected = QStringLiteral(
        "Conversion : 1 fichier sur 3 réussi.\n\n"
        "En échec :\nligne 3, b c.mov : ffmpeg a échoué (code 1)\n\n"
        "Arrêté par l'utilisateur :\nligne 4, d.mov\n\n"
        "Le détail est dans le journal (vantrelodbg.txt).");
    EXPECT_EQ(job.Summary(), expected);
    // As some rows did not succeed, Finish shows the user the same text that Summary returns.
    job.Finish();
    EXPECT_EQ(dialogs.messages, QStringList{expected});

    // Everything done: said in the trace log only.
    BatchJob good(QStringLiteral("Conversion"), QList<RowJob>{row(0, QStringLiteral("/v/a.mov")), row(1, QStringLiteral("/v/e.mov"))});
    for (RowJob &r : good.Rows())
        good.Done(r, r.source + QStringLiteral(".mp4"));
    EXPECT_EQ(good.Summary(), QStringLiteral("Conversion : 2 fichiers sur 2 réussis."));
    good.Finish();
    // Still the one message of the first job: Finish added none for the job in which every row
    // succeeded.
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// A short result is kept and said with its length; the job as a whole tells
// done, done with warnings, failed and stopped apart.
TEST_F(BatchJobTest, WarningsAreSummedUpAndTheJobsOutcomeTellsThemApart) {
    TestSupport::ScriptedDialogs dialogs;
    // Builds a job of one row per outcome asked for and drives each row through the public calls,
    // so Overall is tested on states that Done, Fail and Stop really produce.
    const auto job = [](QList<RowJob::Outcome> outcomes) {
        QList<RowJob> rows;
        for (int i = 0; i < outcomes.size(); ++i)
            rows << row(i, QStringLiteral("/v/%1.mov").arg(i));
        auto j = std::make_unique<BatchJob>(QStringLiteral("Conversion"), rows);
        for (int i = 0; i < outcomes.size(); ++i) {
            // The verdict goes to the job's own row. The local list was only the constructor's
            // input, and marking it would not change what Overall and Summary see.
            RowJob &r = j->Rows()[i];
            switch (outcomes[i]) {
            case RowJob::Outcome::Done: j->Done(r, r.source + QStringLiteral(".mp4")); break;
            case RowJob::Outcome::DoneWithWarnings:
                // The third argument alone makes the difference: Done with a warning text gives
                // DoneWithWarnings, without it plain Done.
                j->Done(r, r.source + QStringLiteral(".mp4"), QStringLiteral("le fichier écrit dure 3,9 s au lieu de 10,0 s"));
                break;
            case RowJob::Outcome::Failed: j->Fail(r, QStringLiteral("ffmpeg a échoué (code 1)")); break;
            default: j->Stop(r); break;
            }
        }
        return j;
    };
    using O = RowJob::Outcome;
    EXPECT_EQ(job({O::Done, O::Done})->Overall(), O::Done);
    EXPECT_EQ(job({O::Done, O::DoneWithWarnings})->Overall(), O::DoneWithWarnings);
    // The worst row decides: a failure outweighs a warning, and a warning outweighs a plain
    // success.
    EXPECT_EQ(job({O::DoneWithWarnings, O::Failed})->Overall(), O::Failed);
    EXPECT_EQ(job({O::Done, O::Stopped})->Overall(), O::Failed); // the user stopped one row; the others went on
    const auto warned = job({O::Done, O::DoneWithWarnings});
    // A row with a warning still counts as a success, since its file is kept. That is why
    // Succeeded gives 2 and the summary says "2 fichiers sur 2".
    EXPECT_TRUE(warned->Rows()[1].ok());
    EXPECT_EQ(warned->Succeeded(), 2);
    const QString expected = QStringLiteral(
        "Conversion : 2 fichiers sur 2 réussis, dont 1 terminé avec un avertissement.\n\n"
        "Terminé avec un avertissement (fichier conservé) :\nligne 2, 1.mov : le fichier écrit dure 3,9 s au lieu de 10,0 s\n\n"
        "Le détail est dans le journal (vantrelodbg.txt).");
    EXPECT_EQ(warned->Summary(), expected);
    // A warning is enough for Finish to show the summary, although no row failed.
    warned->Finish();
    EXPECT_EQ(dialogs.messages, QStringList{expected});
}

// The kept length is the first cut range's (the one the commands keep),
// else the source's; the verdict: no frame fails, short by more than a
// second or 2 % warns, a file our reader does not know is not judged.
TEST(ResultCheck, AskedLengthAndVerdicts) {
    RowJob r;
    r.info.DurationMs = 10000;
    EXPECT_EQ(AskedSeconds(r), 10.0);
    // Each range is start, length and time scale, so the lengths are 4000/1000 = 4 s and 500/1000
    // = 0.5 s, together 4.5 s. The starts play no part.
    r.cutRanges = {QTPlgTimeRange64(2500, 4000, 1000), QTPlgTimeRange64(9000, 500, 1000)};
    EXPECT_EQ(AskedSeconds(r), 4.5); // every range is kept
    // With the flag set the cut ranges are passed over and the source's 10000 ms count.
    EXPECT_EQ(AskedSeconds(r, true), 10.0);

    WrittenMedia video;
    // A readable file with a picture and packets, the baseline that the cases below copy and
    // change in one or two respects.
    video.readable = video.hasVideoStream = video.hasVideoFrame = video.hasPackets = true;
    // The tolerated shortfall is the larger of one second and 2 %. For 10 s it is 1 s, so 9.0
    // passes and 3.9 warns. For 3600 s it is 72 s, so 3540 (60 s short) passes and 3400 (200 s
    // short) warns. An asked length of 0 switches the comparison off. A missing frame fails only
    // if the source had video, while a file without packets fails in either case.
    const struct {
        const char *what;
        WrittenMedia written;
        double asked;
        bool sourceHasVideo;
        bool fails;
        QString warning;
    } cases[] = {
        {"whole", [&] { auto w = video; w.seconds = 9.95; return w; }(), 10, true, false, {}},
        {"a second short is tolerated", [&] { auto w = video; w.seconds = 9.0; return w; }(), 10, true, false, {}},
        {"short", [&] { auto w = video; w.seconds = 3.9; return w; }(), 10, true, false,
         QStringLiteral("le fichier écrit dure 3,9 s au lieu de 10,0 s (source incomplète ou abîmée ?)")},
        {"2 % of a long one is tolerated", [&] { auto w = video; w.seconds = 3540; return w; }(), 3600, true, false, {}},
        {"long and short", [&] { auto w = video; w.seconds = 3400; return w; }(), 3600, true, false,
         QStringLiteral("le fichier écrit dure 56 min 40 s au lieu de 1 h 00 min 00 s (source incomplète ou abîmée ?)")},
        {"no length asked", [&] { auto w = video; w.seconds = 1; return w; }(), 0, true, false, {}},
        {"no frame", [&] { auto w = video; w.hasVideoFrame = false; w.hasPackets = true; return w; }(), 10, true, true, {}},
        {"nothing at all", [&] { auto w = video; w.hasVideoFrame = w.hasPackets = false; return w; }(), 10, false, true, {}},
        {"sound from a picture-less source", [&] { WrittenMedia w; w.readable = w.hasPackets = true; w.seconds = 10; return w; }(), 10, false, false, {}},
        {"unknown format", WrittenMedia{}, 10, true, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ResultCheck check = JudgeWritten(c.written, c.asked, c.sourceHasVideo);
        // Only the presence of a failure is checked, while the warning is compared word for word.
        // The failing cases must therefore carry no warning.
        EXPECT_EQ(!check.failure.isEmpty(), c.fails);
        EXPECT_EQ(check.warning, c.warning);
    }
}

// A name near the file system's limit still gets a hidden name beside it
// that fits, cut on whole characters.
TEST(TemporaryNameBeside, StaysWithinTheNameLimit) {
    const QString folder = QStringLiteral("/out");
    // The second name is 124 characters long but 244 bytes in UTF-8, as each é takes two. The
    // third has 254 bytes. Both would pass 255 once the dot, the tag and the suffix are added, so
    // both have to be cut.
    for (const QString &name : {QStringLiteral("clip.mp4"), QString(120, QChar(0xE9)) + QStringLiteral(".mp4"),
                                QString(254, QLatin1Char('x'))}) {
        const QString temp = TemporaryNameBeside(folder + QLatin1Char('/') + name, QStringLiteral("ancien"), QStringLiteral("ts"));
        const QString own = QFileInfo(temp).fileName();
        // The limit counts encoded bytes, not characters, hence encodeName before the size is
        // taken.
        EXPECT_LE(QFile::encodeName(own).size(), 255) << name.size();
        EXPECT_TRUE(own.startsWith(QLatin1Char('.')));
        EXPECT_TRUE(own.endsWith(QStringLiteral(".ts")));
        // A cut through the middle of a two-byte é would decode to the replacement character.
        EXPECT_FALSE(own.contains(QChar(QChar::ReplacementCharacter)));
        EXPECT_EQ(QFileInfo(temp).absolutePath(), folder);
        // Only the short name fits whole, so only there can the full original name be expected
        // before the tag.
        if (name.size() < 20) {
            EXPECT_TRUE(own.startsWith(QStringLiteral(".clip.mp4.ancien-")));
        }
    }
}

TEST(OutputOfArguments, IsTheLastQuotedWordWhenTheTextEndsWithIt) {
    const QString fallback = QStringLiteral("/fallback.mp4");
    // The output is the last double-quoted word, with its shell escapes undone, and it counts only
    // if the text ends at its closing quote. Options after it, a quote left open or an empty text
    // give the fallback. The quoted title in the third case shows that earlier quoted words are
    // not taken for the output.
    const struct {
        QString arguments;
        QString expected;
    } cases[] = {
        {QStringLiteral(" -y -i \"/in/a.mov\" -vcodec libx264 \"/out/a.mp4\""), QStringLiteral("/out/a.mp4")},
        {QStringLiteral(" -y -i \"/in/a.mov\" -f mp4 \"/out/a\\\"\\$(touch x)\\`b.mp4\""),
         QStringLiteral("/out/a\"$(touch x)`b.mp4")},
        {QStringLiteral(" -y -i \"/in/a.mov\" -metadata title=\"x y\" \"/out/b\\\\c.mkv\""), QStringLiteral("/out/b\\c.mkv")},
        {QStringLiteral(" -y -i \"/in/a.mov\" \"/out/a.mp4\" -f null"), fallback},
        {QStringLiteral(" -y -i \"/in/a.mov\" \"/out/a.mp4"), fallback},
        {QString(), fallback},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OutputOfArguments(c.arguments, fallback), c.expected) << c.arguments.toStdString();
}
