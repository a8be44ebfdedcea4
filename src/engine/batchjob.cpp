/*
 * Keeps the account of one batch: its rows, what became of each, and which paths are sources or
 * already written. A caller checks an output with Refusal, runs its tool and gives the outcome to
 * Judge, all inside Attempt, and calls Finish once after the last row. Done, Fail and Stop set a
 * row's outcome and trace it, and the summary is worked out from the rows afterwards. The order of
 * the rows matters, since a path written by one row is refused to those after it.
 */
#include "engine/batchjob.h"

#include "core/helpers.h"
#include "core/trace.h"
#include "engine/failurecause.h"
#include "engine/resultcheck.h"
#include "framework/quitsignals.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "medialist/filelistmodel.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

namespace Module1 {

namespace {

// The text also serves as a key: Summary compares a row's reason with it to tell a stop by the
// user from one caused by quitting. Both places must therefore take it from here.
QString stoppedByUser() {
    return QStringLiteral("arrêté par l'utilisateur");
}

} // namespace

QString RowJob::name() const {
    return sans_chemin(source);
}

BatchJob::BatchJob(QString what, const FileListModel &list) : m_what(std::move(what)), m_rows(TickedRows(list)) {
    // Sources of unticked rows are registered too, so the batch cannot replace a file that another
    // line of the list refers to.
    for (int i = 0; i < list.ListCount(); ++i)
        m_sources.Add(Framework::FromShellPath(list.SourcePath(i)), i);
}

BatchJob::BatchJob(QString what, QList<RowJob> rows) : m_what(std::move(what)), m_rows(std::move(rows)) {
    // Here only the given rows are known as sources. Their own list index is stored, not their
    // place in this batch, so messages name the right line.
    for (const RowJob &r : m_rows)
        m_sources.Add(Framework::FromShellPath(r.source), r.row);
}

RowJob BatchJob::RowOf(const FileListModel &list, int i) {
    const FileListRow &r = list.Row(i);
    // The fields are copied, so the batch keeps working on these values if the list changes
    // meanwhile.
    RowJob job;
    job.row = i;
    job.guid = r.RowGuid;
    job.source = r.SourcePath;
    job.destination = r.DestinationPath;
    job.info = r.Info;
    job.cutRanges = r.CutRanges;
    return job;
}

QList<RowJob> BatchJob::TickedRows(const FileListModel &list) {
    QList<RowJob> rows;
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.Ticked(i))
            rows.append(RowOf(list, i));
    return rows;
}

// An empty return means the row has already been failed with its reason, so the caller has only to
// return.
QString BatchJob::SourceOf(RowJob &row) {
    const QString source = QFileInfo(Framework::FromShellPath(row.source)).absoluteFilePath();
    if (QFileInfo(source).isFile())
        return source;
    Fail(row, QStringLiteral("la source est introuvable"));
    return QString();
}

QString BatchJob::Refusal(const QString &output) const {
    // Sources are looked up first, so a path that is both a source and a written file is reported
    // as a source. Rows count from 0 and messages from 1: row 0 is "ligne 1".
    if (const auto row = m_sources.Find(output))
        return QStringLiteral("la destination est le fichier source de la ligne %1, qui ne doit pas être remplacé")
            .arg(*row + 1);
    if (const auto row = m_written.Find(output))
        return QStringLiteral("la destination est le fichier que la ligne %1 vient d'écrire").arg(*row + 1);
    return QString();
}

void BatchJob::Done(RowJob &row, const QString &output, const QString &warning) {
    // From here on Refusal turns this path down for the rows that follow.
    m_written.Add(output, row.row);
    row.outcome = warning.isEmpty() ? RowJob::Outcome::Done : RowJob::Outcome::DoneWithWarnings;
    row.output = output;
    // Clears the text of an earlier failure, which would otherwise stay beside a success.
    row.reason.clear();
    row.warning = warning;
    trace(m_what + QStringLiteral(" :: ligne %1 réussie : ").arg(row.row + 1) + output);
    if (!warning.isEmpty())
        trace(m_what + QStringLiteral(" :: ligne %1 terminée avec un avertissement : ").arg(row.row + 1) + warning);
}

// Reserves a path against later rows without changing the row's outcome, unlike Done.
void BatchJob::Wrote(const RowJob &row, const QString &path) {
    m_written.Add(path, row.row);
}

void BatchJob::Fail(RowJob &row, const QString &reason) {
    row.outcome = RowJob::Outcome::Failed;
    row.reason = reason;
    trace(m_what + QStringLiteral(" :: ligne %1 en échec (").arg(row.row + 1) + row.name() + QStringLiteral(") : ") +
          reason);
}

void BatchJob::Stop(RowJob &row) {
    row.outcome = RowJob::Outcome::Stopped;
    // The same stop has two meanings: during a quit it also marks the whole batch, which makes
    // Overall answer Stopped whatever the other rows did.
    if (Framework::QuitRequested()) {
        m_quitting = true;
        row.reason = QStringLiteral("arrêté à la fermeture du programme");
    } else {
        row.reason = stoppedByUser();
    }
    trace(m_what + QStringLiteral(" :: ligne %1 arrêtée (").arg(row.row + 1) + row.name() + QLatin1Char(')'));
}

void BatchJob::Attempt(RowJob &row, const std::function<void(RowJob &)> &work) {
    // After a quit request the remaining rows pass through here without their work being started,
    // so the summary lists them as stopped instead of pending.
    if (Framework::QuitRequested()) {
        Stop(row);
        return;
    }
    // An exception fails its own row; uncaught, it would end the caller's loop and leave the later
    // rows untreated. When nothing is thrown, the work must set the outcome itself.
    try {
        work(row);
    } catch (const std::exception &e) {
        Fail(row, QStringLiteral("erreur inattendue : ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Fail(row, QStringLiteral("erreur inattendue"));
    }
}

QString RunFailure(const RunOutcome &run, const QString &output, const QString &tool) {
    // Comes first, so that a stopped run is not described as a failure of the tool.
    if (run.kind == RunOutcome::Stopped)
        return stoppedByUser();
    if (run.kind != RunOutcome::Done) {
        // 127 is the shell's code for a command it cannot find.
        if (run.exitCode == 127)
            return tool + QStringLiteral(" est introuvable");
        if (run.exitCode < 0)
            return tool + QStringLiteral(" n'a pas pu s'exécuter jusqu'au bout");
        const QString cause = FailureCause(run, output);
        // Example: for the tool "ffmpeg", the cause "disque plein" and code 1, the text is "ffmpeg
        // a échoué (disque plein, code 1)"; without a cause it ends in "(code 1)".
        return tool + QStringLiteral(" a échoué (") + (cause.isEmpty() ? QString() : cause + QStringLiteral(", ")) +
               QStringLiteral("code %1)").arg(run.exitCode);
    }
    // A run that ended well is not enough: the output must also be a file with something in it.
    const QFileInfo info(output);
    if (!info.isFile())
        return tool + QStringLiteral(" n'a écrit aucun fichier");
    if (info.size() == 0)
        return tool + QStringLiteral(" a écrit un fichier vide");
    return QString();
}

bool BatchJob::Judge(RowJob &row, const RunOutcome &run, const QString &output, const QString &tool) {
    QString failure = RunFailure(run, output, tool);
    if (failure.isEmpty()) {
        // Looks at the content only once the run itself has passed. A failure found here joins the
        // same path as a failed run, while a warning keeps the file.
        const ResultCheck check = CheckRowResult(row, output);
        if (check.failure.isEmpty()) {
            Done(row, output, check.warning);
            return true;
        }
        failure = check.failure;
    }
    // What a failed or stopped run leaves is never taken for a result.
    QFile::remove(output);
    // Stop words its own reason, so the failure text is used only by Fail. A run that ended well
    // but did not pass the result check also goes to Fail.
    if (run.kind == RunOutcome::Stopped)
        Stop(row);
    else
        Fail(row, failure);
    return false;
}

int BatchJob::Count(RowJob::Outcome outcome) const {
    int n = 0;
    for (const RowJob &r : m_rows)
        n += r.outcome == outcome ? 1 : 0;
    return n;
}

int BatchJob::Succeeded() const {
    return Count(RowJob::Outcome::Done) + Count(RowJob::Outcome::DoneWithWarnings);
}

RowJob::Outcome BatchJob::Overall() const {
    // The gravest state wins: quitting, then failure, then warnings. Comparing successes with the
    // number of rows also catches pending rows and those stopped by the user, so 2 successes out
    // of 3 give Failed. An empty batch gives Done.
    if (m_quitting)
        return RowJob::Outcome::Stopped;
    if (Succeeded() < m_rows.size())
        return RowJob::Outcome::Failed;
    if (Count(RowJob::Outcome::DoneWithWarnings) > 0)
        return RowJob::Outcome::DoneWithWarnings;
    return RowJob::Outcome::Done;
}

static QString files(int n) {
    // French keeps the singular for 0 as well as 1, hence the test for more than one.
    return QString::number(n) + (n > 1 ? QStringLiteral(" fichiers") : QStringLiteral(" fichier"));
}

QString BatchJob::Summary() const {
    const int total = static_cast<int>(m_rows.size());
    const int done = Succeeded();
    const int warned = Count(RowJob::Outcome::DoneWithWarnings);
    // Example: "Copie en MPEG" with 3 rows, 2 successful and 1 of these with a warning, gives
    // "Copie en MPEG : 2 fichiers sur 3 réussis, dont 1 terminé avec un avertissement."
    QString text = m_what +
                   (m_quitting ? QStringLiteral(" arrêtée à la fermeture du programme : ") : QStringLiteral(" : ")) +
                   files(done) + QStringLiteral(" sur %1 ").arg(total) +
                   (done > 1 ? QStringLiteral("réussis") : QStringLiteral("réussi"));
    if (warned > 0)
        text += QStringLiteral(", dont %1 ").arg(warned) +
                (warned > 1 ? QStringLiteral("terminés avec un avertissement") : QStringLiteral("terminé avec un avertissement"));
    text += QLatin1Char('.');
    // One list for each heading below, filled in row order. Pending rows go among the failures, so
    // no unfinished row drops out of the text.
    QStringList warnings, failed, stopped, quit;
    for (const RowJob &r : m_rows) {
        const QString line = QStringLiteral("ligne %1, ").arg(r.row + 1) + r.name();
        if (r.outcome == RowJob::Outcome::DoneWithWarnings)
            warnings << line + QStringLiteral(" : ") + r.warning;
        else if (r.outcome == RowJob::Outcome::Failed)
            failed << line + QStringLiteral(" : ") + r.reason;
        else if (r.outcome == RowJob::Outcome::Stopped)
            (r.reason == stoppedByUser() ? stopped : quit) << line;
        else if (r.outcome == RowJob::Outcome::Pending)
            failed << line + QStringLiteral(" : non traité");
    }
    if (!warnings.isEmpty())
        text += QStringLiteral("\n\nTerminé avec un avertissement (fichier conservé) :\n") + warnings.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        text += QStringLiteral("\n\nEn échec :\n") + failed.join(QLatin1Char('\n'));
    if (!stopped.isEmpty())
        text += QStringLiteral("\n\nArrêté par l'utilisateur :\n") + stopped.join(QLatin1Char('\n'));
    if (!quit.isEmpty())
        text += QStringLiteral("\n\nArrêté ou non commencé à la fermeture du programme :\n") + quit.join(QLatin1Char('\n'));
    // The pointer to the trace is added as soon as one row ended in anything but a plain success.
    if (Overall() != RowJob::Outcome::Done)
        text += QStringLiteral("\n\n") + TraceReference();
    return text;
}

void BatchJob::Finish(QWidget *parent) {
    const QString summary = Summary();
    // The trace gets the summary in each case. The box opens only when something is to be told,
    // and not during a quit, where it would hold up the closing.
    trace(summary);
    if (Overall() != RowJob::Outcome::Done && !Framework::QuitRequested())
        Framework::MsgBox(summary, parent);
}

} // namespace Module1
