#pragma once
// What the row's preview movie ("<guid>.mov") and the preview window's fast
// preview ("<guid>_fast.mov") have in common: the still grabs, the movie made
// of those stills, and the rule that says when a preview movie was made.

#include "core/wffmpeg.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace Module1 {

// Still k (1 to 3) of a row folder: "thumb001.jpeg" and following.
QString PreviewStillPath(const QString &rowFolder, int k);

// One frame of the source at seek (as ffmpeg reads a time) into a still.
QString PreviewStillCommand(const QString &ffmpeg, const QString &source, const QString &seek,
                            const QString &still);

// The row folder's stills made into a silent H.264 movie; filters (may be
// empty) are the preview window's filter argument.
QString PreviewStillsMovieCommand(const QString &ffmpeg, const QString &rowFolder, const QString &filters,
                                  const QString &movie);

// The commands of one preview movie, run in this order.
struct PreviewMaking {
    QString rowFolder;
    QStringList stills; // none for a clip or a whole-source preview
    QString movie;      // empty: nothing to make
    QString output;     // the movie file the last command writes
};

// How the commands run is the caller's choice (one after the other
// synchronously, together in the run console, in the preview window's
// progress run); the outcome is that of the first that did not end well, or
// of the last.
using PreviewRun = std::function<RunOutcome(const QStringList &commands)>;

// What becomes of the movie that stood at output before.
enum class PreviewOld {
    Delete,           // it goes first; the new one is made from nothing
    KeepUntilReplaced // it is set aside and comes back when the new one fails
};

struct PreviewResult {
    enum Kind { Made, Failed, Stopped };
    Kind kind = Failed;
    QString reason; // why it was not made, in French
    QString movie;  // the movie's path
    bool made() const { return kind == Made; }
};

// Makes a preview movie: the former stills go before new ones are grabbed; a
// movie counts as made only when every command ended well and it opens as a
// movie. Anything else leaves no movie at output (or the former one, with
// KeepUntilReplaced), and "fichier de preview rapide non créé pour batch "
// with the movie command in the trace log.
PreviewResult MakePreviewMovie(const PreviewMaking &making, const PreviewRun &run, PreviewOld old);

// Runs the commands one after the other through one, up to the first that
// does not end well: its outcome, or the last one's.
RunOutcome RunEach(const QStringList &commands, const std::function<RunOutcome(const QString &command)> &one);
// Runs the commands one after the other, synchronously, each within the
// shell's usual time limit, up to the first that fails.
RunOutcome RunPreviewCommands(const QStringList &commands);
// Runs the commands together in the run console titled "Generate Preview",
// where Escape stops them.
RunOutcome RunPreviewInConsole(const QStringList &commands);

} // namespace Module1
