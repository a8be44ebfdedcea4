/*
 * Rewraps a source into a transport stream by asking mediainfo about it, writing a tsMuxeR control
 * file from the answers and running tsMuxeR on that file. Make_Meta does the whole sequence; its
 * side files are made up front, and its failing exits delete what was made so far. On success only
 * the stream remains and the caller owns it. PremuxRow hands that ownership to a PremuxFile, whose
 * destructor deletes the stream, and reports a failure or a stop to the job. Paths enter and leave
 * in shell form and are turned into plain ones for file access.
 */
#include "engine/premux.h"

#include "app/window1.h"
#include "core/helpers.h"
#include "core/tools.h"
#include "core/wffmpeg.h"
#include "engine/batchjob.h"
#include "engine/outputfile.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "framework/wholefile.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Module1 {

QString MetaFrameRate(const QString &mediainfoRate, int fpsIndex) {
    // The null slot is never read, as the test below starts at 1; index 0 and those outside the
    // table fall through to mediainfo's text.
    static const char *const overrides[] = {nullptr, "24", "25", "30", "23.976", "29.970"};
    if (fpsIndex > 0 && fpsIndex < 6)
        return QString::fromLatin1(overrides[fpsIndex]);
    // Only an unsigned number at the start counts, after optional spaces: "25.000 FPS" captures
    // "25.000" and ends as "25", while "-25" does not match and ends as "0".
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = leading.match(mediainfoRate);
    const double rate = m.hasMatch() ? m.captured(1).toDouble() : 0.0;
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

// The source goes between double quotes without escaping, so the caller must pass a path free of
// double quotes and line ends. The tests have catch-all sides: a bitrate mode other than "CBR",
// even an empty one, gives the VBR line, a video format other than "MPEG Video" gives the AVC
// line, and an audio format other than "MPEG Audio" gives the AC3 line.
QString MetaText(const QString &source, const MetaValues &values, int fpsIndex) {
    const auto is = [](const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    const QString videoId = values.videoId.isEmpty() ? QStringLiteral("4113") : values.videoId;
    const QString audioId = values.audioId.isEmpty() ? QStringLiteral("4352") : values.audioId;
    const QString fps = MetaFrameRate(values.frameRate, fpsIndex);
    const QString quoted = QLatin1Char('"') + source + QLatin1Char('"');

    QString text = is(values.bitrateMode, "CBR")
                       ? QStringLiteral("MUXOPT --no-pcr-on-video-pid --new-audio-pes --cbr  --bitrate=8000.000 --vbv-len=500\n")
                       : QStringLiteral("MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr  --vbv-len=500\n");
    if (is(values.videoFormat, "MPEG Video"))
        text += QStringLiteral("V_MPEG-2, ") + quoted + QStringLiteral(", fps=") + fps + QStringLiteral(", track=") + videoId;
    else
        text += QStringLiteral("V_MPEG4/ISO/AVC, ") + quoted + QStringLiteral(", fps=") + fps +
                QStringLiteral(", insertSEI, contSPS, ar=As source, track=") + videoId;
    text += QLatin1Char('\n');
    text += (is(values.audioFormat, "MPEG Audio") ? QStringLiteral("A_MP3, ") : QStringLiteral("A_AC3, ")) + quoted +
            QStringLiteral(", track=") + audioId + QLatin1Char('\n');
    return text;
}

namespace {

// The control file is read line by line, so a line end inside an answer would split a track line.
// An answer made only of line ends becomes empty, which lets MetaText use its default track
// number.
QString oneLine(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

bool writeText(const QString &path, const QString &text) {
    return Framework::WriteWholeFile(path, text.toUtf8());
}

} // namespace

PreMux Make_Meta(const QString &source, const QString &destination, int fpsIndex, int videoStreamID,
                 int audioStreamID, const MediaQuery &query) {
    PreMux result;
    const QString plainSource = Framework::FromShellPath(source);
    const QString plainDestination = QFileInfo(Framework::FromShellPath(destination)).absoluteFilePath();

    // A query given by the caller stands in for get_mediainfo; both receive the plain path.
    const auto ask = [&](const char *templ) {
        const QString t = QString::fromLatin1(templ);
        return oneLine(query ? query(plainSource, t) : get_mediainfo(plainSource, t));
    };
    MetaValues values;
    values.videoId = videoStreamID > 0 ? QString::number(videoStreamID) : ask("Video;%ID%");
    values.audioId = audioStreamID > 0 ? QString::number(audioStreamID) : ask("Audio;%ID%");
    values.bitrateMode = ask("Video;%BitRate_Mode%");
    values.frameRate = ask("Video;%FrameRate%");
    values.videoFormat = ask("Video;%Format%");
    values.audioFormat = ask("Audio;%Format%");

    // Side files under names of their own, made here, so that no file of the
    // user's (another row's source, a note) is ever written over or removed:
    // the control file in our private folder, the stream (as big as the
    // source) beside the destination, where the output's room is.
    const QString temporary = Framework::SpecialFolder::WorkFolder();
    const QString metaPath = NewFileBeside(temporary + QStringLiteral("/premux"), QStringLiteral("commande"),
                                           QStringLiteral("meta"));
    // Comes before the stream's file is made, because that file is created in the destination's
    // folder.
    Make_subdir(plainDestination);
    const QString tsPath = NewFileBeside(QFileInfo(plainDestination).absolutePath() + QStringLiteral("/vantrelo"),
                                         QStringLiteral("premux"), QStringLiteral("ts"));
    // Covers the control file only. The stream is removed separately on the failing exits, since
    // it must outlive this function when the run succeeds.
    const auto dropSideFiles = [&] {
        if (!metaPath.isEmpty())
            QFile::remove(metaPath);
    };
    // One of the two may have been made while the other failed, so each is removed on its own
    // test.
    if (metaPath.isEmpty() || tsPath.isEmpty()) {
        dropSideFiles();
        if (!tsPath.isEmpty())
            QFile::remove(tsPath);
        result.reason = QStringLiteral("le pré-muxage ne peut pas créer ses fichiers de travail près de ") +
                        plainDestination;
        return result;
    }

    // The control file cannot carry a double quote or a line end in a path:
    // such a source is read through a plainly named link in our own folder.
    QString readPath = plainSource;
    // Stays empty for an ordinary name. The cleanups test link, not readPath, so they cannot
    // delete the user's source.
    QString link;
    if (plainSource.contains(QLatin1Char('"')) || plainSource.contains(QLatin1Char('\n')) ||
        plainSource.contains(QLatin1Char('\r'))) {
        link = TemporaryNameBeside(temporary + QStringLiteral("/premux"), QStringLiteral("source"),
                                   get_extension(plainSource));
        // The target is made absolute because a relative one would be resolved from the link's
        // folder instead of the current folder.
        if (!QFile::link(QFileInfo(plainSource).absoluteFilePath(), link)) {
            dropSideFiles();
            QFile::remove(tsPath);
            result.reason = QStringLiteral("le pré-muxage ne peut pas lire ce nom de fichier");
            return result;
        }
        readPath = link;
    }

    // Uses readPath, so the quoting in MetaText holds even when the source's real name contains a
    // double quote.
    if (!writeText(metaPath, MetaText(readPath, values, fpsIndex))) {
        dropSideFiles();
        QFile::remove(tsPath);
        if (!link.isEmpty())
            QFile::remove(link);
        result.reason = QStringLiteral("impossible d'écrire le fichier de commande ") + metaPath;
        return result;
    }

    const QString command =
        get_cmd_soft(QStringLiteral("tsMuxeR")) + QLatin1Char(' ') + Quote(metaPath) + QLatin1Char(' ') + Quote(tsPath);
    // tsMuxeR reads the control file and, through it, the link while it runs, so both are deleted
    // only after Run returns, whatever the outcome.
    const RunOutcome run = Wffmpeg::Run(sans_chemin(destination) + QStringLiteral(" (pré-muxage)"), command);
    dropSideFiles();
    if (!link.isEmpty())
        QFile::remove(link);

    // An empty text means success; the stream's path is passed along with the run's outcome.
    const QString failure = RunFailure(run, tsPath, QStringLiteral("tsMuxeR"));
    if (!failure.isEmpty()) {
        QFile::remove(tsPath); // ours: made empty above, so never a file of the user's
        // A stop by the user also takes this failing path; the flag lets PremuxRow tell it from a
        // real failure.
        result.stopped = run.kind == RunOutcome::Stopped;
        result.reason = QStringLiteral("pré-muxage : ") + failure;
        return result;
    }
    result.path = Framework::ShellPath(tsPath);
    result.ok = true;
    return result;
}

// Line ends are removed because NeedsPremux compares whole texts: "BDAV" followed by a line feed
// would not equal "BDAV".
static QString mediainfoLine(const QString &plainPath, const QString &templ) {
    QString text = get_mediainfo(plainPath, templ);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

bool NeedsPremux(const QString &plainSource) {
    return mediainfoLine(plainSource, QStringLiteral("General;%Format%")).compare(QLatin1String("BDAV"), Qt::CaseInsensitive) == 0 &&
           mediainfoLine(plainSource, QStringLiteral("Video;%Format%")).compare(QLatin1String("AVC"), Qt::CaseInsensitive) == 0;
}

// Clearing the path makes a second call harmless: the destructor calls this again, and must not
// delete a file that has since taken the same name.
void PremuxFile::remove() {
    if (!path.isEmpty())
        QFile::remove(path);
    path.clear();
}

// Both 0 and the -1 of a popup with no selection lie outside MetaFrameRate's overrides, so
// mediainfo's rate is then used.
int RemuxFpsIndex() {
    const Window1 *w = Window1::current();
    return w && w->PopupMenu2 ? w->PopupMenu2->currentIndex() : 0;
}

// The object behind into must live until ffmpeg has finished reading the stream, as its destructor
// deletes the file. It gets the plain path for QFile, while the returned shell path is for the
// command; on failure it is left untouched.
QString PremuxRow(BatchJob &job, RowJob &row, const QString &destination, int fpsIndex, PremuxFile &into) {
    const PreMux pm =
        Make_Meta(row.source, destination, fpsIndex, row.info.VideoStreamID, row.info.AudioStreamID);
    if (!pm.ok) {
        pm.stopped ? job.Stop(row) : job.Fail(row, pm.reason);
        return QString();
    }
    into.path = Framework::FromShellPath(pm.path);
    return pm.path;
}

} // namespace Module1
