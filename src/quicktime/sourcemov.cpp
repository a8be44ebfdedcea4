/*
 * Turns one list row into a path the join can read: the source itself or a freshly converted
 * intermediate. make_sourcemov probes the source through the movie layer and, when that does not
 * allow direct reading, works out a frame size, clears the old intermediate, pre-muxes if needed,
 * then runs the line built by SourceMovCommand. Failures leave through nothing(), whose empty
 * readPath makes ok() false. Conversions share one intermediate path, so a converted result must
 * be used before the next call replaces it.
 */
#include "quicktime/sourcemov.h"

#include "core/helpers.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/premux.h"
#include "engine/streamchoice.h"
#include "framework/quoting.h"
#include "framework/text.h"
#include "medialist/filelistrow.h"
#include "qtkit/framereader.h"
#include "qtkit/movie.h"
#include "qtkit/soundreader.h"
#include "quicktime/recompressionsource.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Module1 {

QString SourceMovCommand(const QString &ffmpeg, const QString &input, const QString &intermediate, QSize frame,
                         const QString &audioEncoder, bool deinterlace, const QString &maps, bool soundByTimestamps) {
    // No space is added before maps or kSoundByTimestamps, so a non-empty value must begin with
    // its own. A 720 by 576 frame gives "-s 720x576".
    return ffmpeg + QStringLiteral(" -y -i ") + Quote(input) + maps + QStringLiteral(" -vcodec mjpeg") +
           (deinterlace ? QStringLiteral(" -deinterlace") : QString()) + QStringLiteral(" -qscale 1 -s ") +
           QString::number(frame.width()) + QLatin1Char('x') + QString::number(frame.height()) +
           QStringLiteral(" -acodec ") + audioEncoder +
           (soundByTimestamps ? QString::fromLatin1(kSoundByTimestamps) : QString()) + QLatin1Char(' ') +
           Quote(intermediate);
}

bool SourceMovIsDirect(bool pictures, bool decodableSound, bool deinterlace) {
    // Without pictures there is nothing to deinterlace, so the option is ignored: (false, true,
    // true) gives true, (true, true, true) gives false.
    if (!pictures)
        return decodableSound;
    return decodableSound && !deinterlace;
}

namespace {

SourceMov nothing(const QString &reason, bool stopped = false) {
    SourceMov r;
    r.reason = reason;
    r.stopped = stopped;
    return r;
}

} // namespace

SourceMov make_sourcemov(const QuicktimeSettings &s, const FileListRow &row, QWidget *parent,
                         const MediaQuery &query) {
    const QString source = QFileInfo(Framework::FromShellPath(row.SourcePath)).absoluteFilePath();
    // isFile() also turns away a folder, not just a missing path.
    if (!QFileInfo(source).isFile())
        return nothing(QStringLiteral("la source est introuvable"));
    const auto ask = [&](const char *templ) {
        const QString t = QString::fromLatin1(templ);
        return Framework::Text::Val(query ? query(source, t) : get_mediainfo(source, t));
    };

    const std::shared_ptr<QtKit::Movie> movie = QtKit::Movie::openAsMovie(source);
    const QList<QtKit::Track> tracks = movie ? movie->tracks() : QList<QtKit::Track>();
    const bool pictures = std::any_of(tracks.begin(), tracks.end(),
                                      [](const QtKit::Track &t) { return t.type == QtKit::Track::Type::Video; });
    // The sound the row's Audio menu chose, or none when it chose none.
    const bool silent = row.Info.AudioStream == -1;
    // The lookup is made only when AudioLastIndex is above 0; otherwise -1 leaves the choice to
    // the reader.
    const int soundStream = !silent && row.Info.AudioLastIndex > 0
                                ? StreamNumber(source, StreamKind::Audio, row.Info.AudioStreamID, row.Info.AudioStream)
                                : -1;
    // Opening a reader is the test that the sound decodes; the reader itself is dropped at once.
    const bool sound = !silent && bool(QtKit::SoundReader::open(source, -1, nullptr, soundStream));
    // A file the movie layer does not open is read as it is only when it
    // holds sound and no picture at all.
    const bool direct = movie ? SourceMovIsDirect(pictures, sound || (silent && pictures), s.deinterlace)
                              : sound && !QtKit::FrameReader::open(source);
    if (direct) {
        SourceMov r;
        r.readPath = source;
        r.soundStream = soundStream;
        r.silent = silent;
        return r;
    }

    // movie may be null here, when the movie layer could not open the source.
    const SourcePicture picture = SourcePictureOf(ask, ask("Video;%PixelAspectRatio%"), movie.get());
    if (picture.width <= 0 || picture.height <= 0)
        return nothing(QStringLiteral("la source n'a pas d'image lisible"));
    QuicktimeSettings squared = s;
    squared.sizeIsSource = true; // the join scales the pictures itself
    const QSize frame = IntermediateFrameSize(squared, picture.width, picture.height, picture.pixelAspect,
                                             picture.quarterTurn);

    const QString intermediate = IntermediatePath();
    // A file left by an earlier source must never pass for this one's.
    QFile::remove(intermediate);
    // Tests for the file rather than remove()'s result, which is also false when there was nothing
    // to delete.
    if (QFileInfo::exists(intermediate))
        return nothing(QStringLiteral("impossible de supprimer l'ancien fichier intermédiaire ") + intermediate);

    QString input = source;
    // Declared outside the if so that it outlives the ffmpeg run that reads its path.
    PremuxFile premux;
    if (s.premux && NeedsPremux(source)) {
        // Make_Meta takes shell-form paths and returns one, so the result is decoded before
        // SourceMovCommand quotes it again.
        const PreMux pm = Make_Meta(row.SourcePath, Framework::ShellPath(intermediate), s.remuxFps,
                                    row.Info.VideoStreamID, row.Info.AudioStreamID);
        if (!pm.ok)
            return nothing(pm.reason, pm.stopped);
        premux.path = Framework::FromShellPath(pm.path);
        input = premux.path;
    }

    // The maps are worked out from input, the file ffmpeg really opens, which after a pre-mux is
    // not the source.
    const QString command = SourceMovCommand(get_cmd_soft(QStringLiteral("ffmpeg")), input, intermediate, frame,
                                             AudioEncoderOf(s.audioCodec), s.deinterlace, RowSoundMaps(input, row.Info),
                                             !silent && row.Info.AudioLastIndex >= 0);
    trace(QStringLiteral("Joindre :: ") + command);
    const RunOutcome run = Wffmpeg::Run(sans_chemin(row.SourcePath), command, parent);
    // An empty text means success.
    const QString failure = RunFailure(run, intermediate);
    if (!failure.isEmpty()) {
        QFile::remove(intermediate);
        return nothing(QStringLiteral("fichier intermédiaire : ") + failure, run.kind == RunOutcome::Stopped);
    }
    // soundStream keeps -1: the maps already applied the row's choice, and a stream number from
    // the source need not fit the new file.
    SourceMov r;
    r.readPath = intermediate;
    r.intermediate = true;
    r.silent = silent;
    return r;
}

} // namespace Module1
