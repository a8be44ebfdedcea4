#pragma once
// What the join reads one source from. The source itself, when the movie
// layer opens it with pictures and sound that decodes and "Désentrelacer" is
// clear; a source of sound alone is read as it is too (an intermediate could
// not give it pictures). Any other source is converted by ffmpeg into
// "movietemp.mov" in the program's own work folder: Motion JPEG at the finest
// quantiser, square pixels, the sound in the "Quicktime" tab's audio codec,
// after a tsMuxeR pre-mux for AVCHD when the "Options" tab asks for it.

#include "engine/make_ffmpeg.h"
#include "quicktime/quicktimesettings.h"

#include <QSize>
#include <QString>

class QWidget;
struct FileListRow;

namespace Module1 {

struct SourceMov {
    QString readPath;     // plain path to read; empty when the source gives nothing
    bool intermediate = false; // readPath is "movietemp.mov"
    // The sound the row chose: the stream number in readPath (-1: the best
    // one, the only one an intermediate holds), or none at all.
    int soundStream = -1;
    bool silent = false;
    bool stopped = false; // the user stopped the pre-mux or ffmpeg
    QString reason;       // why there is nothing to read, in French

    bool ok() const { return !readPath.isEmpty(); }
};

// The intermediate's command line: ffmpeg's shell path, " -y -i ", the quoted
// input, the maps of the row's sound (RowSoundMaps), " -vcodec mjpeg",
// " -deinterlace" when asked, " -qscale 1 -s WxH", " -acodec " and the
// encoder, kSoundByTimestamps when asked, then the quoted intermediate.
// Plain paths.
QString SourceMovCommand(const QString &ffmpeg, const QString &input, const QString &intermediate, QSize frame,
                         const QString &audioEncoder, bool deinterlace, const QString &maps = QString(),
                         bool soundByTimestamps = false);

// Keeps the intermediate's sound where its timestamps put it: a movie's
// sound track has no holes, and ffmpeg would close up a dropout, putting the
// rest of the sound early. Holes wider than 20 ms (half a frame) become
// silence, overlaps as wide are cut, and sound that starts late is preceded
// by silence.
inline constexpr char kSoundByTimestamps[] = " -af aresample=async=1:min_hard_comp=0.02:first_pts=0";

// Whether the source is read as it is: pictures and decodable sound (or a
// row that chose no sound) and no deinterlacing asked, or decodable sound
// and no pictures at all.
bool SourceMovIsDirect(bool pictures, bool decodableSound, bool deinterlace);

// The source of one row, made ready (GUI thread: the pre-mux and ffmpeg run
// in the modal run console). A failed or stopped intermediate gives nothing
// to read, never a half-written file.
SourceMov make_sourcemov(const QuicktimeSettings &s, const FileListRow &row, QWidget *parent = nullptr,
                         const MediaQuery &query = {});

} // namespace Module1
