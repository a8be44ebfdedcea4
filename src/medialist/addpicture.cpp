/*
 * Builds a list row from a media file: thumbnail, summary, stream lists and the Infofile derived
 * from them. MakeRow does the probing without touching the list; AddMadeRow lets the caller
 * complete the row, appends it and starts its previews; add_picture chains the two. The mediainfo
 * answers are fetched in one go and travel with the MadeRow, so that the completing step can use
 * them again. A refused file comes back with its reason in refusal and is not added.
 */
#include "medialist/addpicture.h"
#include "medialist/thumbnail.h"

#include "core/helpers.h"
#include "core/mediainfoset.h"
#include "core/prefs.h"
#include "core/probe.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "medialist/filelistmodel.h"
#include "medialist/mediasummary.h"
#include "preview/makepreview.h"
#include "qtkit/movie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace Module1 {

namespace {

// The summary is read by position, with "*" between the fields: this query gives 9 fields, the
// video one 13 and the audio one 4. Adding or moving a field here shifts every number after it.
const QString kGeneral = QStringLiteral(
    "General;%Format%*%Format_String%*%Format_Profile%*%CodecID%*%Duration_String%*%Duration_String3%*%Duration%*%"
    "VideoCount%*%AudioCount%");
const QString kVideo = QStringLiteral(
    "Video;%Format%*%CodecID/Info%*%Width%*%Height%*%Width% x %Height%*%FrameCount%*%FrameRate%*%"
    "DisplayAspectRatio_String%*%PixelAspectRatio%*%BitRate_String%*%FrameRate_String%*%ScanType%*%ScanType_String%");
const QString kAudio = QStringLiteral("Audio;%Format%*%BitRate_String%*%SamplingRate_String%*%Channel(s)_String%");
// The display aspect must stay first, because MakeRow reads the ratio from the start of this text:
// "1.778*par1.000*framerate25.000" gives 1.778.
const QString kTail = QStringLiteral("Video;%DisplayAspectRatio%*par%PixelAspectRatio%*framerate%FrameRate%");
// One line per stream: the escaped \n is passed on to mediainfo, which turns it into a line break.
const QString kAudioStreams = QStringLiteral(
    "Audio;Stream#%StreamKindID%, ID=%ID%, Codec=%Codec%, Format=%Format%, Debit=%BitRate_String%, "
    "Frequence=%SamplingRate_String%, Canaux=%Channel(s)%, Language=%Language_String% (%Language%)\\n");
const QString kTextStreams =
    QStringLiteral("Text;Stream#%StreamKindID%, ID=%ID%, Codec=%Codec%, Language=%Language_String% (%Language%)\\n");
const QString kVideoStreams = QStringLiteral(
    "Video;Stream#%StreamKindID%, ID=%ID%, Codec=%Codec%, Format=%Format/Info%, Dimension=%Width% x %Height%, "
    "DAR=%DisplayAspectRatio_String%, PAR=%PixelAspectRatio%, Débit binaire=%BitRate_String%,  "
    "Images/Sec.=%FrameRate_String%\\n");

constexpr int kThumbHeight = 64;

QImage ffmpegThumbnail(const QString &posixPath, int width, const QString &picture) {
    return MakeFfmpegThumbnail(get_cmd_soft(QStringLiteral("ffmpeg")), posixPath, width, picture);
}

// A quick import skips the mediainfo summary: it gets the placeholder, or ffmpeg's description
// when Shift was held. mediainfo takes the plain path, ffmpeg's description the shell path.
QString summaryOf(const QString &posixPath, const QString &shellPath, const RowProbe &probe, const QString &tail) {
    if (probe.quick) {
        if (probe.shift)
            return get_ffmpeg_info(shellPath, QStringLiteral("Format"));
        return MediaSummary::Placeholder;
    }
    const QString general = get_mediainfo(posixPath, kGeneral);
    const QString video = get_mediainfo(posixPath, kVideo);
    const QString audio = get_mediainfo(posixPath, kAudio);
    return JoinMediaSummary(general, video, audio, tail);
}

// Logs the refusal and hands the same object back, so that a caller can return it in one
// statement.
MadeRow &refused(MadeRow &made) {
    trace(QStringLiteral("add_picture() :: refusé : ") + made.refusal);
    return made;
}

} // namespace

const QStringList &ImportQueries() {
    // The answers are looked up by the exact template text, so a query asked elsewhere must match
    // its entry here to the character. The last two are not asked in MakeRow itself.
    static const QStringList queries{kTail,         kGeneral,      kVideo,
                                     kAudio,        kAudioStreams, kTextStreams,
                                     kVideoStreams, QStringLiteral("General;%Format%"),
                                     QStringLiteral("Video;%FrameCount%")};
    return queries;
}

// Width for a 64 pixel high thumbnail, always even and from 2 to 4096. A ratio of 1.7778 gives
// 113.8, cut to 113, then 112; a ratio that is zero, negative or not finite counts as 4:3 and
// gives 84.
int ThumbnailWidth(double ratio) {
    if (ratio == 0 || !std::isfinite(ratio) || ratio < 0)
        ratio = 1.3333333333333333;
    // Sizes beyond any real picture stay bounded.
    const double raw = std::min(kThumbHeight * ratio, 4096.0);
    int width = static_cast<int>(raw);
    if (width % 2 != 0)
        --width;
    // A very narrow ratio such as 0.01 comes down to 0 here, and an image needs some width.
    return std::max(width, 2);
}

QImage CrossedBox(int width, int height) {
    QImage box(width, height, QImage::Format_RGB32);
    box.fill(Qt::black);
    QPainter g(&box);
    g.setPen(QPen(QColor(255, 0, 0), 2));
    g.drawLine(0, 0, width, height);
    g.drawLine(0, height, width, 0);
    return box;
}

QString JoinMediaSummary(const QString &general, const QString &video, const QString &audio,
                         const QString &tail) {
    // The fields of a query that printed nothing: 13 for the video, 4 for the audio.
    const QString videoPart = video.trimmed().isEmpty() ? QString(12, QLatin1Char('*')) + video : video;
    // Three stars stand for four empty fields, as twelve do for thirteen.
    const QString audioPart = audio.trimmed().isEmpty() ? QString(3, QLatin1Char('*')) + audio : audio;
    // With the padding the positions hold for a file without video or audio: general 1 to 9, video
    // 10 to 22, audio 23 to 26, then the "dar", "par" and "framerate" fields of the tail.
    return general + QLatin1Char('*') + videoPart + QLatin1Char('*') + audioPart + QStringLiteral("*dar") + tail;
}

RowProbe RowProbeNow() {
    RowProbe probe;
    probe.quick = Open_PrefsBoolean(QStringLiteral("FastOpen"));
    // Shift counts only with quick opening on. It is read at this moment, so a caller that makes
    // rows later can take the probe first and pass it on.
    probe.shift = probe.quick && Framework::Keyboard::ShiftKey();
    return probe;
}

MadeRow MakeRow(const QString &shellPath) {
    return MakeRow(shellPath, RowProbeNow());
}

// Probes the file and returns the finished row without adding it. When refusal is not empty the
// rest of the result is incomplete and must not be used.
MadeRow MakeRow(const QString &shellPath, const RowProbe &probe) {
    trace(QStringLiteral("-> add_picture()"));
    trace(QStringLiteral("****************"));
    trace(QStringLiteral("Creation d'une vignette pour ") + shellPath);

    const QString posixPath = Framework::GetFolderItem(shellPath);
    const bool quick = probe.quick;
    // Serves twice: in the name of the temporary picture and as the identity of the row.
    const QString guid = UUID();
    // The ffmpeg frame goes through a file of this row's own: the refresh
    // thread and other imports never share it.
    const QString picture =
        QDir(Framework::SpecialFolder::WorkFolder()).filePath(QStringLiteral("image-") + guid + QStringLiteral(".jpg"));

    MadeRow made;
    // Quick imports open no movie: the size is probed on its own, before
    // anything else is asked of a file that is refused.
    made.refusal = quick ? QtKit::PictureSizeRefusal(posixPath) : QString();
    if (!made.refusal.isEmpty())
        return refused(made);

    // One mediainfo run answers every query of the row, and the naming of
    // its output after it: each query below reads its answer ("déjà lu").
    KnownMediainfo known;
    const QHash<QString, QString> answers = get_mediainfo_set(posixPath, ImportQueries());
    for (const QString &templ : ImportQueries()) {
        // A query that got no answer is recorded as an empty one, like a field mediainfo had
        // nothing for.
        known.add(posixPath, templ, answers.value(templ));
        // Kept in the result as well, because AddMadeRow has to make them known again after this
        // function has returned.
        made.knownAnswers << qMakePair(templ, answers.value(templ));
    }

    // The tail query answers the thumbnail's aspect too (the display aspect
    // ratio).
    QString tail;
    // 16:9, used as it stands by quick imports, whose crossed box is therefore 112 wide. Otherwise
    // the file's own ratio replaces it.
    double ratio = 1.7777777777777777;
    if (!quick) {
        tail = get_mediainfo(posixPath, kTail);
        ratio = Framework::Text::Val(tail);
    }
    trace(QStringLiteral("add_picture::"));

    QImage thumbnail;
    QSize upright;
    if (quick) {
        thumbnail = CrossedBox(ThumbnailWidth(ratio));
    } else {
        QtKit::Movie movie(posixPath);
        // The full import's counterpart of the size check that quick imports made above.
        made.refusal = movie.sizeRefusal();
        if (!made.refusal.isEmpty())
            return refused(made);
        made.opensAsMovie = movie.isValid();
        // For a quick import or a file that does not open as a movie, upright stays an invalid
        // size.
        if (made.opensAsMovie)
            upright = movie.size();
        // The thumbnail has the aspect the picture is seen at: a portrait
        // phone video is taller than wide, whatever its coded size.
        const int width =
            ThumbnailWidth(made.opensAsMovie ? movie.displayRatio() : ratio);
        if (made.opensAsMovie) {
            trace(QStringLiteral("Vignette via Quicktime"));
            // Converted straight to the thumbnail's size: the whole picture
            // in RGB would only be shrunk again.
            const QImage poster = movie.posterFrame(QSize(width, kThumbHeight));
            if (!poster.isNull())
                thumbnail = poster.convertToFormat(QImage::Format_RGB32);
        }
        // Reached when the file does not open as a movie, and also when it opens but yields no
        // poster frame.
        if (thumbnail.isNull())
            thumbnail = ffmpegThumbnail(posixPath, width, picture);
    }
    trace(QStringLiteral("Vignette creee dans ") + Framework::ShellPath(picture) + QLatin1Char('(') +
          QString::number(QFileInfo(picture).size()) + QLatin1Char(')'));
    // Only the ffmpeg way uses this file; after a poster frame there is normally none, and
    // removing a missing file does no harm. The trace above needs its size, so it comes first.
    QFile::remove(picture);

    FileListRow &row = made.row;
    row.Ticked = true;
    row.Thumbnail = thumbnail;
    row.MediaSummary = summaryOf(posixPath, shellPath, probe, tail);
    row.AudioStreams = StreamList(get_mediainfo(posixPath, kAudioStreams), true);
    row.SubtitleStreams = StreamList(get_mediainfo(posixPath, kTextStreams), false);
    row.VideoStreams = StreamList(get_mediainfo(posixPath, kVideoStreams), false);

    trace(QStringLiteral("Structure ST"));
    const qsizetype fields = Framework::Text::CountFields(row.MediaSummary, QStringLiteral("*"));
    for (qsizetype i = 1; i <= fields; ++i)
        trace(QStringLiteral("(%1) ").arg(i, 2, 10, QLatin1Char('0')) + MediaSummary::Field(row.MediaSummary, static_cast<int>(i)));

    row.RowGuid = guid;
    // Works from the summary and stream lists, so those must be filled in before it.
    row.Info = MakeInfofile(guid, row.MediaSummary, row.AudioStreams, row.SubtitleStreams, row.VideoStreams);
    // After MakeInfofile, since it adjusts the Info that call has just produced.
    TurnToUpright(row.Info, upright);
    row.CutRanges.clear();
    // Milliseconds to whole seconds, cut rather than rounded: 12900 gives 12.
    made.durationSeconds = static_cast<qint64>(MediaSummary::Number(row.MediaSummary, MediaSummary::DurationMs) / 1000);
    return made;
}

// Returns the number of rows in the list. A refused file leaves that number unchanged, does not
// run complete, and puts its reason in refused when the caller passed a pointer.
int add_picture(FileListModel *list, const QString &shellPath, const std::function<void(FileListRow &)> &complete,
                QString *refused) {
    MadeRow made = MakeRow(shellPath);
    if (!made.refusal.isEmpty()) {
        if (refused)
            *refused = made.refusal;
        return list->ListCount();
    }
    return AddMadeRow(list, shellPath, std::move(made), complete);
}

int AddMadeRow(FileListModel *list, const QString &shellPath, MadeRow made,
               const std::function<void(FileListRow &)> &complete) {
    if (complete) {
        // Makes the import's answers known again for as long as complete runs, so that what it
        // asks about this file can be answered from them.
        KnownMediainfo known;
        const QString file = Framework::GetFolderItem(shellPath);
        for (const auto &[templ, answer] : made.knownAnswers)
            known.add(file, templ, answer);
        // Completed before it is added, so the row enters the list with the caller's changes
        // already in it.
        complete(made.row);
    }
    // Copied first: the next line moves the row away, and the previews still need its identity.
    const QString guid = made.row.RowGuid;
    list->AddRow(std::move(made.row));
    Make_Thumbnails(Framework::GetFolderItem(shellPath), made.durationSeconds, guid, made.opensAsMovie);
    trace(QStringLiteral("add_picture() ->"));
    trace(QStringLiteral("*****************"));
    return list->ListCount();
}

} // namespace Module1
