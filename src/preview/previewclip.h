#pragma once
// The commands that make the preview window's fast preview movie
// "<guid>_fast.mov" in the row folder: one to three stills made into a movie,
// a clip of some seconds, or the whole source, each with the window's filter
// argument. Pure: the window runs what these return.

#include <QString>
#include <QStringList>

namespace Module1 {

// The size step of the setup key "modulo" (index of "2", "4", "8", "16").
int PreviewModulo(const QString &stored);

struct FastPreviewInput {
    QString ffmpeg;     // the ffmpeg path, first on every line
    QString source;     // POSIX path of the source
    QString rowFolder;  // POSIX path of the row folder
    QString guid;
    QString filters;    // the window's filter argument, as it stands
    int mode = 1;       // Module1::mode_preview
    double start = 0;   // start of a single still and of clips, in seconds
    bool hasStart = false;
    double durationSeconds = 0;
    int quality = 0;    // x264 CRF of clips and whole-source previews
};

struct FastPreviewCommands {
    QStringList stills; // still grabs, run one after the other
    QString movie;      // the command that writes the fast preview movie; empty: none
    bool withProgress = false; // clips and the whole source show their progress
    int expected = 0;   // expected length of the movie, whole seconds
};

FastPreviewCommands FastPreviewCommandLines(const FastPreviewInput &in);

// The fast preview movie's path in a row folder.
QString FastPreviewPath(const QString &rowFolder, const QString &guid);

// The seconds of the first "time=h:m:s" in a piece of ffmpeg output; -1 when none.
int ProgressSeconds(const QString &output);
// A percentage of the expected length, 0 when that length is 0.
int ProgressPercent(int seconds, int expected);

} // namespace Module1
