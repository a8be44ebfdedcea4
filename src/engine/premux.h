#pragma once
// The pre-mux of an AVCHD source: tsMuxeR rewraps it into an MPEG transport
// stream beside the destination, under a fresh hidden name of its own, which
// ffmpeg then reads in its place. The
// one pre-mux service of the program: the batch conversion, H.264, QuickTime
// and DVD jobs all call Make_Meta.

#include "engine/make_ffmpeg.h"

#include <QString>

namespace Module1 {

// What the control file needs to know of the source, as mediainfo prints it
// (carriage returns and line ends removed).
struct MetaValues {
    QString videoId;     // "Video;%ID%"; empty gives 4113
    QString audioId;     // "Audio;%ID%"; empty gives 4352
    QString bitrateMode; // "Video;%BitRate_Mode%"
    QString frameRate;   // "Video;%FrameRate%"
    QString videoFormat; // "Video;%Format%"
    QString audioFormat; // "Audio;%Format%"
};

// The frame rate the control file gives: the override of the "Images/sec"
// popup's row (1 "24" .. 5 "30000/1001"), else the number that begins
// mediainfo's text in its shortest form ("29.970" gives "29.97", none "0").
QString MetaFrameRate(const QString &mediainfoRate, int fpsIndex);

// The control file's three lines (options, video track, audio track), each
// ended by a line feed. source: the plain path tsMuxeR is to read.
QString MetaText(const QString &source, const MetaValues &values, int fpsIndex);

struct PreMux {
    QString path;    // the stream written (a shell path), when ok
    bool ok = false; // the transport stream was written whole
    bool stopped = false; // the user stopped the tsMuxeR run
    QString reason;  // why not, in French
};

// Pre-muxes source (a shell path) for destination (a shell path): writes the
// control file in the program's work folder, runs tsMuxeR in the run
// console into a new hidden ".ts" file beside the destination and deletes
// the control file. Both names are made here and exist nowhere else, so no
// file the job did not make is written over or removed; a run that failed
// leaves neither. fpsIndex: the row of the "Images/sec" popup.
// videoStreamID, audioStreamID: the row's chosen streams, taken before
// mediainfo's answer, which lists every stream's ID when there are several;
// 0 asks mediainfo. Runs on the GUI thread (the console is modal).
PreMux Make_Meta(const QString &source, const QString &destination, int fpsIndex, int videoStreamID = 0,
                 int audioStreamID = 0, const MediaQuery &query = {});

// AVCHD: a BDAV container holding AVC video, as mediainfo names them. The
// second question is asked only when the first one passed.
bool NeedsPremux(const QString &plainSource);

// The pre-muxed stream of a row (a plain path), removed at the latest when
// the row's work is over.
struct PremuxFile {
    QString path;
    void remove();
    ~PremuxFile() { remove(); }
};

class BatchJob;
struct RowJob;

// Pre-muxes the row's source for destination (a shell path) into `into`
// (its plain path). Gives the stream's shell path; empty when the run
// failed or was stopped, the row then failed or stopped in job.
QString PremuxRow(BatchJob &job, RowJob &row, const QString &destination, int fpsIndex, PremuxFile &into);

// The row of the main window's "Images/sec" popup (0 when there is no window).
int RemuxFpsIndex();

} // namespace Module1
