#include "engine/encode.h"

#include "app/window1.h"
#include "core/filedates.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/batchprogress.h"
#include "engine/conversionsettings.h"
#include "engine/copyonly.h"
#include "engine/cutparts.h"
#include "engine/make_ffmpeg.h"
#include "engine/outputfile.h"
#include "engine/premux.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "medialist/joblistview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

namespace Module1 {

QString EncodeProgram(const QString &extension) {
    if (extension.compare(QLatin1String("dv"), Qt::CaseInsensitive) == 0 &&
        Open_PrefsInteger(QStringLiteral("compresseur")) > 0) {
        const QString dv = get_cmd_soft(QStringLiteral("ffmpegdv"));
        if (QFileInfo::exists(Framework::FromShellPath(dv)))
            return dv;
    }
    return get_cmd_soft(QStringLiteral("ffmpeg"));
}

namespace {

// What a batch reads of the window, once, before its first row.
struct BatchSettings {
    ConversionSettings conversion;
    bool copyOnly = false;
    bool premux = false;
    bool twoPass = false;
    int fpsIndex = 0;
};

BatchSettings readBatchSettings(const Window1 &w) {
    BatchSettings s;
    s.conversion = ReadConversionSettings(w);
    s.copyOnly = w.CopyOnly->isChecked();
    s.premux = w.Premux->isChecked();
    s.twoPass = w.mode2pass->isChecked();
    s.fpsIndex = w.PopupMenu2->currentIndex();
    return s;
}

void removePassLogs(const QString &prefix) {
    for (const QString &log : PassLogFiles(prefix))
        QFile::remove(log);
}

// One command into output, in two passes when asked.
RunOutcome runCommand(const QString &title, const QString &program, const QString &args, bool twoPass,
                      const QString &output) {
    trace(program + args);
    if (!twoPass)
        return Wffmpeg::Run(title, program + args);
    const QString logPrefix = NewPassLogPrefix();
    const QString passLog = QStringLiteral(" -passlogfile ") + Quote(logPrefix);
    RunOutcome run = Wffmpeg::Run(title + QStringLiteral(" (pass 1)"), program + QStringLiteral(" -pass 1") + passLog + args);
    // A first pass that failed or was stopped leaves nothing for a second.
    if (RunFailure(run, output).isEmpty())
        run = Wffmpeg::Run(title + QStringLiteral(" (pass 2)"), program + QStringLiteral(" -pass 2") + passLog + args);
    removePassLogs(logPrefix);
    return run;
}

void convertRow(BatchJob &job, RowJob &row, BatchSettings &settings, const QString &program, Window1 &w,
                BatchProgress &progress) {
    const QString source = job.SourceOf(row);
    if (source.isEmpty())
        return;
    const QString destination = QFileInfo(Framework::FromShellPath(row.destination)).absoluteFilePath();
    const QList<QTPlgTimeRange64> ranges = KeptCutRanges(row.cutRanges);

    FfmpegArguments built = make_ffmpeg(settings.conversion, row.source, row.destination, row.info, ranges);
    // A preset writes its own extension: judge the file ffmpeg is told to write.
    const QString output = OutputOfArguments(built.arguments, destination);
    // The job's refusals come before any work, the pre-mux included.
    if (const QString why = job.Refusal(output); !why.isEmpty()) {
        job.Fail(row, why);
        return;
    }

    PremuxFile premuxed;
    QString input = row.source;
    if (settings.premux && NeedsPremux(source)) {
        input = PremuxRow(job, row, row.destination, settings.fpsIndex, premuxed);
        if (input.isEmpty())
            return;
        built = make_ffmpeg(settings.conversion, input, row.destination, row.info, ranges);
    }
    settings.conversion = built.settings;
    ApplyForcedSettings(w, built.settings);
    const QString args = built.arguments;

    OutputGuard guard(output);
    if (!guard.Ready()) {
        job.Fail(row, QStringLiteral("impossible de remplacer le fichier existant ") + output);
        return;
    }

    const QString name = sans_chemin(row.destination);
    RunOutcome run;
    if (ranges.size() > 1) {
        // Every range the user kept, one part each, joined in the list's order.
        CutParts parts(output);
        const qsizetype count = ranges.size();
        for (qsizetype i = 0; i < count; ++i) {
            const QString part = parts.PartPath(int(i));
            const FfmpegArguments piece =
                make_ffmpeg(settings.conversion, input, Framework::ShellPath(part), row.info, {ranges.at(i)});
            const QString written = OutputOfArguments(piece.arguments, part);
            run = runCommand(name + QStringLiteral(" (partie %1/%2)").arg(i + 1).arg(count), program,
                             piece.arguments, settings.twoPass, written);
            if (!RunFailure(run, written).isEmpty())
                break;
            parts.Add(written);
        }
        if (parts.Count() == count)
            run = parts.Join(get_cmd_soft(QStringLiteral("ffmpeg")), name, &w);
    } else {
        run = runCommand(name, program, args, settings.twoPass, output);
    }
    const bool done = job.Judge(row, run, output);
    done ? guard.Commit() : guard.Discard();

    progress.Step();
    if (Framework::Keyboard::CommandKey() && Framework::Keyboard::OptionKey())
        QGuiApplication::clipboard()->setText(program + args);
}

// The output takes the source's date (its camcorder side file's, else its
// creation date) when the preferences ask for it; only a written output.
void keepDate(const RowJob &row) {
    if (row.ok() && Open_PrefsBoolean(QStringLiteral("Keepdate")))
        CopyTemps(row.source, Framework::ShellPath(row.output));
}

bool s_running = false;

} // namespace

void Encode() {
    // The menu command runs with the window enabled: one batch at a time.
    if (s_running)
        return;
    Window1 *w = Window1::instance();
    w->WaitForCodecList(); // the codec is read by its row
    s_running = true;
    // Whatever ends the batch, a new batch may start.
    const auto end = qScopeGuard([] { s_running = false; });
    BatchJob job(QStringLiteral("Conversion"), *w->ListBox1->Rows());
    {
        BatchProgress progress(*w, job.Rows().size());
        BatchSettings settings = readBatchSettings(*w);
        const QString program = EncodeProgram(settings.conversion.Extension);
        for (RowJob &row : job.Rows()) {
            job.Attempt(row, [&](RowJob &r) {
                if (settings.copyOnly)
                    CopyRow(job, r);
                else
                    convertRow(job, r, settings, program, *w, progress);
            });
            keepDate(row);
        }
    }
    if (!job.Rows().isEmpty())
        job.Finish(w);
}

} // namespace Module1
