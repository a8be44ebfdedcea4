#include "preview/makepreview.h"

#include "core/helpers.h"
#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "framework/seams.h"
#include "framework/shell.h"
#include "framework/text.h"
#include "preview/previewbuild.h"
#include "preview/previewfolder.h"
#include "qtkit/mediafile.h"
#include "qtkit/movie.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace Module1 {

namespace {

const QString kStars = QStringLiteral("***********************");

// 4:2:2, 10-bit and RGB sources cannot be encoded in the main profile
// without the conversion to 4:2:0 that "-pix_fmt yuv420p" asks for.
const QString kPixFmt = QStringLiteral(" -pix_fmt yuv420p");

// The seconds of source a clip preview keeps, by kind.
int clipSeconds(int type) {
    switch (type) {
    case Clip5s: return 5;
    case Clip10s: return 10;
    case Clip30s: return 30;
    case Clip60s: return 60;
    case Clip90s: return 90;
    default: return 0;
    }
}

// Where the stills are taken, as fractions of the duration.
QList<double> stillPositions(int type) {
    switch (type) {
    case OneStill: return {0.5};
    case TwoStills: return {0.05, 0.95};
    case ThreeStills: return {0.05, 0.5, 0.95};
    default: return {};
    }
}

} // namespace

namespace {

// A preview stands in for a source the movie layer may refuse for its size:
// no side beyond what the layer opens, whatever the kind of preview.
QString fitFilter() {
    return QStringLiteral("-vf \"scale='min(iw,%1)':'min(ih,%1)':force_original_aspect_ratio=decrease:"
                          "force_divisible_by=2\"")
        .arg(QtKit::detail::kMaxSide);
}

} // namespace

PreviewCommands PreviewCommandLines(const QString &ffmpeg, const QString &sourcePath,
                                    const QString &rowFolder, const QString &guid,
                                    qint64 durationSeconds, int type, int quality) {
    PreviewCommands c;
    const QString movie = RowPreviewPath(rowFolder, guid);
    const QList<double> stills = stillPositions(type);
    if (!stills.isEmpty()) {
        for (int k = 0; k < stills.size(); ++k) {
            // A still rounded up to the very end of the source would find no
            // frame there: keep it inside the last second.
            qint64 seek = std::llround(durationSeconds * stills.at(k));
            if (durationSeconds >= 1)
                seek = std::min(seek, durationSeconds - 1);
            c.stills << PreviewStillCommand(ffmpeg, sourcePath, QString::number(seek), PreviewStillPath(rowFolder, k + 1));
        }
        c.movie = PreviewStillsMovieCommand(ffmpeg, rowFolder, fitFilter(), movie);
        return c;
    }
    // Clips and the whole source are encoded alike; only the length differs.
    const auto encode = [&] {
        return QStringLiteral(" -y -i ") + Quote(sourcePath) +
               QStringLiteral(" -preset ultrafast -c:v libx264 -profile:v main -level 3.1") + kPixFmt + QLatin1Char(' ') +
               fitFilter() +
               QStringLiteral(" -c:a pcm_s16le -x264opts crf=") + QString::number(quality) + QLatin1Char(' ') +
               Quote(movie);
    };
    if (const int n = clipSeconds(type); n > 0) {
        // An unknown duration (0) keeps the whole length asked for.
        const qint64 length = durationSeconds > 0 ? std::min<qint64>(n, durationSeconds) : n;
        c.movie = ffmpeg + QStringLiteral(" -t ") + QString::number(length) + encode();
    } else if (type == WholeFile) {
        c.movie = ffmpeg + encode();
    }
    return c;
}

void DeleteFilesWithExtension(const QString &folder, const QString &extension) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QString wanted = QLatin1Char('.') + extension;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QFileInfo &entry = entries.at(i);
        // A link is the entry itself, never what it points to.
        if (entry.isDir() && !entry.isSymLink())
            continue;
        if (!entry.fileName().contains(wanted, Qt::CaseInsensitive))
            continue;
        trace(QStringLiteral("delete -> ") + entry.fileName());
        QFile::remove(entry.absoluteFilePath());
    }
}

QString RowPreviewPath(const QString &rowFolder, const QString &guid) {
    return rowFolder + QLatin1Char('/') + guid + QStringLiteral(".mov");
}

QString RowPreviewMovie(const QString &sourcePath, const QString &guid, qint64 durationSeconds,
                        const PreviewRun &run) {
    const QString folder = Get_RowPreviewFolder(guid);
    if (folder.isEmpty())
        return QString();
    const QString movie = RowPreviewPath(folder, guid);
    if (!QFileInfo::exists(movie))
        Make_Preview(sourcePath, guid, durationSeconds, run);
    return movie;
}

PreviewResult Make_Preview(const QString &sourcePath, const QString &guid, qint64 durationSeconds,
                           const PreviewRun &run) {
    trace(QStringLiteral("-> Make_PreviewFast()"));
    trace(kStars);
    const QString rowFolder = Get_RowPreviewFolder(guid);
    if (rowFolder.isEmpty()) {
        // An import goes on without its preview rather than failing.
        trace(QStringLiteral("Make_Preview() :: pas de dossier de preview, preview non créée pour ") + sourcePath);
        PreviewResult none;
        none.reason = QStringLiteral("pas de dossier de prévisualisation");
        return none;
    }
    QDir().mkpath(rowFolder);
    const QString ffmpeg = get_cmd_soft(QStringLiteral("ffmpeg"));
    qint64 duration = durationSeconds;
    if (duration == 0)
        duration = static_cast<qint64>(Framework::Text::Val(get_mediainfo(sourcePath, QStringLiteral("General;%Duration%"))) / 1000);

    QElapsedTimer timer;
    timer.start();
    trace(QStringLiteral("Preview via FFMPEG"));
    const int type = static_cast<int>(Open_PrefsInteger(QStringLiteral("type_preview")));
    const int quality = static_cast<int>(Open_PrefsInteger(QStringLiteral("quality_preview")));
    const PreviewCommands commands = PreviewCommandLines(ffmpeg, sourcePath, rowFolder, guid, duration, type, quality);

    PreviewMaking making;
    making.rowFolder = rowFolder;
    making.stills = commands.stills;
    making.movie = commands.movie;
    making.output = RowPreviewPath(rowFolder, guid);
    PreviewRun runner = run ? run : PreviewRun(&RunPreviewCommands);
    if (type == WholeFile) // the whole source takes long: in the console, where Escape stops it
        runner = &RunPreviewInConsole;
    // The row's preview stands in for its source: a failed remake keeps the former one.
    const PreviewResult result = MakePreviewMovie(making, runner, PreviewOld::KeepUntilReplaced);
    if (clipSeconds(type) > 0)
        trace(QStringLiteral("Maj_video()-> ") + commands.movie);
    trace(QStringLiteral("Création de vidéo preview en %1 secondes (%2)")
              .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3)
              .arg(duration));
    trace(QStringLiteral("Make_Preview() ->"));
    trace(kStars);
    return result;
}

bool Make_Preview(const QString &sourcePath, const QString &guid, qint64 durationSeconds) {
    return Make_Preview(sourcePath, guid, durationSeconds, PreviewRun()).made();
}

void Make_Thumbnails(const QString &sourcePath, qint64 durationSeconds, const QString &guid,
                     std::optional<bool> opensAsMovie) {
    trace(QStringLiteral("-> Make_Thumbnails()"));
    trace(kStars);
    QElapsedTimer timer;
    timer.start();
    if (Open_PrefsBoolean(QStringLiteral("generate_preview"))) {
        const bool opens = opensAsMovie ? *opensAsMovie : QtKit::Movie(sourcePath).isValid();
        if (!opens)
            Make_Preview(sourcePath, guid, durationSeconds);
    }
    if (Framework::Keyboard::CommandKey()) {
        const QString folder = Get_PreviewFolder();
        if (!folder.isEmpty())
            Framework::ShowURL(QUrl::fromLocalFile(folder).toString());
    }
    trace(QStringLiteral("Création des vidéos de preview en %1 secondes (%2)")
              .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3)
              .arg(durationSeconds));
    trace(QStringLiteral("Make_Thumbnails() ->"));
    trace(kStars);
}

} // namespace Module1
