#pragma once
// What column 0 of a job-list row shows: the thumbnail in a 16:9 box as high
// as the row, and five lines of the media summary to the right of the box.
// Lengths follow the list's row height (32, 48 or 64 pixels).

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace JobListPaint {

// Where the thumbnail goes in the cell's content area: as high as the row,
// centred in the box; one wider than the box is scaled down to fit it.
QRect ThumbnailRect(int rowHeight, QSize picture);

// Left edge of the text lines: 10 pixels right of the box.
int TextX(int rowHeight);

// The five lines, from fields 1 (with field 3 in brackets when there is
// one), 14, 6, 17 and 23, whatever form of summary the row holds.
QStringList Lines(const QString &summary);

} // namespace JobListPaint
