/*
 * Decides where a row's pictures and sound are read from and, where the source itself will not do,
 * has ffmpeg make an intermediate movie. PrepareRecompressionSource asks mediainfo and the movie
 * layer, tests TakesDirectRoad, and otherwise works out the sizes, clears the old intermediate,
 * pre-muxes if wanted, then builds and runs the command. Failures come back through failed() with
 * road still None, so a result whose ok() is true has a path to read. The caller owns the work
 * files of such a result and must call RemoveWorkFiles when done.
 */
#include "quicktime/recompressionsource.h"

#include "core/helpers.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "qtkit/framereader.h"
#include "qtkit/moviewriter.h"
#include "qtkit/picturefit.h"
#include "quicktime/ppcprofile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Module1 {

QString AudioEncoderOf(const QString &popupText) {
    static const char *const rows[][2] = {{"pcm 16 bits", "pcm_s16le"}, {"pcm 24 bits", "pcm_s24le"},
                                          {"pcm 32 bits", "pcm_s32le"}, {"aac", "aac"}, {"mp3", "libmp3lame"}};
    const QString key = popupText.toLower();
    for (const auto &row : rows)
        if (key == QLatin1String(row[0]))
            return QLatin1String(row[1]);
    return QString();
}

// Just the start of the text is read, so "1280x720 HD" gives 1280 by 720. Text without two numbers
// and a size with a zero side, such as "0x720", both give an invalid size, which callers treat as
// the source's.
QSize ChosenFrameSize(const QuicktimeSettings &s) {
    if (s.sizeIsSource)
        return QSize();
    static const QRegularExpression wxh(QStringLiteral("^\\s*(\\d+)\\s*x\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = wxh.match(s.size);
    const QSize size = m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    return size.isEmpty() ? QSize() : size;
}

QSize IntermediateFrameSize(const QuicktimeSettings &s, int width, int height, double pixelAspect, bool quarterTurn) {
    const bool square = pixelAspect == 1.0 || !(pixelAspect > 0);
    QSize picture(width, height);
    if (!square) {
        // 720x576 at a pixel aspect of 1.422 gives 405, and the odd line is dropped to leave 404;
        // the width is kept.
        int h = int(height / pixelAspect);
        h -= h % 2;
        picture.setHeight(h);
    }
    if (quarterTurn)
        picture.transpose();
    const QSize chosen = ChosenFrameSize(s);
    // Without a readable stored size there is no aspect to fit, so the chosen size is returned as
    // it is.
    if (!chosen.isValid() || width <= 0 || height <= 0)
        return chosen.isValid() ? chosen : picture;
    // Seen as shown, inside the chosen frame of square pixels.
    double aspect = width * (square ? 1.0 : pixelAspect) / height;
    // The shown picture's sides are swapped: 1920x1080 with square pixels goes from 1.778 to
    // 0.5625 and is fitted as a portrait.
    if (quarterTurn)
        aspect = 1 / aspect;
    return QtKit::fitInside(aspect, chosen, double(chosen.width()) / chosen.height());
}

QString IntermediateCommand(const QuicktimeSettings &s, const QString &ffmpeg, const QString &input,
                            const QString &intermediate, QSize frame) {
    const bool sixtyFour = s.compresseur == 1;
    const bool shortForm = s.premuxPreference != 0;
    const QString size = s.sizeIsSource ? QString() : QStringLiteral(" -s ") + s.size.toLower();
    const QString deinterlace = s.deinterlace ? QStringLiteral(" -deinterlace") : QString();
    const QString computed = QString::number(frame.width()) + QLatin1Char('x') + QString::number(frame.height());
    const QString audio = AudioEncoderOf(s.audioCodec);
    QString pieces;
    // The short forms leave out the size, the deinterlacing and the chosen audio codec; this one
    // copies the video stream without encoding it. Each form begins and ends with a space, which
    // keeps it apart from the quoted paths.
    if (sixtyFour && shortForm)
        pieces = QStringLiteral(" -vcodec copy -acodec pcm_s16le ");
    else if (sixtyFour)
        pieces = size + QStringLiteral(" -vcodec mjpeg") + deinterlace + QStringLiteral(" -qscale 1 -s ") + computed +
                 QStringLiteral(" -acodec ") + audio + QStringLiteral(" -ac 2 -ab 256 -ar 48000 ");
    else if (shortForm)
        pieces = QStringLiteral(" -vcodec mjpeg -acodec pcm_s16le") + QStringLiteral(" ");
    else
        pieces = size + QStringLiteral(" -vcodec mjpeg") + deinterlace + QStringLiteral(" -qscale 1 -s ") + computed +
                 QStringLiteral(" -acodec ") + audio + QStringLiteral(" ");
    return ffmpeg + QStringLiteral(" -y -i ") + Quote(input) + pieces + Quote(intermediate);
}

bool TakesDirectRoad(const QuicktimeSettings &s, const QList<QtKit::Track> &tracks) {
    if (s.prepareSource || s.deinterlace || !s.sizeIsSource)
        return false;
    using Type = QtKit::Track::Type;
    const auto is = [](Type t) { return [t](const QtKit::Track &track) { return track.type == t; }; };
    // An empty track list fails the video test and a silent source fails the sound test, so both
    // go to the intermediate.
    const bool video = std::any_of(tracks.begin(), tracks.end(), is(Type::Video));
    const bool sound = std::any_of(tracks.begin(), tracks.end(), is(Type::Audio));
    // Sound a movie cannot hold as it is would be copied into an unplayable
    // track: the intermediate converts it.
    const bool fits = std::all_of(tracks.begin(), tracks.end(), [](const QtKit::Track &t) {
        return t.type != Type::Audio || QtKit::soundFitsMovie(t.codec);
    });
    return video && sound && fits;
}

void RecompressionSource::RemoveWorkFiles() {
    if (premux)
        premux->remove();
    // intermediate is empty on the direct road, and readPath is never deleted here, so the source
    // stays.
    if (!intermediate.isEmpty())
        QFile::remove(intermediate);
}

QString IntermediatePath() {
    return Framework::SpecialFolder::WorkFolder() + QStringLiteral("/movietemp.mov");
}

SourcePicture SourcePictureOf(const std::function<double(const char *)> &ask, double pixelAspect,
                              const QtKit::Movie *movie) {
    SourcePicture p;
    p.width = int(ask("Video;%Width%"));
    p.height = int(ask("Video;%Height%"));
    p.pixelAspect = pixelAspect;
    if (p.width > 0 && p.height > 0) {
        // ffmpeg turns the picture upright: 90 or 270 degrees swap its sides.
        const long quarters = std::lround(ask("Video;%Rotation%") / 90.0);
        // 270 degrees gives 3 and -90 gives -1, whose remainder is -1: testing against 0 catches
        // both, while 180 gives 2 and no swap.
        p.quarterTurn = quarters % 2 != 0;
    }
    // One missing side is enough to replace both, so the two never come from different views.
    // quarterTurn stays false, as this size is already the shown one.
    if (movie && (p.width <= 0 || p.height <= 0)) {
        // mediainfo said nothing: the movie layer's view, pixels included.
        p.width = movie->width();
        p.height = movie->height();
        // A picture ratio of 1.25 shown at 1.778 gives pixels of 1.422; 0 stands for unknown and
        // is later taken as square.
        p.pixelAspect = movie->ratio() > 0 ? movie->displayRatio() / movie->ratio() : 0;
    }
    return p;
}

namespace {

// Leaves road at None and carries no file paths, so whoever calls it must delete any work files
// first.
RecompressionSource failed(const QString &reason, bool stopped = false) {
    RecompressionSource r;
    r.reason = reason;
    r.stopped = stopped;
    return r;
}

} // namespace

RecompressionSource PrepareRecompressionSource(const QuicktimeSettings &s, const RowJob &row,
                                               const QString &destinationBase, QWidget *parent,
                                               const MediaQuery &query) {
    const QString source = QFileInfo(Framework::FromShellPath(row.source)).absoluteFilePath();
    if (!QFileInfo(source).isFile())
        return failed(QStringLiteral("la source est introuvable"));
    const auto ask = [&](const char *templ) {
        const QString t = QString::fromLatin1(templ);
        return Framework::Text::Val(query ? query(source, t) : get_mediainfo(source, t));
    };

    const std::shared_ptr<QtKit::Movie> movie = QtKit::Movie::openAsMovie(source);
    const QList<QtKit::Track> tracks = movie ? movie->tracks() : QList<QtKit::Track>();
    // mediainfo's rate, else the movie layer's (which may be the headers'
    // guess: the frame copy keeps each picture at its own time anyway).
    double frameRate = ask("Video;%FrameRate%");
    if (movie && !(frameRate > 0))
        frameRate = movie->frameRate();

    // Returns before any size is worked out: frameSize and trackSize stay invalid, and the movie
    // is read at its own size.
    if (movie && TakesDirectRoad(s, tracks)) {
        if (!(frameRate > 0))
            return failed(QStringLiteral("la fréquence d'images de la source est inconnue"));
        RecompressionSource r;
        r.road = RecompressionSource::Road::Direct;
        r.readPath = source;
        r.frameRate = frameRate;
        return r;
    }

    const SourcePicture picture = SourcePictureOf(ask, ask("Video;%PixelAspectRatio%"), movie.get());
    if (picture.width <= 0 || picture.height <= 0)
        return failed(QStringLiteral("la source n'a pas d'image lisible"));
    if (!(frameRate > 0))
        return failed(QStringLiteral("la fréquence d'images de la source est inconnue"));

    RecompressionSource r;
    // frameSize goes to ffmpeg and to the reader, trackSize to the writer; they differ when a
    // chosen size has another shape than the picture.
    r.frameSize = IntermediateFrameSize(s, picture.width, picture.height, picture.pixelAspect, picture.quarterTurn);
    r.trackSize = ChosenFrameSize(s);
    r.frameRate = frameRate;
    r.intermediate = IntermediatePath();
    // A file left by an earlier job must never pass for this row's.
    QFile::remove(r.intermediate);
    // Tested by existence because remove() also answers false when there was no file.
    if (QFileInfo::exists(r.intermediate))
        return failed(QStringLiteral("impossible de supprimer l'ancien fichier intermédiaire ") + r.intermediate);

    QString input = source;
    if (s.premux && NeedsPremux(source)) {
        const PreMux pm = Make_Meta(row.source, Framework::ShellPath(r.intermediate), s.remuxFps,
                                    row.info.VideoStreamID, row.info.AudioStreamID);
        if (!pm.ok)
            return failed(pm.reason, pm.stopped);
        r.premux = std::make_shared<PremuxFile>();
        r.premux->path = Framework::FromShellPath(pm.path);
        input = r.premux->path;
    }

    QString command = IntermediateCommand(s, get_cmd_soft(QStringLiteral("ffmpeg")), input, r.intermediate, r.frameSize);
    if (s.compresseur == 1)
        command = PPC_Profile(command);
    trace(QStringLiteral("Recompression :: ") + command);
    const RunOutcome run = Wffmpeg::Run(sans_chemin(Framework::ShellPath(destinationBase)) + QStringLiteral(".mov"),
                                        command, parent);
    const QString failure = RunFailure(run, r.intermediate);
    if (!failure.isEmpty()) {
        // failed() returns a result without these paths, so the caller's clean-up could no longer
        // find the files.
        r.RemoveWorkFiles();
        return failed(QStringLiteral("fichier intermédiaire : ") + failure, run.kind == RunOutcome::Stopped);
    }
    QString why;
    // This reader is closed at once; it proves the file can be opened, and CopyFrames opens it
    // anew.
    if (!QtKit::FrameReader::open(r.intermediate, &why)) {
        r.RemoveWorkFiles();
        return failed(QStringLiteral("le fichier intermédiaire est illisible (%1)").arg(why));
    }
    r.road = RecompressionSource::Road::Intermediate;
    r.readPath = r.intermediate;
    return r;
}

} // namespace Module1
