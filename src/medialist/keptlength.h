#pragma once
// How much of a row's source a conversion keeps, for the bitrate calculator:
// the sum of its cut ranges when it has any, else the whole source as its
// media summary gives it.

#include "medialist/filelistrow.h"

#include <QtGlobal>

struct KeptLength {
    qint64 frames = 0;
    qint64 durationMs = 0;
};

// The cut ranges are summed in whole milliseconds, range by range; the
// frames follow from the row's frame rate. A row without ranges takes the
// summary's frame count and duration, 0 where a field holds no number.
KeptLength RowKeptLength(const FileListRow &row);
