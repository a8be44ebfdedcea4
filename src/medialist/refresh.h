#pragma once
// Making the thumbnails and short summaries of job-list rows again. The work
// runs on a worker thread from what the GUI thread took of each row (its Guid
// and its source), and its results go back to the row that still has that
// Guid, wherever it stands by then.

#include <QImage>
#include <QString>

namespace Module1 {

struct RefreshRowJob {
    QString guid;
    QString source; // plain path of the source file
};

struct RefreshRowResult {
    QString guid;
    QImage thumbnail; // null when ffmpeg made none: the row keeps its own
    QString summary;  // the seven-field QuickSummary
};

// The short summary: seven mediainfo answers joined by "*" (container,
// width, height, "W x H", duration as a clock, aspect text, audio format).
QString QuickSummary(const QString &source);

// A new thumbnail and summary for one row; tmpPicture is a file of the
// caller's own that ffmpeg may write.
RefreshRowResult RefreshRow(const QString &ffmpeg, const RefreshRowJob &job, const QString &tmpPicture);

} // namespace Module1
