/*
 * Converts the ticked rows one after another into H.264 files. H264Encode reads the tab once into
 * an H264Batch and passes it each row; convert checks the targets, pre-muxes if asked, builds and
 * runs the ffmpeg commands, judges the result, then dates and splits the output. The batch holds a
 * single settings value, so a correction made while one row is built carries over to the next rows
 * and reaches the window after the last one. Existing files are guarded before ffmpeg writes: each
 * guard ends in Commit on success or Discard on failure.
 */
#include "h264/h264encode.h"

#include "app/window1.h"
#include "core/filedates.h"
#include "core/helpers.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/batchprogress.h"
#include "engine/cutparts.h"
#include "engine/outputfile.h"
#include "engine/premux.h"
#include "engine/streamchoice.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "h264/h264commands.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"

#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QScopeGuard>

namespace Module1 {

namespace {

// One batch: the job with its rows, the settings and the program. m_settings is not const because
// building a row may correct it; m_ffmpeg is quoted once, here, since the commands are plain
// concatenations that take it as it is.
class H264Batch {
public:
    H264Batch(Window1 &w, H264Settings settings)
        : m_window(w), m_settings(std::move(settings)), m_job(QStringLiteral("Conversion H.264"), *w.ListBox1->Rows()),
          m_ffmpeg(Quote(Framework::FromShellPath(get_cmd_soft(QStringLiteral("ffmpeg"))))) {}

    BatchJob &job() { return m_job; }
    const H264Settings &settings() const { return m_settings; }

    void convert(RowJob &row);

private:
    bool demux(RowJob &row, const H264Row &r, const H264RowJob &pieces);
    RunOutcome runSteps(const QList<H264Run> &steps, const QString &output);

    Window1 &m_window;
    H264Settings m_settings;
    BatchJob m_job;
    QString m_ffmpeg;
};

// Takes one row from source to finished output. A failure is recorded on the row through m_job and
// ends only this row, so the caller has no result to test.
void H264Batch::convert(RowJob &row) {
    const QString source = m_job.SourceOf(row);
    if (source.isEmpty())
        return;
    // input starts as the source and the two maps start empty; the pre-mux and the stream choice
    // below fill them in before the real build.
    H264Row r{row.source, row.destination, row.info, KeptCutRanges(row.cutRanges), source, {}, {}};

    // The job's refusals come before any work, the pre-mux included: the
    // outputs follow from the destination and the tab, not from the input.
    {
        // This first build only serves to learn the output names. It works on a copy, so a row
        // that gets refused leaves no correction behind in m_settings.
        H264Settings planned = m_settings;
        const H264RowJob pieces = MakeH264RowJob(planned, r);
        QStringList targets{QFileInfo(pieces.OutputPath).absoluteFilePath()};
        if (m_settings.x264_Demuxer)
            targets << H264DemuxOutputs(m_settings, pieces);
        for (const QString &target : targets) {
            if (const QString why = m_job.Refusal(target); !why.isEmpty()) {
                m_job.Fail(row, why);
                return;
            }
        }
    }

    PremuxFile premuxed;
    if (m_settings.Premux && NeedsPremux(source)) {
        if (PremuxRow(m_job, row, row.destination, m_settings.RemuxFps, premuxed).isEmpty())
            return;
        // Only input changes. row.source still names the user's file, which the date copy needs at
        // the end.
        r.input = premuxed.path;
    }
    // mediainfo's stream IDs are not ffmpeg's in every container.
    if (row.info.AudioLastIndex > 0 && row.info.AudioStream != -1) {
        // The specifiers are looked up in r.input, so this must follow the pre-mux: a pre-muxed
        // file may number its streams differently from the source.
        r.videoMap = StreamSpecifier(r.input, StreamKind::Video, row.info.VideoStreamID, row.info.VideoStream);
        r.audioMap = StreamSpecifier(r.input, StreamKind::Audio, row.info.AudioStreamID, row.info.AudioStream);
    }

    // The real build, now that input and maps are final. It takes m_settings itself, so the audio
    // corrections stay for the following rows.
    H264RowJob pieces = MakeH264RowJob(m_settings, r);
    pieces.OutputPath = QFileInfo(pieces.OutputPath).absoluteFilePath();
    const QString output = pieces.OutputPath;
    const QList<H264Run> runs = H264EncodeRuns(m_settings, r, pieces, m_ffmpeg);
    // Tested before the guard is set up, so a row without a mode leaves an existing output
    // untouched.
    if (runs.isEmpty()) {
        m_job.Fail(row, QStringLiteral("aucun mode de compression n'est choisi"));
        return;
    }
    // A destination folder typed on the batch tab may not exist yet.
    Make_subdir(output);
    OutputGuard guard(output);
    if (!guard.Ready()) {
        m_job.Fail(row, QStringLiteral("impossible de remplacer le fichier existant ") + output);
        return;
    }

    RunOutcome run;
    if (r.cutRanges.size() > 1) {
        // Every range the user kept, one part each, joined in the list's order.
        CutParts parts(output);
        const qsizetype count = r.cutRanges.size();
        for (qsizetype i = 0; i < count; ++i) {
            // MakeCutOptions reads only the first range of a row, so each part gets a copy of the
            // row that holds just its own range.
            H264Row range = r;
            range.cutRanges = {r.cutRanges.at(i)};
            H264Settings settings = m_settings;
            H264RowJob piece = MakeH264RowJob(settings, range);
            // The path must be replaced before H264EncodeRuns, which writes it into the commands;
            // otherwise every part would go to the final output.
            piece.OutputPath = parts.PartPath(int(i));
            QList<H264Run> steps = H264EncodeRuns(settings, range, piece, m_ffmpeg);
            for (H264Run &step : steps)
                step.title += QStringLiteral(" (partie %1/%2)").arg(i + 1).arg(count);
            run = runSteps(steps, piece.OutputPath);
            // Removed before the outcome is tested, so that a failed part leaves no statistics
            // behind either.
            for (const QString &log : H264PassLogFiles(piece))
                QFile::remove(log);
            if (!RunFailure(run, piece.OutputPath).isEmpty())
                break;
            parts.Add(piece.OutputPath);
        }
        // Joined only when every part succeeded. If the second of 3 ranges fails, Count() is 1,
        // the join is skipped and run still holds that part's failure for Judge.
        if (parts.Count() == count)
            run = parts.Join(m_ffmpeg, sans_chemin(row.destination), &m_window);
    } else {
        run = runSteps(runs, output);
    }
    for (const QString &log : H264PassLogFiles(pieces))
        QFile::remove(log);
    premuxed.remove();
    if (!m_job.Judge(row, run, output)) {
        guard.Discard();
        return;
    }
    // From here the output stands; dating and splitting work on the finished file, and a failed
    // split does not take it back.
    guard.Commit();
    if (m_settings.KeepDate)
        CopyTemps(row.source, Framework::ShellPath(output));
    if (m_settings.x264_Demuxer)
        demux(row, r, pieces);
}

// The runs of one command, in turn, into output.
RunOutcome H264Batch::runSteps(const QList<H264Run> &steps, const QString &output) {
    // The result is the outcome of the last command that ran: the failing one, or the final pass
    // when all went well.
    RunOutcome run;
    for (const H264Run &step : steps) {
        trace(QStringLiteral("H.264 :: ") + step.command);
        run = Wffmpeg::Run(step.title, step.command, &m_window);
        // A pass that failed or was stopped leaves nothing for the next one.
        if (!RunFailure(run, output).isEmpty())
            break;
    }
    return run;
}

// Splits the row's output into its video and its audio by stream copy. The
// output stays done; a split that fails or is stopped gives the row that
// outcome, with the reason.
bool H264Batch::demux(RowJob &row, const H264Row &r, const H264RowJob &pieces) {
    // The two lists run in parallel: index 0 is the video, index 1 the audio.
    const QStringList outputs = H264DemuxOutputs(m_settings, pieces);
    const QList<H264Run> runs = H264DemuxRuns(m_settings, r, pieces, m_ffmpeg);
    const bool hasAudio = pieces.AudioOptions != QLatin1String(" -an");
    for (int i = 0; i < runs.size(); ++i) {
        // An output without audio has nothing to split off.
        if (i == 1 && !hasAudio)
            break;
        const QString &target = outputs.at(i);
        // Each target has its own guard. If the audio fails, the video split off before it is
        // already committed and stays.
        OutputGuard guard(target);
        if (!guard.Ready()) {
            m_job.Fail(row, QStringLiteral("impossible de remplacer le fichier existant ") + target);
            return false;
        }
        trace(QStringLiteral("H.264 :: ") + runs.at(i).command);
        const RunOutcome run = Wffmpeg::Run(runs.at(i).title, runs.at(i).command, &m_window);
        const QString failure = RunFailure(run, target);
        if (!failure.isEmpty()) {
            guard.Discard();
            if (run.kind == RunOutcome::Stopped)
                m_job.Stop(row);
            else
                m_job.Fail(row, QStringLiteral("fichier converti, mais le dé-muxage a échoué : ") + failure);
            return false;
        }
        guard.Commit();
        m_job.Wrote(row, target);
        // The dates come from the converted file, which convert has already dated like the source;
        // that is why convert copies them before it calls demux.
        if (m_settings.KeepDate)
            CopyTemps(Framework::ShellPath(pieces.OutputPath), Framework::ShellPath(target));
    }
    return true;
}

// True while a batch runs; a second call to H264Encode then returns at once instead of starting
// another batch over the same rows.
bool s_running = false;

} // namespace

void H264Encode() {
    if (s_running)
        return;
    Window1 *w = Window1::instance();
    FileListModel *rows = w->ListBox1->Rows();
    if (rows->ListCount() == 0)
        return;
    s_running = true;
    // Clears the flag on every way out, the early return for a bad bitrate included.
    const auto end = qScopeGuard([] { s_running = false; });

    H264Batch batch(*w, ReadH264Settings(*w));
    QList<RowJob> &ticked = batch.job().Rows();
    // The field goes into a shell command: only a whole number of kbit/s.
    if (H264ModeUsesBitrate(batch.settings().x264_mode.index) && !H264BitrateValue(batch.settings().x264_VideoBitrate)) {
        // A row's own bitrate wins over the field, so a bad field matters only if some ticked row
        // lacks one. With "abc" typed, rows at 800 and 1200 convert; add a row at 0 and nothing
        // does.
        const bool needed = std::any_of(ticked.begin(), ticked.end(), [](const RowJob &r) { return r.info.VideoBitrate <= 0; });
        if (needed) {
            Framework::MsgBox(QStringLiteral("Le débit vidéo « ") + batch.settings().x264_VideoBitrate +
                                  QStringLiteral(" » n'est pas valable : indiquez un nombre entier de kbit/s supérieur à 0."),
                              w);
            return;
        }
    }

    {
        BatchProgress progress(*w, ticked.size());
        for (RowJob &row : ticked) {
            batch.job().Attempt(row, [&batch](RowJob &r) { batch.convert(r); });
            progress.Step();
        }
        // Once, after the last row: the window then shows the audio values the batch ended with.
        ApplyH264Corrections(*w, batch.settings());
    }
    if (!ticked.isEmpty())
        batch.job().Finish(w);
}

} // namespace Module1
