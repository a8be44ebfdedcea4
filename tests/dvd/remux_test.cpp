// "Copier": the ticked rows rewrapped by stream copy into ".mpg" beside their
// destinations, as one batch over a table of sources.

#include "toolcommands_rig.h"

#include "app/window1.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "dvd/remux.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "support/dialogs.h"
#include "support/temphome.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

using namespace Module1;

namespace {

class RemuxTest : public ToolCommandsRig {};

} // namespace

// One press of the button handles seven list rows: two are copied, four are refused, each for a
// different reason, and one is unticked. The files, the run log, the summary and the progress bar
// are then checked against that single batch.
TEST_F(RemuxTest, OnlyMpegStreamsAreCopiedAndNothingIsReplaced) {
    // Empty codec names leave the choice to the clip maker. This one file is reused under several
    // source names, so those rows differ by name and destination alone.
    const QString mpeg2 = clip(QStringLiteral("mpg"), {}, {}, 1, 2.0);
    struct Case {
        QString name;        // the source's name
        QString clipPath;
        QString destination; // relative to the output folder
        QString refusal;     // start of the reason, empty when it is copied
        int audio = 0;       // sound streams of the output
    };
    // The order matters. The last row is refused because row 1 has already written its output, so
    // it must come after it, and the refusal texts quote list positions, not table indexes.
    const QList<Case> table = {
        {QStringLiteral("a\"$(touch pwned)`b.mpg"), mpeg2, QStringLiteral("a/b/film été.mp4"), {}, 1},
        {QStringLiteral("muet.ts"), clip(QStringLiteral("ts"), QStringLiteral("mpeg2video"), {}, 0, 2.0),
         QStringLiteral("muet"), {}, 0},
        {QStringLiteral("h264.mkv"), clip(QStringLiteral("mkv"), QStringLiteral("libx264"), QStringLiteral("mp2")),
         QStringLiteral("h264.avi"), QStringLiteral("vidéo h264 : ")},
        {QStringLiteral("aac.ts"), clip(QStringLiteral("ts"), QStringLiteral("mpeg2video"), QStringLiteral("aac")),
         QStringLiteral("aac.avi"), QStringLiteral("son aac : ")},
        // Its output would be the source itself.
        {QStringLiteral("lui-même.mpg"), mpeg2, QStringLiteral("../sources/lui-même.avi"),
         QStringLiteral("la destination est le fichier source de la ligne 6")},
        // Its output is the first row's, written already.
        {QStringLiteral("double.mpg"), mpeg2, QStringLiteral("a/b/film été.mkv"),
         QStringLiteral("la destination est le fichier que la ligne 1 vient d'écrire")},
    };
    // The refused h264 row, bound for "h264.avi", would write exactly here, so the file shows
    // whether a refusal leaves an existing output alone.
    const QString older = out + QStringLiteral("/h264.mpg");
    TestSupport::writeFile(older, "plus ancien");
    ASSERT_TRUE(Write_Prefs({{QStringLiteral("Keepdate"), QStringLiteral("True")}}));
    QStringList sources;
    for (const Case &c : table) {
        // The index in this list equals the index in the table, which the checks below rely on;
        // the unticked source is therefore not appended.
        sources << source(c.name, c.clipPath);
        // An old date, so that a kept date shows.
        ASSERT_TRUE(Framework::SetCreationDate(sources.last(), QDateTime(QDate(2011, 5, 4), QTime(10, 20, 30))));
        addRow(sources.last(), out + QLatin1Char('/') + c.destination);
        // Slips the unticked row in after the second table row, so every later table row sits one
        // place further down the list.
        if (rows->ListCount() == 2)
            addRow(source(QStringLiteral("décoché.mpg"), mpeg2), out + QStringLiteral("/décoché.mp4"), false);
    }
    // Read before the batch, because this row's output resolves to its own source and a copy would
    // overwrite it.
    const QByteArray ownBytes = TestSupport::readFile(sources[4]);
    TestSupport::ScriptedDialogs dialogs;

    w->Btn_Copy_Action();

    // The destination's folders and base name are kept and its ending becomes ".mpg"; "muet" has
    // no ending and simply gains one.
    const QStringList outputs = {out + QStringLiteral("/a/b/film été.mpg"), out + QStringLiteral("/muet.mpg")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(table[i].name.toStdString());
        const auto made = TestSupport::probe(outputs[i]);
        const auto from = TestSupport::probe(sources[i]);
        // A failed probe stops the test here, before the stream lookups below are dereferenced.
        ASSERT_TRUE(made.ok);
        EXPECT_TRUE(made.formatName.startsWith(QStringLiteral("mpeg"))) << made.formatName.toStdString();
        EXPECT_EQ(made.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg2video"));
        // Also an assertion that stops, since the next lookup needs a sound stream to exist. The
        // silent clip expects 0 and skips that lookup.
        ASSERT_EQ(made.count(QStringLiteral("audio")), table[i].audio);
        if (table[i].audio) {
            EXPECT_EQ(made.first(QStringLiteral("audio"))->codec, QStringLiteral("mp2"));
        }
        EXPECT_NEAR(made.duration, from.duration, 0.1);
        EXPECT_EQ(QFileInfo(outputs[i]).lastModified(), QDateTime(QDate(2011, 5, 4), QTime(10, 20, 30)));
    }
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/décoché.mpg")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/aac.mpg")));
    EXPECT_EQ(TestSupport::readFile(older), QByteArray("plus ancien"));
    EXPECT_EQ(TestSupport::readFile(sources[4]), ownBytes);
    // Two encoding runs for six ticked rows: a refusal is decided before ffmpeg is started on the
    // row.
    EXPECT_EQ(runs().size(), 2);
    // Had a shell expanded the first row's name, its "touch" would have left a file behind.
    EXPECT_TRUE(pwned().isEmpty()) << pwned().join(QLatin1Char(' ')).toStdString();

    // One summary names every row that was refused, with its reason.
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString summary = dialogs.messages[0];
    // The total of 6 leaves the unticked row out, though that row still counts in the line numbers
    // quoted below.
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Copie en MPEG : 2 fichiers sur 6 réussis."))) << summary.toStdString();
    // Table entries 2 to 5 are list rows 4 to 7. For "lui-même.mpg", i = 4 gives row 6, the same
    // number its own refusal text names.
    for (int i = 2; i < table.size(); ++i) {
        const int listRow = i + 2; // the unticked row stands third
        EXPECT_TRUE(summary.contains(QStringLiteral("ligne %1, %2 : %3").arg(listRow).arg(table[i].name, table[i].refusal)))
            << table[i].name.toStdString() << "\n" << summary.toStdString();
    }
    EXPECT_TRUE(readText(TracePath()).contains(QStringLiteral("Copie en MPEG :: ligne 4 en échec (h264.mkv) : vidéo h264")));
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    // Refused rows advance the bar too, so it ends at 6 of 6 although two files were made.
    EXPECT_EQ(w->ProgressDVD->value(), 6);
    EXPECT_EQ(w->ProgressDVD->maximum(), 6);
}

TEST_F(RemuxTest, TheCommandAndTheOutputName) {
    // The program path comes in already escaped and goes into the command as it is. The two file
    // paths come in plain and are put between double quotes, with a backslash before each quote,
    // dollar sign and backtick.
    EXPECT_EQ(RemuxCommand(QStringLiteral("/opt/outils\\ prog/ffmpeg"), QStringLiteral("/v/a\"$b`.mpg"),
                           QStringLiteral("/s/c d.mpg")),
              QStringLiteral("/opt/outils\\ prog/ffmpeg -y -i \"/v/a\\\"\\$b\\`.mpg\" -vcodec copy -aspect 16:9 "
                             "-acodec copy -f vob \"/s/c d.mpg\""));
    const QList<QPair<QString, QString>> table = {
        {QStringLiteral("/s/clip.mp4"), QStringLiteral("/s/clip.mpg")},
        {QStringLiteral("/s/mon\\ film.v2.mov"), QStringLiteral("/s/mon film.v2.mpg")},
        {QStringLiteral("/s/dossier.x/sans"), QStringLiteral("/s/dossier.x/sans.mpg")},
        {QStringLiteral("/s/a\\\\b.avi"), QStringLiteral("/s/a\\b.mpg")},
        {QString(), QString()},
    };
    for (const auto &[destination, output] : table)
        EXPECT_EQ(RemuxOutput(destination), output) << destination.toStdString();
}

// The same row is run twice, first with an ffmpeg that cannot start, then with a working one, so
// the older output is seen both surviving and being replaced.
TEST_F(RemuxTest, AnOlderOutputStaysUntilTheCopySucceedsAndDatesOnlyWhenAsked) {
    const QString src = source(QStringLiteral("clip.mpg"), clip(QStringLiteral("mpg")));
    ASSERT_TRUE(Framework::SetCreationDate(src, QDateTime(QDate(2011, 5, 4), QTime(10, 20, 30))));
    addRow(src, out + QStringLiteral("/clip.mp4"));
    const QString output = out + QStringLiteral("/clip.mpg");
    TestSupport::writeFile(output, "plus ancien");
    TestSupport::ScriptedDialogs dialogs;
    {
        // ffmpeg cannot start: the program folder's ffmpeg is not executable.
        QFile::setPermissions(programs() + QStringLiteral("/ffmpeg"), QFile::ReadOwner);
        w->Btn_Copy_Action();
        // The right to execute must be back before the second run, which uses the same script.
        QFile::setPermissions(programs() + QStringLiteral("/ffmpeg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(TestSupport::readFile(output), QByteArray("plus ancien"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("ligne 1, clip.mpg : ffmpeg"))) << dialogs.messages[0].toStdString();

    // "Keepdate" off: the new file keeps the date of its making.
    w->Btn_Copy_Action();
    EXPECT_TRUE(TestSupport::probe(output).ok);
    // The source is dated 2011, so a time within the last minute shows that its date was not
    // carried over.
    EXPECT_GT(QFileInfo(output).lastModified(), QDateTime::currentDateTime().addSecs(-60));
    // Still the message of the first run: a batch without failures adds none.
    EXPECT_EQ(dialogs.messages.size(), 1);
}
