#pragma once
// A row's preview material in the preview folder: a small H.264 movie, made
// from one to three stills, the first seconds or the whole source, for the
// sources the movie layer cannot play.

#include "preview/previewbuild.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Module1 {

// The kinds of preview the preference "type_preview" names.
enum PreviewType : int {
    OneStill = 0,
    TwoStills = 1,
    ThreeStills = 2,
    Clip5s = 3,
    Clip10s = 4,
    Clip30s = 5,
    Clip60s = 6,
    Clip90s = 7,
    WholeFile = 8,
};

// The commands that make the preview of one source, as they are run: the
// stills (one per still, none for a clip) and the command that makes the
// movie (empty for an unknown kind). Pure: tests read them back.
struct PreviewCommands {
    QStringList stills;
    QString movie;
};
PreviewCommands PreviewCommandLines(const QString &ffmpeg, const QString &sourcePath,
                                    const QString &rowFolder, const QString &guid,
                                    qint64 durationSeconds, int type, int quality);

// The row's preview movie "<guid>.mov" in its row folder.
QString RowPreviewPath(const QString &rowFolder, const QString &guid);

// The row's preview movie, made first through run (empty: synchronously) when
// it is not there yet, so it stands in for a source the player refuses. An
// existing one is taken as it is. Empty when there is no preview folder.
QString RowPreviewMovie(const QString &sourcePath, const QString &guid, qint64 durationSeconds,
                        const PreviewRun &run);

// Makes the preview movie "<guid>.mov" in the row folder "<preview folder>/<guid>"
// (created when missing), as the preferences ask. A duration of 0 is asked of
// mediainfo. Made only when ffmpeg ended well and the movie opens; a failed
// remake leaves the former movie in place. Without a preview folder, nothing
// is made and a trace line says why. run runs the stills and clips (empty:
// synchronously); the whole source always runs in the run console.
PreviewResult Make_Preview(const QString &sourcePath, const QString &guid, qint64 durationSeconds,
                           const PreviewRun &run);
// The same, run synchronously; true when made.
bool Make_Preview(const QString &sourcePath, const QString &guid, qint64 durationSeconds);

// The import's hook: with "generate_preview" set, a source the movie layer
// cannot open gets its preview movie. opensAsMovie, when known, spares a
// second opening. Ctrl held opens the preview folder on the desktop.
void Make_Thumbnails(const QString &sourcePath, qint64 durationSeconds, const QString &guid,
                     std::optional<bool> opensAsMovie = std::nullopt);

// Deletes the files (not the folders) of a folder whose name holds "." and the
// extension, ignoring case, the last listed first.
void DeleteFilesWithExtension(const QString &folder, const QString &extension);

} // namespace Module1
