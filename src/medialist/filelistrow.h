#pragma once
// One row of the job list: the tick, the source and destination paths, and
// the eight values the row carries in its cell tags 0 to 7.

#include "medialist/infofile.h"
#include "qtkit/timerange.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct FileListRow {
    // Cell tags, in their slot order.
    enum Tag : int {
        ThumbnailTag = 0,
        MediaSummaryTag = 1,
        RowGuidTag = 2,
        InfoTag = 3,
        CutRangesTag = 4,
        AudioStreamsTag = 5,
        SubtitleStreamsTag = 6,
        VideoStreamsTag = 7,
        TagCount = 8,
    };

    bool Ticked = true;              // column 0: takes part in batch jobs
    QString SourcePath;              // column 1: shell path of the source
    QString DestinationPath;         // column 2: output path, editable
    QImage Thumbnail;                // tag 0: 64 pixels high; null when none
    QString MediaSummary;            // tag 1
    QString RowGuid;                 // tag 2: same text as Info.Guid
    Module1::Infofile Info;          // tag 3
    QList<QTPlgTimeRange64> CutRanges; // tag 4: spans of the source to keep
    QStringList AudioStreams;        // tag 5
    QStringList SubtitleStreams;     // tag 6
    QStringList VideoStreams;        // tag 7
};
