/*
 * Turns preset entries, each a pair of parallel name and text lists, into planned ffmpeg runs and
 * carries them out one after another. The two planners work from plain values; the two commands
 * read the job list, load the presets, call their planner and pass each planned line to the
 * console runner. RunFailure then judges a run from its outcome and the file on disk. The report
 * goes on past a failed preset and ends early when it cannot be written, while the simulation ends
 * at the first failure.
 */
#include "dvd/presettests.h"

#include "app/window1.h"
#include "core/helpers.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/encode.h"
#include "engine/outputfile.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/wholefile.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "quicktime/ppcprofile.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>

namespace Module1 {

namespace {

// Element names match whatever their case, so "Type" and "type" are the same element.
bool named(const QString &name, const char *wanted) {
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

const QString kUnreadable = QStringLiteral("profile.xml illisible");

} // namespace

QString ReportOutput(const QString &source, const QString &folder, const QString &title, const QString &extension) {
    QString shown = title;
    // A slash left in the title would be taken for a folder separator in the path.
    shown.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Example: source "/v/clip.mov", folder "/out", title "H264 16/9" and extension "mp4" give
    // "/out/clip(H264 16-9).mp4".
    return folder + QLatin1Char('/') + sans_extension(QFileInfo(source).fileName()) + QLatin1Char('(') + shown +
           QStringLiteral(").") + extension;
}

QList<PresetRun> ReportRuns(const QList<ProfileEntry> &presets, const QString &program, const QString &source,
                            const QString &folder) {
    QList<PresetRun> runs;
    // Both carry over from one preset to the next.
    QString line;
    QString title;
    for (const ProfileEntry &preset : presets) {
        // The lists are walked in step and the shorter one sets the end, so a name without a text
        // is not read.
        for (qsizetype i = 0; i < preset.names.size() && i < preset.texts.size(); ++i) {
            const QString &name = preset.names.at(i);
            const QString &text = preset.texts.at(i);
            if (named(name, "type")) {
                // A new "type" drops the line built so far but keeps the title. Placed before
                // "-i", "-t 10" limits what ffmpeg reads of the source. The program goes in as it
                // is because it is already a shell path, while the plain source needs quoting.
                line = program + QStringLiteral(" -t 10 -y -i ") + Quote(source);
                continue;
            }
            const bool intitule = named(name, "intitule");
            const bool parametres = named(name, "parametres");
            const bool extension = named(name, "extension");
            // Other elements are passed over before the test for empty text, so an empty one among
            // them does not end the preset.
            if (!intitule && !parametres && !extension)
                continue;
            // An empty element, or options before any program, make no run:
            // the rest of this preset is passed over.
            if (text.isEmpty() || (!intitule && line.isEmpty()))
                break;
            if (intitule) {
                title = text;
            } else if (parametres) {
                // The options are added unquoted, so the shell splits them into separate
                // arguments.
                line += QLatin1Char(' ') + text;
            } else {
                const QString output = ReportOutput(source, folder, title, text);
                // The line is kept after its run, output included. A following preset without
                // "type" therefore gives a command that names both outputs.
                line += QLatin1Char(' ') + Quote(output);
                runs.append({title, line, output});
            }
        }
    }
    return runs;
}

QString SimulationTitle(const QString &title) {
    // Example: "Vidéo (16/9)" gives "Video__16_9_". Titles that differ only in replaced
    // characters, such as "A-B" and "A B", become the same.
    QString t = title;
    for (const QChar c : {QLatin1Char(' '), QLatin1Char(':'), QLatin1Char('\\'), QLatin1Char('('), QLatin1Char(')'),
                          QLatin1Char('*'), QLatin1Char('/'), QLatin1Char('-'), QLatin1Char('+')})
        t.replace(c, QLatin1Char('_'));
    t.replace(QChar(0x00E9), QLatin1Char('e'));
    return t;
}

QList<PresetRun> SimulationRuns(const QList<ProfileEntry> &presets, const QString &program, const QString &source,
                                const QString &destination) {
    QList<PresetRun> runs;
    // Brought back to a plain path and quoted again, so the tool and both file paths go through
    // the same quoting.
    const QString tool = Quote(Framework::FromShellPath(program));
    for (const ProfileEntry &preset : presets) {
        const qsizetype count = qMin(preset.names.size(), preset.texts.size());
        for (qsizetype i = 0; i < count; ++i) {
            if (!named(preset.names.at(i), "intitule"))
                continue;
            // The options and the extension are the two elements after the title.
            if (i + 2 >= count)
                break;
            const QString title = SimulationTitle(preset.texts.at(i));
            const QString options = preset.texts.at(i + 1);
            const QString extension = preset.texts.at(i + 2);
            if (title.isEmpty() || options.isEmpty() || extension.isEmpty())
                break;
            // Example: destination "/out/clip.mp4", title "Video" and extension "mov" give
            // "/out/clip_Video.mov".
            const QString output = base(destination) + QLatin1Char('_') + title + QLatin1Char('.') + extension;
            // Here "-t 3" stands after the input and the preset's options, so it limits the length
            // of the output, not the reading of the source.
            const QString line = tool + QStringLiteral(" -y -i ") + Quote(source) + QLatin1Char(' ') +
                                 find_codec(PPC_Profile(options)) + QStringLiteral(" -t 3 ") + Quote(output);
            runs.append({title, line, output});
            // Steps over the options and the extension just used; with the loop's own increment
            // the search goes on at the element after them.
            i += 2;
        }
    }
    return runs;
}

void PresetReport(Window1 &w) {
    const FileListModel &rows = *w.ListBox1->Rows();
    const int selected = w.ListBox1->ListIndex();
    // A negative index means no selection, and the upper bound keeps the path lookup below on a
    // row that exists.
    if (selected < 0 || selected >= rows.ListCount())
        return;
    const QString source = Framework::FromShellPath(rows.SourcePath(selected));
    const QString folder = Framework::FromShellPath(w.EditField2->text());

    const QString reportPath =
        Framework::GetSaveFile(QStringLiteral("Enregistrer le rapport du test des modèles"), QStringLiteral("My Info"), &w);
    if (reportPath.isEmpty())
        return;
    // Checked before the first write, which would otherwise put the report in the place of the
    // source.
    if (SameFile(reportPath, source)) {
        Framework::MsgBox(QStringLiteral("Le rapport ne peut pas remplacer le fichier source :\n") + reportPath, &w);
        return;
    }
    // Written whole after each preset, so what was written stays if the test
    // stops midway, and a disk that fills keeps the report as it last stood.
    QByteArray report;
    QString why;
    // Adds the lines to the report held in memory and writes the whole of it again. It returns
    // false after telling the user why. A report still empty on entry marks the first write, which
    // chooses between "créer" and "écrire" in the message.
    const auto writeLines = [&](const QStringList &lines) {
        const bool first = report.isEmpty();
        for (const QString &line : lines)
            report += (line + QLatin1Char('\n')).toUtf8();
        if (Framework::WriteWholeFile(reportPath, report, &why))
            return true;
        Framework::MsgBox((first ? QStringLiteral("Impossible de créer le rapport ")
                                 : QStringLiteral("Impossible d'écrire le rapport ")) +
                              reportPath + QStringLiteral(" :\n") + why,
                          &w);
        return false;
    };
    // This first write also tries the chosen path before time is spent on a preset.
    if (!writeLines({QStringLiteral("Fichier source : ") + Quote(source)}))
        return;

    bool ok = true;
    const QList<ProfileEntry> presets = ReadProfiles(&ok);
    if (!ok) {
        writeLines({kUnreadable});
        return;
    }
    const QString program = get_cmd_soft(QStringLiteral("ffmpeg"));
    for (const PresetRun &run : ReportRuns(presets, program, source, folder)) {
        // ffmpeg does not create missing folders, so this comes before the run.
        Make_subdir(run.output);
        const RunOutcome outcome = Wffmpeg::Run(run.title, run.commandLine, &w);
        // A stopped run, or one that failed after writing part of a file, is no success.
        const bool good = RunFailure(outcome, run.output).isEmpty();
        // A failed preset also gets its command line in the report; a good one gets its title
        // alone.
        const QStringList lines = good ? QStringList{QString(), run.title + QStringLiteral(" ... OK !"), QString()}
                                       : QStringList{QString(), run.title + QStringLiteral(" ... Erreur !"),
                                                     run.commandLine, QString()};
        if (!writeLines(lines))
            return;
    }
}

void PresetSimulation(Window1 &w) {
    const FileListModel &rows = *w.ListBox1->Rows();
    if (rows.ListCount() == 0 || ProfilePath().isEmpty())
        return;
    bool ok = true;
    const QList<ProfileEntry> presets = ReadProfiles(&ok);
    if (!ok) {
        Framework::MsgBox(kUnreadable + QStringLiteral(" : aucun modèle n'a été essayé."), &w);
        return;
    }
    const QString program = EncodeProgram(w.Extension->currentText());
    // Row 0 exists because an empty list has already returned above.
    const QString source = Framework::FromShellPath(rows.SourcePath(0));
    const QString destination = Framework::FromShellPath(rows.DestinationPath(0));
    for (const PresetRun &run : SimulationRuns(presets, program, source, destination)) {
        // Done by an earlier press (or by an earlier preset of the same name).
        if (QFileInfo::exists(run.output))
            continue;
        Make_subdir(run.output);
        const RunOutcome outcome = Wffmpeg::Run(run.title, run.commandLine, &w);
        if (!RunFailure(outcome, run.output).isEmpty()) {
            // Nothing of a failed or stopped run stays, so the next press tries it again.
            QFile::remove(run.output);
            QGuiApplication::clipboard()->setText(run.commandLine);
            Framework::MsgBox(run.commandLine, &w);
            return;
        }
        // Reached only by a run made and passed in this press; a preset passed over leaves no such
        // trace.
        trace(QStringLiteral("Simule :: ") + run.title);
    }
}

} // namespace Module1
