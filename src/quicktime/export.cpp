/*
 * Exports the rows of a batch to the chosen exporter's format by running ffmpeg on them. The
 * button's action calls ExportBatch(), which reads the window's settings once and passes each row
 * to QTPlg_Vantrelo(). There the source is opened directly or first turned into an intermediate,
 * and the facts read from the opened movie shape the final command. The outcome goes back through
 * the BatchJob, while the intermediate and premuxed files last only as long as their row.
 */
#include "quicktime/export.h"

#include "app/window1.h"
#include "core/enabling.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/batchprogress.h"
#include "engine/outputfile.h"
#include "engine/premux.h"
#include "engine/streamchoice.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/text.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "qtkit/exporters.h"
#include "qtkit/movie.h"
#include "quicktime/exporterchoice.h"
#include "quicktime/recompressionsource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace Module1 {

// Copies what the rows need, so that changes in the window during the batch do not reach it. The
// exporter stays null without pExporter; ExportBatch() rules that out beforehand, because the row
// code dereferences it unchecked.
ExportSettings ReadExportSettings(const Window1 &w) {
    ExportSettings s;
    if (w.pExporter)
        s.exporter = std::make_shared<const QtKit::ExportMovie>(*w.pExporter);
    QuicktimeSettings &q = s.source;
    q.prepareSource = w.CheckBox6->isChecked();
    q.deinterlace = w.CheckBox7->isChecked();
    q.audioCodec = w.PopupMenu11->currentText();
    q.size = w.PopupMenu10->currentText();
    // Index 0 and -1, which means no selection, both stand for the source's own size.
    q.sizeIsSource = w.PopupMenu10->currentIndex() <= 0;
    q.premux = w.Premux->isChecked();
    q.remuxFps = RemuxFpsIndex();
    q.compresseur = int(Open_PrefsInteger(QStringLiteral("compresseur")));
    q.premuxPreference = int(Open_PrefsInteger(QStringLiteral("premux")));
    return s;
}

// A premux preference other than 0 copies the video and encodes only the sound, so size and
// deinterlacing do not apply. Otherwise a deinterlaced 720 by 576 source at its own size gives -s
// 720x576 -vcodec mjpeg -deinterlace -qscale 1 and the audio codec. A source size that is not
// positive leaves -s out. The maps come after the input because ffmpeg applies options to the next
// file named.
QString ExportIntermediateCommand(const QuicktimeSettings &s, const QString &ffmpeg, const QString &input,
                                  const QString &intermediate, QSize sourceSize, const QString &maps) {
    const QString audio = AudioEncoderOf(s.audioCodec);
    QString pieces;
    if (s.premuxPreference != 0) {
        pieces = QStringLiteral(" -vcodec copy -acodec ") + audio;
    } else {
        QString size;
        if (!s.sizeIsSource)
            size = QStringLiteral(" -s ") + s.size.toLower();
        else if (sourceSize.width() > 0 && sourceSize.height() > 0)
            size = QStringLiteral(" -s %1x%2").arg(sourceSize.width()).arg(sourceSize.height());
        pieces = size + QStringLiteral(" -vcodec mjpeg") + (s.deinterlace ? QStringLiteral(" -deinterlace") : QString()) +
                 QStringLiteral(" -qscale 1 -acodec ") + audio;
    }
    return ffmpeg + QStringLiteral(" -y -i ") + Quote(input) + maps + pieces + QLatin1Char(' ') + Quote(intermediate);
}

namespace {

const QString kExportFailed = QStringLiteral("Impossible de convertir le fichier - Essayez un autre mode de pre-muxage");

// The work files of one row, deleted when the row is over.
struct WorkFiles {
    QString intermediate;
    std::shared_ptr<PremuxFile> premux;
    // Runs on every return from the row, so the failure paths need no cleanup of their own.
    ~WorkFiles() {
        if (premux)
            premux->remove();
        if (!intermediate.isEmpty())
            QFile::remove(intermediate);
    }
};

// What the export reads of the movie at path: the sound the row chose, when
// the movie is the source itself (an intermediate holds that one only).
QtKit::ExportSource factsOf(const QtKit::Movie &movie, const QString &path, const Infofile &info, bool isSource) {
    QtKit::ExportSource f;
    f.size = movie.size();
    // A displayRatio() of 1.778 over a ratio() of 1.25 gives 1.422. Where ratio() is not positive
    // the result is 0, without dividing.
    f.pixelAspect = movie.ratio() > 0 ? movie.displayRatio() / movie.ratio() : 0;
    f.hasSound = movie.hasAudio() && info.AudioStream != -1;
    if (f.hasSound && isSource && info.AudioLastIndex > 0)
        f.soundMap = StreamSpecifier(path, StreamKind::Audio, info.AudioStreamID, info.AudioStream);
    return f;
}

} // namespace

void QTPlg_Vantrelo(BatchJob &job, RowJob &row, const ExportSettings &settings, QWidget *parent) {
    const QtKit::ExportMovie &exporter = *settings.exporter;
    // The destination without its extension; a name without one is kept whole.
    const QString destination = QFileInfo(Framework::FromShellPath(row.destination)).absoluteFilePath();
    const QString destinationBase = base(destination);
    const QString output = destinationBase + exporter.component().extension;
    if (const QString why = job.Refusal(output); !why.isEmpty()) {
        job.Fail(row, why);
        return;
    }
    const QString source = QFileInfo(Framework::FromShellPath(row.source)).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        job.Fail(row, QStringLiteral("la source est introuvable"));
        return;
    }

    // A null movie, because preparation was asked for or the direct opening gave none, leads to
    // the intermediate. readPath names the file that the final command reads in either case.
    std::shared_ptr<QtKit::Movie> movie = settings.source.prepareSource ? nullptr : QtKit::Movie::openAsMovie(source);
    QString readPath = source;
    WorkFiles work;
    if (!movie) {
        // The intermediate road.
        const QuicktimeSettings &s = settings.source;
        work.intermediate = IntermediatePath();
        // A file left by an earlier job must never pass for this row's.
        QFile::remove(work.intermediate);
        if (QFileInfo::exists(work.intermediate)) {
            job.Fail(row, QStringLiteral("impossible de supprimer l'ancien fichier intermédiaire ") + work.intermediate);
            return;
        }
        const QSize size(int(Framework::Text::Val(get_mediainfo(source, QStringLiteral("Video;%Width%")))),
                         int(Framework::Text::Val(get_mediainfo(source, QStringLiteral("Video;%Height%")))));
        QString input = source;
        if (s.premux && NeedsPremux(source)) {
            work.premux = std::make_shared<PremuxFile>();
            // PremuxRow() is handed the job and the row; an empty result ends the row with nothing
            // more reported here.
            if (PremuxRow(job, row, Framework::ShellPath(work.intermediate), s.remuxFps, *work.premux).isEmpty())
                return;
            input = work.premux->path;
        }
        // The sound maps are worked out for the file ffmpeg will read, which is the premuxed one
        // if it was made.
        const QString command = ExportIntermediateCommand(s, get_cmd_soft(QStringLiteral("ffmpeg")), input,
                                                          work.intermediate, size, RowSoundMaps(input, row.info));
        trace(QStringLiteral("Quicktime direct :: ") + command);
        const RunOutcome run =
            Wffmpeg::Run(sans_chemin(Framework::ShellPath(destinationBase)) + QStringLiteral(".mov"), command, parent);
        if (const QString failure = RunFailure(run, work.intermediate); !failure.isEmpty()) {
            run.kind == RunOutcome::Stopped ? job.Stop(row) : job.Fail(row, QStringLiteral("fichier intermédiaire : ") + failure);
            return;
        }
        // A successful run is not enough: the result must also open as a movie, because its facts
        // are needed below.
        movie = std::make_shared<QtKit::Movie>(work.intermediate);
        if (!movie->isValid()) {
            job.Fail(row, QStringLiteral("le fichier intermédiaire est illisible (%1)").arg(movie->errorString()));
            return;
        }
        readPath = work.intermediate;
    }

    const QtKit::ExportSource facts = factsOf(*movie, readPath, row.info, readPath == source);
    // Only the facts are needed from here on, so the movie is let go before ffmpeg reads the file
    // and the work files are deleted.
    movie.reset();
    const QString arguments = exporter.outputArguments(facts);
    if (arguments.isEmpty()) {
        // Without them ffmpeg would pick a format of its own.
        job.Fail(row, QStringLiteral("le codec vidéo de l'exportateur n'est pas disponible"));
        return;
    }
    const QString command = get_cmd_soft(QStringLiteral("ffmpeg")) + QStringLiteral(" -y -i ") + Quote(readPath) +
                            exporter.silenceInput(facts) + arguments + QLatin1Char(' ') + Quote(output);
    trace(QStringLiteral("Quicktime direct :: ") + command);
    Make_subdir(output);
    // The guard is taken only once the arguments are known, so the failures above return before it
    // deals with an existing output. It is committed or discarded before the job hears the result.
    OutputGuard guard(output);
    if (!guard.Ready()) {
        job.Fail(row, QStringLiteral("impossible de remplacer le fichier existant ") + output);
        return;
    }
    const RunOutcome run = Wffmpeg::Run(sans_chemin(Framework::ShellPath(output)), command, parent);
    const QString failure = RunFailure(run, output);
    if (failure.isEmpty()) {
        guard.Commit();
        job.Done(row, output);
    } else if (run.kind == RunOutcome::Stopped) {
        guard.Discard();
        job.Stop(row);
    } else {
        guard.Discard();
        // The details go to the trace; the row itself gets the general advice.
        trace(QStringLiteral("Exception lors de la conversion Quicktime direct du fichier ") + row.source);
        trace(QStringLiteral("Quicktime direct :: ") + failure);
        job.Fail(row, kExportFailed);
    }
}

namespace {
// Set while a batch is in progress, so that another click handled in the meantime does not start a
// second one.
bool s_running = false;
} // namespace

void ExportBatch(Window1 &w) {
    if (s_running || !w.pExporter)
        return;
    if (Open_PrefsInteger(QStringLiteral("compresseur")) == 2) {
        Framework::MsgBox(QStringLiteral("Utilisez le compresseur INTEL"), &w);
        return;
    }
    s_running = true;
    // Clears the flag however the function ends, an exception included.
    const auto end = qScopeGuard([] { s_running = false; });
    if (!w.QTPlg_isConfig) {
        // Shown once before the first export; cancelled, the settings stay.
        QImage sample;
        const QList<RowJob> ticked = BatchJob::TickedRows(*w.ListBox1->Rows());
        if (!ticked.isEmpty())
            sample = SamplePicture(Framework::FromShellPath(ticked.first().source));
        ShowExporterDialog(w, sample);
    }
    // Read after the dialog, which may have changed the exporter, and then the same for each row.
    const ExportSettings settings = ReadExportSettings(w);

    BatchJob job(QStringLiteral("Exportation Quicktime direct"), *w.ListBox1->Rows());
    {
        // This block ends the busy state and the progress display before job.Finish() runs.
        BusyWindow busy;
        BatchProgress progress(w, job.Rows().size());
        for (RowJob &row : job.Rows()) {
            job.Attempt(row, [&](RowJob &r) { QTPlg_Vantrelo(job, r, settings, &w); });
            progress.Step();
        }
    }
    if (!job.Rows().isEmpty())
        job.Finish(&w);
}

} // namespace Module1

void Window1::BevelButton13_Action() {
    Module1::ExportBatch(*this);
}
