/*
 * Turns a row's cut ranges, or failing those its summary, into frames and milliseconds.
 */
#include "medialist/keptlength.h"

#include "medialist/mediasummary.h"

#include <cmath>

KeptLength RowKeptLength(const FileListRow &row) {
    qint64 cut = 0;
    // Fractions are dropped at each step: two ranges of 1.0006 s give 2000 ms, not 2001.
    for (const QTPlgTimeRange64 &range : row.CutRanges)
        cut = static_cast<qint64>(cut + range.lengthInSeconds() * 1000);
    if (cut > 0)
        return {static_cast<qint64>(std::floor(cut / 1000.0 * row.Info.FrameRate)), cut};
    return {static_cast<qint64>(MediaSummary::Number(row.MediaSummary, MediaSummary::FrameCount)),
            static_cast<qint64>(MediaSummary::Number(row.MediaSummary, MediaSummary::DurationMs))};
}
