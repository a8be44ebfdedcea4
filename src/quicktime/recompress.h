#pragma once
// The "Quicktime" tab's recompression: every ticked row becomes a QuickTime
// movie beside its destination, with the extension ".mov", its pictures
// compressed anew with the tab's codec and quality, its sound copied.

#include "qtkit/moviewriter.h"
#include "quicktime/frameloop.h"
#include "quicktime/quicktimesettings.h"

#include <QSize>
#include <QString>

class QWidget;
class Window1;

namespace Module1 {

class BatchJob;
struct RowJob;

// One movie's pictures copied into a new movie (worker-safe: files only).
struct FrameCopyJob {
    QString readPath;      // plain path of the movie read
    QSize size;            // the pictures read; invalid: their square-pixel size
    QSize trackSize;       // the new track's, the pictures fitted inside; invalid: the pictures'
    double frameRate = 0;  // the new track's, frames per second
    QtKit::VideoCompression compression;
    QString outputPath;    // plain path, written as it is (the caller guards it)
};

struct FrameCopyResult {
    enum class Kind { Done, Failed, Stopped };
    Kind kind = Kind::Failed;
    QString reason;        // in French, when failed
    long long frames = 0;  // pictures written
};

// Appends every picture of the movie read to one video track, in order, each
// one frame long; a codec with a rate of its own (DV) takes the picture shown
// at each of its frame times instead. Every sound track a movie holds is
// copied whole. The track ends when the reader has no next picture. Each
// picture is offered to progress (may be null) with the share done as "37%".
FrameCopyResult CopyFrames(const FrameCopyJob &job, FrameProgress *progress = nullptr);

// Recompresses one row of a job (GUI thread): the source road, the compression
// dialog when showDialog (its first picture as the sample), then the frame
// loop on a worker thread with the progress window. The row ends done,
// failed or stopped; the work files are deleted whatever happens.
void Quicktime_Recompresse(BatchJob &job, RowJob &row, const QuicktimeSettings &settings, bool showDialog,
                           QWidget *parent = nullptr);

// The tab's batch over the ticked rows of the main window's list.
void QuicktimeBatch(Window1 &w);

} // namespace Module1
