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
    bool stopped = false; // the user stopped the pre-mux or ffmpeg
    QString reason;       // why there is nothing to read, in French

    bool ok() const { return !readPath.isEmpty(); }
};

// The intermediate's command line: ffmpeg's shell path, " -y -i ", the quoted
// input, " -vcodec mjpeg", " -deinterlace" when asked, " -qscale 1 -s WxH",
// " -acodec " and the encoder, then the quoted intermediate. Plain paths.
QString SourceMovCommand(const QString &ffmpeg, const QString &input, const QString &intermediate, QSize frame,
                         const QString &audioEncoder, bool deinterlace);

// Whether the source is read as it is: pictures and decodable sound and no
// deinterlacing asked, or decodable sound and no pictures at all.
bool SourceMovIsDirect(bool pictures, bool decodableSound, bool deinterlace);

// The source of one row, made ready (GUI thread: the pre-mux and ffmpeg run
// in the modal run console). A failed or stopped intermediate gives nothing
// to read, never a half-written file.
SourceMov make_sourcemov(const QuicktimeSettings &s, const FileListRow &row, QWidget *parent = nullptr,
                         const MediaQuery &query = {});

} // namespace Module1
