#pragma once
// Making a job-list row from one media file: its thumbnail, its media
// summary and stream lists from mediainfo, and a fresh record.

#include "medialist/filelistrow.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class FileListModel;

namespace Module1 {

// A row made whole, before it joins the list, with what was learnt on the
// way that the preview material needs.
struct MadeRow {
    FileListRow row;
    bool opensAsMovie = false;   // the movie layer plays the source
    qint64 durationSeconds = 0;  // from the summary, 0 when unknown
    // Answers of narrower mediainfo queries that the summary already holds
    // (template, answer), so that naming the output asks nothing twice.
    QList<QPair<QString, QString>> knownAnswers;
    // Not empty: the file is refused (its pictures are too big to show), in
    // French; nothing else was made.
    QString refusal;
};

// How a row is probed, read on the GUI thread when the import starts: the
// quick import preference, and whether Shift asks ffmpeg for its summary.
struct RowProbe {
    bool quick = false;
    bool shift = false;
};
RowProbe RowProbeNow();

// Probes the file at a shell path and builds its row (source and destination
// left empty). Appends nothing: a probe that fails leaves no half-built row.
// Pictures of more than 8192 pixels on a side are refused from their probed
// size, before anything decodes one (a thumbnail of one takes seconds).
// The second form touches no widget and no key state, so it runs on a worker.
MadeRow MakeRow(const QString &shellPath);
MadeRow MakeRow(const QString &shellPath, const RowProbe &probe);

// Makes the row of a file and appends it to the list, complete: `complete`
// fills what the caller adds (the paths) before the row is shown. Then the
// row's preview material is made. Returns the number of rows. A refused file
// adds nothing: the reason goes to refused.
int add_picture(FileListModel *list, const QString &shellPath,
                const std::function<void(FileListRow &)> &complete = {}, QString *refused = nullptr);
// The second half of add_picture, on the GUI thread, for a row made already
// (on a worker) and not refused.
int AddMadeRow(FileListModel *list, const QString &shellPath, MadeRow made,
               const std::function<void(FileListRow &)> &complete = {});

// Every mediainfo template a new row asks of its file (the summary's four,
// the three stream lists, and the two that naming the output reads), answered
// by one run of mediainfo.
const QStringList &ImportQueries();

// The pieces, for readers and tests.
// Width of a 64-pixel-high thumbnail for an aspect ratio (0 counts as 4/3),
// made even.
int ThumbnailWidth(double ratio);
// The quick-import thumbnail: a black box crossed in red.
QImage CrossedBox(int width, int height = 64);
// The media summary from the four query outputs. A kind the file lacks
// (no video, no audio) keeps its empty fields, so that later fields stay in
// their places and no size is read from the audio fields.
QString JoinMediaSummary(const QString &general, const QString &video, const QString &audio,
                         const QString &tail);

} // namespace Module1
