#pragma once
// Copy-only mode of the batch: a row's source copied unchanged beside its
// destination, under the destination's name and the source's own extension.

#include <QString>

namespace Module1 {

class BatchJob;
struct RowJob;

// Where a row's copy goes: the destination (a shell path) without its
// extension, ".", and the extension of the source's container (from mediainfo,
// else the source's own). A plain path.
QString CopyPath(const QString &source, const QString &destination);

// Copies the row in the run console, to a hidden name first and renamed over
// an older copy only once complete: the source is never deleted or replaced.
void CopyRow(BatchJob &job, RowJob &row);

} // namespace Module1
