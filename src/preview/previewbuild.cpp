#include "preview/previewbuild.h"

#include "core/helpers.h"
#include "core/trace.h"
#include "framework/shell.h"
#include "preview/makepreview.h"
#include "qtkit/movie.h"

#include <QFile>
#include <QFileInfo>

namespace Module1 {

QString PreviewStillPath(const QString &rowFolder, int k) {
    return rowFolder + QStringLiteral("/thumb%1.jpeg").arg(k, 3, 10, QLatin1Char('0'));
}

QString PreviewStillCommand(const QString &ffmpeg, const QString &source, const QString &seek,
                            const QString &still) {
    // -update 1: the still's name is a name, never a pattern, so a "%" in the
    // preview folder's path cannot send the picture elsewhere.
    return ffmpeg + QStringLiteral(" -y  -ss ") + seek + QStringLiteral(" -i ") + Quote(source) +
           QStringLiteral(" -vframes 1 -f image2 -update 1 ") + Quote(still);
}

QString PreviewStillsMovieCommand(const QString &ffmpeg, const QString &rowFolder, const QString &filters,
                                  const QString &movie) {
    // ffmpeg reads "%" in an image-sequence name as a pattern: a literal one is "%%".
    QString folder = rowFolder;
    folder.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Players show 4:2:0 H.264 only, and the main profile takes nothing else.
    return ffmpeg + QStringLiteral(" -y -i ") + Quote(folder + QStringLiteral("/thumb%03d.jpeg")) +
           QStringLiteral(" -c:v libx264 -preset ultrafast -profile:v main -level 3.1 -pix_fmt yuv420p -an "
                          "-x264opts crf=21 ") +
           (filters.isEmpty() ? QString() : filters + QLatin1Char(' ')) + QStringLiteral("-f mov ") + Quote(movie);
}

RunOutcome RunPreviewCommand(const QString &command) {
    Framework::Shell shell;
    shell.Execute(command);
    RunOutcome outcome;
    outcome.exitCode = shell.ErrorCode();
    outcome.kind = outcome.exitCode == 0 ? RunOutcome::Done : RunOutcome::Failed;
    const QStringList lines = shell.Result().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    outcome.lastLines = shell.StartError().isEmpty() ? lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QLatin1Char('\n'))
                                                     : shell.StartError();
    return outcome;
}

namespace {

PreviewResult notMade(PreviewResult::Kind kind, const QString &reason) {
    PreviewResult r;
    r.kind = kind;
    r.reason = reason;
    return r;
}

// Why a run did not end well, in French.
QString runFailure(const RunOutcome &run) {
    if (run.exitCode == 127)
        return QStringLiteral("ffmpeg est introuvable");
    if (run.exitCode < 0)
        return QStringLiteral("ffmpeg n'a pas pu s'exécuter jusqu'au bout");
    return QStringLiteral("ffmpeg a échoué (code %1)").arg(run.exitCode);
}

} // namespace

PreviewResult MakePreviewMovie(const PreviewMaking &making, const PreviewRun &run, PreviewOld old) {
    // A movie left by an earlier call must never pass for this one.
    const QString aside = making.output + QStringLiteral(".ancien");
    if (old == PreviewOld::KeepUntilReplaced && QFileInfo::exists(making.output)) {
        QFile::remove(aside);
        QFile::rename(making.output, aside);
    } else {
        QFile::remove(making.output);
    }
    if (QFileInfo::exists(making.output)) {
        trace(QStringLiteral("FIchier ") + making.output + QStringLiteral(" non supprimé"));
        return notMade(PreviewResult::Failed, QStringLiteral("l'ancienne prévisualisation ne peut pas être remplacée"));
    }

    PreviewResult result;
    RunOutcome last;
    last.kind = RunOutcome::Done;
    if (!making.stills.isEmpty())
        DeleteFilesWithExtension(making.rowFolder, QStringLiteral("jpeg"));
    if (!making.movie.isEmpty()) {
        for (const QString &command : making.stills + QStringList{making.movie}) {
            last = run(command);
            if (!last.ok())
                break;
        }
    }
    if (making.movie.isEmpty())
        result = notMade(PreviewResult::Failed, QStringLiteral("type de prévisualisation inconnu"));
    else if (last.kind == RunOutcome::Stopped)
        result = notMade(PreviewResult::Stopped, QStringLiteral("arrêté par l'utilisateur"));
    else if (!last.ok())
        result = notMade(PreviewResult::Failed, runFailure(last));
    else if (!QtKit::Movie::openAsMovie(making.output))
        result = notMade(PreviewResult::Failed, QStringLiteral("le film de prévisualisation ne s'ouvre pas"));
    else
        result.kind = PreviewResult::Made;

    if (result.made()) {
        QFile::remove(aside);
        return result;
    }
    trace(QStringLiteral("fichier de preview rapide non créé pour batch ") + making.movie);
    // Half a movie is no preview.
    QFile::remove(making.output);
    if (old == PreviewOld::KeepUntilReplaced && QFileInfo::exists(aside))
        QFile::rename(aside, making.output);
    return result;
}

} // namespace Module1
