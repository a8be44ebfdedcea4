/*
 * Copies one row's file unchanged as a step of a batch. CopyRow resolves the source, derives the
 * target with CopyPath and asks the job whether it may be written. It then runs cp into a
 * temporary name, checks that file and renames it over the target. Every path out leaves the row
 * with an outcome, and a failure after cp has run also removes the partial file.
 */
#include "engine/copyonly.h"

#include "core/helpers.h"
#include "core/tools.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/outputfile.h"
#include "engine/resultcheck.h"
#include "framework/quoting.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace Module1 {

QString CopyPath(const QString &source, const QString &destination) {
    const QString plainSource = Framework::FromShellPath(source);
    QString ext = get_mediainfo(plainSource, QStringLiteral("General;%FileExtension%"));
    // Line ends in the tool's output would otherwise become part of the file name.
    ext.remove(QLatin1Char('\r'));
    ext.remove(QLatin1Char('\n'));
    if (ext.isEmpty())
        ext = get_extension(plainSource); // mediainfo missing or silent
    // With the extension mkv, /v/film.avi becomes /v/film.mkv, and /v/film without an extension
    // becomes /v/film.mkv too.
    const QString plainDestination = QFileInfo(Framework::FromShellPath(destination)).absoluteFilePath();
    // A destination without extension keeps its whole name.
    const QString stem = get_extension(plainDestination).isEmpty() && !plainDestination.endsWith(QLatin1Char('.'))
                             ? plainDestination
                             : sans_extension(plainDestination);
    return ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext;
}

void CopyRow(BatchJob &job, RowJob &row) {
    const QString source = job.SourceOf(row);
    if (source.isEmpty())
        return;
    const QString copy = CopyPath(row.source, row.destination);
    // Asked before the folder is made or cp runs, so a refused row leaves nothing on disk.
    if (const QString why = job.Refusal(copy); !why.isEmpty()) {
        job.Fail(row, why);
        return;
    }
    Make_subdir(copy);
    // The partial file sits in the target's folder because rename() cannot cross file systems.
    const QString partial = TemporaryNameBeside(copy, QStringLiteral("copie"));
    // The "--" ends cp's options, so a path starting with a dash is still taken as a file.
    const RunOutcome run = Wffmpeg::Run(sans_chemin(copy) + QStringLiteral(" (copie)"),
                                        QStringLiteral("cp -- ") + Quote(source) + QLatin1Char(' ') + Quote(partial));
    QString failure = RunFailure(run, partial, QStringLiteral("la copie"));
    // A copy is the whole source: it is measured against the source's length.
    const ResultCheck check = failure.isEmpty() ? CheckRowResult(row, partial, true) : ResultCheck();
    if (failure.isEmpty())
        failure = check.failure;
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        run.kind == RunOutcome::Stopped ? job.Stop(row) : job.Fail(row, failure);
        return;
    }
    // rename(2) replaces an older copy in one step, so no moment is left without one.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(copy).constData()) != 0) {
        QFile::remove(partial);
        job.Fail(row, QStringLiteral("impossible d'écrire ") + copy);
        return;
    }
    // Recorded only after the rename, so the job protects a path that really holds the finished
    // copy.
    job.Done(row, copy, check.warning);
}

} // namespace Module1
