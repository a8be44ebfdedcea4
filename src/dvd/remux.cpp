/*
 * Rewraps the ticked rows one by one: a BatchJob holds the rows and their outcomes, and remuxRow
 * takes each through its checks, the ffmpeg run and the verdict. The checks come first, and a
 * refusal ends the row with a reason before the output is touched. An OutputGuard is set up before
 * the run, and Judge's answer decides whether it commits or discards. A failure stays with its
 * row, so the batch goes on, and one Finish sums everything up.
 */
#include "dvd/remux.h"

#include "app/window1.h"
#include "core/filedates.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/batchprogress.h"
#include "engine/encode.h"
#include "engine/outputfile.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "medialist/joblistview.h"

#include <QComboBox>
#include <QFileInfo>

namespace Module1 {

QString RemuxOutput(const QString &destination) {
    const QString plain = Framework::FromShellPath(destination);
    // The empty result is a signal: remuxRow fails the row on it instead of building a name from
    // nothing.
    if (plain.isEmpty())
        return QString();
    // A name without extension keeps its whole name, so the output stays beside it.
    return base(QFileInfo(plain).absoluteFilePath()) + QStringLiteral(".mpg");
}

QString RemuxCommand(const QString &program, const QString &source, const QString &output) {
    // "vob" is the program stream that takes every sound a DVD holds.
    return program + QStringLiteral(" -y -i ") + Quote(source) +
           QStringLiteral(" -vcodec copy -aspect 16:9 -acodec copy -f vob ") + Quote(output);
}

QString RemuxRefusal(const QList<QtKit::Track> &tracks) {
    static const QStringList pictures = {QStringLiteral("mpeg1video"), QStringLiteral("mpeg2video")};
    static const QStringList sounds = {QStringLiteral("mp1"), QStringLiteral("mp2"),     QStringLiteral("mp3"),
                                       QStringLiteral("ac3"), QStringLiteral("dts"),     QStringLiteral("pcm_dvd"),
                                       QStringLiteral("pcm_s16be")};
    bool video = false;
    // The first track that does not fit gives the reason: "mpeg2video" with "aac" is refused for
    // its sound. Tracks that are neither picture nor sound are let through, and a source with
    // sound alone is refused after the loop.
    for (const QtKit::Track &t : tracks) {
        if (t.type == QtKit::Track::Type::Video) {
            video = true;
            if (!pictures.contains(t.codec))
                return QStringLiteral("vidéo %1 : seule une vidéo MPEG-1 ou MPEG-2 se copie telle quelle en .mpg")
                    .arg(t.codec);
        } else if (t.type == QtKit::Track::Type::Audio && !sounds.contains(t.codec)) {
            return QStringLiteral("son %1 : seul un son MPEG, AC-3, DTS ou PCM se copie tel quel en .mpg").arg(t.codec);
        }
    }
    return video ? QString() : QStringLiteral("aucune vidéo lisible");
}

namespace {

// Each way out must leave an outcome on the row, through Fail before the run or Judge after it. A
// row left pending would be listed as not treated.
void remuxRow(BatchJob &job, RowJob &row, const QString &program) {
    const QString source = Framework::GetFolderItem(row.source);
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        job.Fail(row, QStringLiteral("la source est introuvable"));
        return;
    }
    const QString output = RemuxOutput(row.destination);
    if (output.isEmpty()) {
        job.Fail(row, QStringLiteral("aucune destination"));
        return;
    }
    // Must come before the run, since "-y" would overwrite another row's source or result without
    // asking.
    if (const QString why = job.Refusal(output); !why.isEmpty()) {
        job.Fail(row, why);
        return;
    }
    // ffmpeg copies anything into the file without complaint, and some
    // streams leave a file no player reads as what it was.
    const QtKit::Movie movie(source);
    if (const QString why = RemuxRefusal(movie.tracks()); !why.isEmpty()) {
        job.Fail(row, why);
        return;
    }
    Make_subdir(output);
    OutputGuard guard(output);
    if (!guard.Ready()) {
        job.Fail(row, QStringLiteral("impossible de remplacer le fichier existant ") + output);
        return;
    }
    const RunOutcome run = Wffmpeg::Run(sans_chemin(row.destination), RemuxCommand(program, source, output));
    // Judge has already deleted the output of a failed or stopped run when Discard is called.
    if (!job.Judge(row, run, output)) {
        guard.Discard();
        return;
    }
    guard.Commit();
    // Done last, once the file has its final content. The plain output is turned back into a shell
    // path, the form row.source has.
    if (Open_PrefsBoolean(QStringLiteral("Keepdate")))
        CopyTemps(row.source, Framework::ShellPath(output));
}

} // namespace

void RemuxToMpeg(Window1 &w) {
    // The job copies the ticked rows as it is built, so later changes to the ticks do not alter
    // the batch.
    BatchJob job(QStringLiteral("Copie en MPEG"), *w.ListBox1->Rows());
    {
        // The inner block destroys the progress object before Finish can open its message box.
        BatchProgress progress(w, job.Rows().size());
        const QString program = EncodeProgram(w.Extension->currentText());
        for (RowJob &row : job.Rows()) {
            // Attempt catches what remuxRow throws, so the progress still steps and the next row
            // gets its turn.
            job.Attempt(row, [&](RowJob &r) { remuxRow(job, r, program); });
            progress.Step();
        }
    }
    // With no ticked row nothing is summed up, not even in the trace.
    if (!job.Rows().isEmpty())
        job.Finish(&w);
}

} // namespace Module1
