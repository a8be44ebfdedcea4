#include "preview/previewbuild.h"

#include "core/helpers.h"
#include "core/runoutput.h"
#include "core/trace.h"
#include "engine/batchjob.h"
#include "engine/outputfile.h"
#include "framework/shell.h"
#include "preview/makepreview.h"
#include "qtkit/movie.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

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

RunOutcome RunEach(const QStringList &commands, const std::function<RunOutcome(const QString &command)> &one) {
    RunOutcome outcome;
    outcome.kind = RunOutcome::Done;
    outcome.exitCode = 0;
    for (const QString &command : commands) {
        outcome = one(command);
        if (!outcome.ok())
            break;
    }
    return outcome;
}

RunOutcome RunPreviewCommands(const QStringList &commands) {
    return RunEach(commands, [](const QString &command) {
        Framework::Shell shell;
        shell.Execute(command);
        RunOutcome outcome;
        outcome.exitCode = shell.ErrorCode();
        outcome.kind = outcome.exitCode == 0 ? RunOutcome::Done : RunOutcome::Failed;
        RunOutput output;
        output.add(shell.Result());
        outcome.lastLines = shell.StartError().isEmpty() ? output.lastLines(3) : shell.StartError();
        return outcome;
    });
}

RunOutcome RunPreviewInConsole(const QStringList &commands) {
    // One console for the whole preview: each command runs only when the one
    // before ended well, and a stop reaches whichever is running.
    return Wffmpeg::Run(QStringLiteral("Generate Preview"), commands.join(QStringLiteral(" && ")));
}

namespace {

PreviewResult outcome(PreviewResult::Kind kind, const QString &reason, const QString &movie) {
    PreviewResult r;
    r.kind = kind;
    r.reason = reason;
    r.movie = movie;
    return r;
}

} // namespace

PreviewResult MakePreviewMovie(const PreviewMaking &making, const PreviewRun &run, PreviewOld old) {
    // A movie left by an earlier call must never pass for this one: it goes,
    // or waits aside until the new one is made.
    std::optional<OutputGuard> guard;
    if (old == PreviewOld::KeepUntilReplaced)
        guard.emplace(making.output);
    else
        QFile::remove(making.output);
    if ((guard && !guard->Ready()) || (!guard && QFileInfo::exists(making.output))) {
        trace(QStringLiteral("FIchier ") + making.output + QStringLiteral(" non supprimé"));
        return outcome(PreviewResult::Failed, QStringLiteral("l'ancienne prévisualisation ne peut pas être remplacée"),
                       making.output);
    }

    RunOutcome last;
    last.kind = RunOutcome::Done;
    if (!making.stills.isEmpty())
        DeleteFilesWithExtension(making.rowFolder, QStringLiteral("jpeg"));
    if (!making.movie.isEmpty())
        last = run(making.stills + QStringList{making.movie});
    PreviewResult result;
    const QString failure = RunFailure(last, making.output);
    if (making.movie.isEmpty())
        result = outcome(PreviewResult::Failed, QStringLiteral("type de prévisualisation inconnu"), making.output);
    else if (last.kind == RunOutcome::Stopped)
        result = outcome(PreviewResult::Stopped, failure, making.output);
    else if (!failure.isEmpty())
        result = outcome(PreviewResult::Failed, failure, making.output);
    else if (!QtKit::Movie::openAsMovie(making.output))
        result = outcome(PreviewResult::Failed, QStringLiteral("le film de prévisualisation ne s'ouvre pas"),
                         making.output);
    else
        result = outcome(PreviewResult::Made, QString(), making.output);

    if (result.made()) {
        if (guard)
            guard->Commit();
        return result;
    }
    trace(QStringLiteral("fichier de preview rapide non créé pour batch ") + making.movie);
    // Half a movie is no preview; the former one comes back.
    if (guard)
        guard->Discard();
    else
        QFile::remove(making.output);
    return result;
}

} // namespace Module1
