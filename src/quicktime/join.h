#pragma once
// The tab "Joindre et convertir": the ticked rows, in list order, become one
// movie. Every source is brought to the join's rate by time (the frame at
// time t shows the source picture whose interval holds t), scaled to the
// frame keeping its proportions (fitted by width when wider than high, by
// height otherwise) and centred on black, with its own title drawn on every
// frame; its sound (the track its row chose), decoded to PCM 16 bits 48 kHz
// stereo and placed by its timestamps (silence in its holes), goes whole into
// the one sound track, padded with silence or trimmed by less than a frame so
// that the next file starts together in both tracks.

#include "qtkit/moviewriter.h"
#include "quicktime/frameloop.h"
#include "quicktime/joinsettings.h"
#include "quicktime/sourcemov.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class Window1;
struct FileListRow;

namespace Module1 {

// Where a source picture of `source` lands in a frame of `frame`: fitted by
// the frame's width when the source is wider than high, else by its height
// (fractions cut off). Empty for an empty source.
QSize JoinScaledSize(QSize source, QSize frame);

// One output frame: the picture (already at JoinScaledSize, or null for
// black) centred on a black frame of `frame`, the title drawn on it when
// there is one.
QImage JoinFrame(const QImage &scaled, QSize frame, const QString &title, const JoinSettings &s);

struct JoinFileResult {
    enum class Kind { Done, Unreadable, Failed, Stopped };
    Kind kind = Kind::Failed;
    QString reason;       // in French, when unreadable or failed
    long long frames = 0; // frames appended
};

// Appends one source (its pictures and the sound its row chose) to the
// join's two tracks (worker-safe: files only). The writer has its PCM sound
// track.
JoinFileResult addvideo2track(const SourceMov &source, const QString &title, const JoinSettings &s,
                              QtKit::MovieWriter &writer, FrameProgress *progress = nullptr);

struct JoinOutcome {
    enum class Kind { Done, Stopped, Failed };
    Kind kind = Kind::Failed;
    QString reason;          // when failed
    int joined = 0;          // sources appended
    int total = 0;           // ticked sources
    QStringList skipped;     // "name : reason" of the sources passed over
    QSize size;              // of the movie made
    double rate = 0;         // its frames per second
    bool quitting = false;   // the program's quitting cut it short: nothing kept
    bool olderRestored = false; // and a file of the movie's name was there before
};

// The whole join on the GUI thread (ffmpeg's run console, the progress
// window): the rows' sources appended to a new movie at `output` (a plain
// path, guarded: a failure leaves no file of that name, an older one comes
// back). "movietemp.mov" is gone at the end. Stopped by the user, the movie
// keeps what was joined; stopped by the program's quitting, it is discarded.
// step: called after each source, appended or not (the main window's bar).
JoinOutcome JoinRows(const JoinSettings &s, const QtKit::VideoCompression &compression,
                     const QList<FileListRow> &rows, const QString &output, QWidget *parent = nullptr,
                     const std::function<void()> &step = {});

// The one message at the end of a join.
QString JoinMessage(const JoinOutcome &outcome, const JoinSettings &s, const QString &output);

} // namespace Module1
