/*
 * Rewrites the pictures of each listed movie with a chosen codec and copies the sound beside them.
 * QuicktimeBatch reads the settings once and takes the rows in turn; Quicktime_Recompresse
 * prepares a readable source, lets the user adjust the compression when asked, and runs CopyFrames
 * through RunFrameLoop. CopyFrames touches no row: its result decides whether the guarded output
 * is committed or discarded and how the row ends. Rows must run one after the other, as they share
 * the intermediate's path.
 */
#include "quicktime/recompress.h"

#include "app/modulevalues.h"
#include "app/window1.h"
#include "app/wprogres.h"
#include "core/enabling.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "engine/batchjob.h"
#include "engine/batchprogress.h"
#include "engine/outputfile.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "qtkit/compressiondialog.h"
#include "qtkit/framereader.h"
#include "quicktime/picturesbytime.h"
#include "quicktime/recompressionsource.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>

namespace Module1 {

namespace {

FrameCopyResult failure(const QString &reason) {
    FrameCopyResult r;
    r.reason = reason;
    return r;
}

// Rounds to a whole percent and holds the share within 0 to 1, as a time may pass the stated
// duration: 3 s of 8 s is 0.375 and gives "38%", 9 s of 8 s gives "100%".
QString percent(double share) {
    return QString::number(int(std::lround(std::clamp(share, 0.0, 1.0) * 100))) + QLatin1Char('%');
}

} // namespace

FrameCopyResult CopyFrames(const FrameCopyJob &job, FrameProgress *progress) {
    QString why;
    auto reader = QtKit::FrameReader::open(job.readPath, &why);
    if (!reader)
        return failure(QStringLiteral("images illisibles (%1)").arg(why));
    if (job.size.isValid())
        reader->setSize(job.size);
    // Decoding overlaps the compression.
    reader->prefetch();
    const AVRational rate = QtKit::rationalRate(job.frameRate);
    QtKit::MovieWriter writer;
    if (!writer.open(job.outputPath, job.compression, job.trackSize.isValid() ? job.trackSize : reader->size(), rate))
        return failure(writer.errorString());
    if (writer.addSoundTracks(job.readPath, reader->firstTime()) < 0)
        return failure(writer.errorString());

    const double duration = reader->duration();
    FrameCopyResult result;
    // An unknown duration of 0 gives an empty caption instead of a division by zero.
    const auto offer = [&](const QImage &picture, double time) {
        if (progress)
            progress->Offer(picture, duration > 0 ? percent(time / duration) : QString());
    };
    const auto stopped = [&] { return progress && progress->StopRequested(); };

    // The writer's rate can differ from the one asked for, so the two are compared after open().
    // Equal rates keep the pictures' own times; otherwise the movie is sampled at the writer's
    // frame times.
    if (av_cmp_q(writer.rate(), rate) == 0) {
        // One picture, one frame, as long as the pictures come at the rate the
        // file states. Where they come farther apart (footage whose headers
        // state twice its real rate, frames left out) the picture before
        // holds until the next one is due; where they come closer, the ones
        // with no frame of their own are passed over. Either way the picture
        // lasts as long as the sound.
        const double perSecond = av_q2d(rate);
        long long written = 0;
        QImage previous;
        while (reader->next()) {
            if (stopped())
                break;
            const QImage picture = reader->picture();
            if (picture.isNull())
                continue; // a picture missing adds no frame
            // The picture's place counted in frames. At 25 per second a picture at 0.2 s is due at
            // 5: with 3 written, the one before is appended twice more; with 6 written, 5 is less
            // than 5.5 and it is passed over.
            const double due = reader->time() * perSecond;
            if (due < written - 0.5)
                continue;
            // A gap of an hour in the stamps is 90,000 frames: the stop
            // request is heard inside it too.
            for (; !previous.isNull() && written + 0.5 < due && !stopped(); ++written) {
                if (!writer.appendPicture(previous))
                    return failure(writer.errorString());
                offer(previous, double(written + 1) / perSecond);
            }
            if (stopped())
                break;
            if (!writer.appendPicture(picture))
                return failure(writer.errorString());
            ++written;
            previous = picture;
            offer(picture, reader->time() + 1.0 / job.frameRate);
        }
    } else {
        // The codec's own rate: at each of its frame times, the picture shown then.
        const double step = av_q2d(av_inv_q(writer.rate()));
        const double sourceFrame = 1.0 / (job.frameRate > 0 ? job.frameRate : av_q2d(writer.rate()));
        PicturesByTime pictures(*reader, sourceFrame);
        if (!pictures.start())
            return failure(QStringLiteral("aucune image ne peut être décodée"));
        for (long long k = 0;; ++k) {
            if (stopped())
                break;
            const double t = k * step;
            // at() must come before shows(): it reads ahead and sets the end that shows() tests. A
            // last picture starting at 0.96 s and lasting 0.04 s ends at 1 s, so with a step of
            // 0.04 s frame 24 is written and frame 25 ends the loop.
            const QImage current = pictures.at(t);
            if (!pictures.shows(t + 1e-6))
                break;
            if (!current.isNull() && !writer.appendPicture(current))
                return failure(writer.errorString());
            offer(current, t + step);
        }
    }
    // Asked again after the loop, so a stop that arrives with the last picture still cancels the
    // file instead of finishing it.
    if (stopped()) {
        writer.cancel();
        result.kind = FrameCopyResult::Kind::Stopped;
        return result;
    }
    if (!writer.finish())
        return failure(writer.errorString());
    result.kind = FrameCopyResult::Kind::Done;
    result.frames = writer.frames();
    return result;
}

// The order matters: the output is checked before any conversion, and the guard is taken once
// there is something to read, so a failed or stopped preparation ends before the guard touches an
// existing output.
void Quicktime_Recompresse(BatchJob &job, RowJob &row, const QuicktimeSettings &settings, bool showDialog,
                           QWidget *parent) {
    // The destination without its extension; a name without one is kept whole.
    const QString destination = QFileInfo(Framework::FromShellPath(row.destination)).absoluteFilePath();
    const QString destinationBase = base(destination);
    const QString output = destinationBase + QStringLiteral(".mov");
    if (const QString why = job.Refusal(output); !why.isEmpty()) {
        job.Fail(row, why);
        return;
    }

    RecompressionSource source = PrepareRecompressionSource(settings, row, destinationBase, parent);
    // Declared right after the source, so every return below deletes the work files, also when the
    // copy fails.
    const auto removeWorkFiles = qScopeGuard([&source] { source.RemoveWorkFiles(); });
    if (!source.ok()) {
        source.stopped ? job.Stop(row) : job.Fail(row, source.reason);
        return;
    }

    FrameCopyJob copy;
    copy.readPath = source.readPath;
    copy.size = source.frameSize;
    copy.trackSize = source.trackSize;
    copy.frameRate = source.frameRate;
    copy.compression = {settings.codecType, settings.quality};
    copy.outputPath = output;
    if (showDialog) {
        QImage sample;
        if (auto reader = QtKit::FrameReader::open(source.readPath); reader && reader->next()) {
            if (copy.size.isValid())
                reader->setSize(copy.size);
            sample = reader->picture();
        }
        // Confirmed, the choice holds for this row; cancelled, the tab's.
        QtKit::CompressionDialog::select(copy.compression, sample, parent);
    }

    Make_subdir(output);
    OutputGuard guard(output);
    if (!guard.Ready()) {
        job.Fail(row, QStringLiteral("impossible de remplacer le fichier existant ") + output);
        return;
    }
    FrameCopyResult result;
    // The lambda holds references to copy and result, so RunFrameLoop must not return before the
    // copy has ended; result is read straight after.
    RunFrameLoop(sans_chemin(Framework::ShellPath(destinationBase)),
                 [&copy, &result](FrameProgress &progress) { result = CopyFrames(copy, &progress); });
    if (Wprogres *window = Wprogres::current())
        window->hide();

    switch (result.kind) {
    case FrameCopyResult::Kind::Done:
        guard.Commit();
        job.Done(row, output);
        break;
    case FrameCopyResult::Kind::Stopped:
        guard.Discard();
        job.Stop(row);
        break;
    case FrameCopyResult::Kind::Failed:
        guard.Discard();
        job.Fail(row, result.reason);
        break;
    }
}

namespace {
// True while a batch runs, so a second press of the button returns at once instead of starting a
// batch that would share the intermediate file.
bool s_running = false;
} // namespace

void QuicktimeBatch(Window1 &w) {
    if (s_running)
        return;
    if (Open_PrefsInteger(QStringLiteral("compresseur")) == 2) {
        Framework::MsgBox(QStringLiteral("Utilisez le compresseur INTEL"), &w);
        return;
    }
    const QuicktimeSettings settings = ReadQuicktimeSettings(w);
    if (settings.codecType.isEmpty()) {
        Framework::MsgBox(QStringLiteral("Choisissez un codec vidéo dans l'onglet « Quicktime » avant de lancer la conversion."), &w);
        return;
    }
    s_running = true;
    const auto end = qScopeGuard([] { s_running = false; });

    BatchJob job(QStringLiteral("Recompression QuickTime"), *w.ListBox1->Rows());
    {
        // This block ends before Finish, so the busy window and the progress object are destroyed
        // by the time the batch is closed.
        BusyWindow busy;
        BatchProgress progress(w, job.Rows().size());
        ViewQtprefs = settings.useDialog;
        for (RowJob &row : job.Rows()) {
            // ViewQtprefs is read when the row is attempted and cleared after it, so a first row
            // that fails before its dialog does not pass the dialog on to the second.
            job.Attempt(row, [&](RowJob &r) { Quicktime_Recompresse(job, r, settings, ViewQtprefs, &w); });
            // The dialog shows for the first ticked row at most.
            ViewQtprefs = false;
            progress.Step();
        }
        if (Wprogres *window = Wprogres::current())
            window->hide();
    }
    if (!job.Rows().isEmpty())
        job.Finish(&w);
}

} // namespace Module1

void Window1::BevelButton10_Action() {
    Module1::QuicktimeBatch(*this);
}
