#pragma once
// The shape every long job shares (batch conversion, H.264, DVD, join,
// recompression, export):
//
//   BatchJob job(QStringLiteral("Conversion"), list);  // the ticked rows
//   for (RowJob &r : job.Rows()) {
//       ...                                   // work on r's copies, never on the list
//       if (QString why = job.Refusal(out); !why.isEmpty()) { job.Fail(r, why); continue; }
//       OutputGuard guard(out);               // engine/outputfile.h
//       if (job.Judge(r, Wffmpeg::Run(...), out)) guard.Commit();
//   }
//   job.Finish();                             // one French summary
//
// The rows are copied from the job list once, at the start, so the job is
// immune to the user touching the list meanwhile. Each row ends with exactly
// one outcome: done (with the file it wrote), done with a warning (a result
// shorter than asked, kept), failed (with a French reason) or stopped (by
// the user, or because the program is quitting: then no further row starts). The job knows every source of the list and what
// its rows wrote, so that no output replaces a source or an earlier row's
// output (Refusal). Finish() writes the summary to the trace log and, when a
// row did not succeed, shows it once, naming those rows.

#include "core/wffmpeg.h"
#include "engine/outputfile.h"
#include "medialist/infofile.h"
#include "qtkit/timerange.h"

#include <QList>
#include <functional>
#include <QString>

class FileListModel;
class QWidget;

namespace Module1 {

struct RowJob {
    enum class Outcome { Pending, Done, DoneWithWarnings, Failed, Stopped };

    int row = -1;          // the row's index in the job list when the job began
    QString guid;          // finds the row again if results go back to the list
    QString source;        // shell path, as the list keeps it
    QString destination;   // shell path, as the list keeps it
    Infofile info;
    QList<QTPlgTimeRange64> cutRanges;

    Outcome outcome = Outcome::Pending;
    QString reason;        // why it failed or stopped, in French
    QString warning;       // what is amiss with a result kept, in French
    QString output;        // plain path of the file it wrote, when done

    // The source's file name, for messages.
    QString name() const;
    // Done, with or without a warning: its output is there.
    bool ok() const { return outcome == Outcome::Done || outcome == Outcome::DoneWithWarnings; }
    bool finished() const { return outcome != Outcome::Pending; }
};

class BatchJob {
public:
    // what: the job's name as the summary starts with it ("Conversion").
    // The ticked rows of the list; every row's source is protected.
    BatchJob(QString what, const FileListModel &list);
    // Given rows; only their sources are protected.
    BatchJob(QString what, QList<RowJob> rows);

    // Every ticked row of the list, in list order.
    static QList<RowJob> TickedRows(const FileListModel &list);
    // Row i of the list, copied.
    static RowJob RowOf(const FileListModel &list, int i);

    QList<RowJob> &Rows() { return m_rows; }
    const QList<RowJob> &Rows() const { return m_rows; }

    // Why a row may not write output (a plain path), in French; empty when
    // it may. Refused: a source of the list (links and the other spelling of
    // a name on a case-insensitive volume count) and a file that an earlier
    // row of this job wrote.
    QString Refusal(const QString &output) const;

    // The row's source as an absolute plain path; empty, with the row
    // failed, when no file is there any more.
    QString SourceOf(RowJob &row);

    // output: the plain path written; it is protected from the later rows.
    // A warning makes the row done with warnings.
    void Done(RowJob &row, const QString &output, const QString &warning = QString());
    // Another file the row wrote (a plain path) beside its output; it is
    // protected from the later rows too.
    void Wrote(const RowJob &row, const QString &path);
    void Fail(RowJob &row, const QString &reason);
    void Stop(RowJob &row);
    // Runs work on row; an exception it throws fails the row, so the job
    // goes on with the next one. Once the program was asked to quit, no
    // row starts: it is stopped instead.
    void Attempt(RowJob &row, const std::function<void(RowJob &)> &work);

    // Judges one console run that was to write output (a plain path): done
    // when the run ended well and the file is there, not empty, and holds
    // what the row asked (CheckRowResult: a short result is done with a
    // warning); otherwise the row fails (or is stopped) and the partial file
    // is deleted. True when the row is done, with or without a warning. The run's details are in the trace log already.
    bool Judge(RowJob &row, const RunOutcome &run, const QString &output, const QString &tool = QStringLiteral("ffmpeg"));

    int Count(RowJob::Outcome outcome) const;
    // Rows done, with or without a warning.
    int Succeeded() const;

    // The job as a whole: Stopped when the program's quitting cut it short,
    // else Failed when a row did not succeed, else DoneWithWarnings when a
    // row has a warning, else Done.
    RowJob::Outcome Overall() const;

    // "Conversion : 2 fichiers sur 3 réussis." ("Conversion arrêtée à la
    // fermeture du programme : ..." when the program's quitting cut it
    // short) and, for rows that did not succeed or have a warning, one line
    // each with the row number, the file name and the reason.
    QString Summary() const;

    // Traces the summary; shows it when a row did not simply succeed, unless
    // the program is quitting (nobody is left to answer a message then).
    void Finish(QWidget *parent = nullptr);

private:
    QString m_what;
    QList<RowJob> m_rows;
    FileSet m_sources;
    FileSet m_written;
    bool m_quitting = false; // the program's quitting stopped a row
};

// Why a run that was to write output did not succeed, in French; empty when
// it did (ended well, output there and not empty). Stopped runs give
// "arrêté par l'utilisateur".
QString RunFailure(const RunOutcome &run, const QString &output, const QString &tool = QStringLiteral("ffmpeg"));

} // namespace Module1
