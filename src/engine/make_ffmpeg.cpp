/*
 * Builds the ffmpeg argument text for one row, from the cut and the input to the output path. Two
 * segment functions append the codec, picture and audio options through a shared Build, which may
 * also change the settings. A preset then replaces the whole command, but the settings changed on
 * the way are still returned. The finished text passes through find_codec and PPC_Profile last.
 */
#include "engine/make_ffmpeg.h"

#include "core/helpers.h"
#include "core/profiles.h"
#include "core/tools.h"
#include "engine/ffmpeg_segments.h"
#include "engine/streamchoice.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "framework/text.h"
#include "quicktime/ppcprofile.h"

#include <QDir>
#include <QFileInfo>

namespace Module1 {

namespace {

// The plain path a shell path names, whether or not the file exists yet.
QString plainPath(const QString &shellPath) {
    const QString item = Framework::GetFolderItem(shellPath);
    return item.isEmpty() ? QDir::cleanPath(Framework::FromShellPath(shellPath)) : item;
}

} // namespace

FfmpegArguments make_ffmpeg(const ConversionSettings &settings, const QString &source,
                            const QString &destination, Infofile info,
                            const QList<QTPlgTimeRange64> &ranges, const MediaQuery &query) {
    // The caller's settings stay untouched: s names the copy inside the result, so whatever the
    // segments force travels back with the arguments.
    FfmpegArguments result{QString(), settings};
    ConversionSettings &s = result.settings;

    const QString sourcePath = plainPath(source);
    // ffmpeg does not create missing folders, so they must exist before it runs.
    Make_subdir(QDir::cleanPath(Framework::FromShellPath(destination)));

    QString quotedInput = Quote(sourcePath);
    // One -map turns off ffmpeg's own choice of streams, so video and audio are both named; with
    // neither, ffmpeg picks them.
    if (info.AudioLastIndex > 0) {
        quotedInput += QStringLiteral(" -map ") +
                       StreamSpecifier(sourcePath, StreamKind::Video, info.VideoStreamID, info.VideoStream);
        quotedInput += QStringLiteral(" -map ") +
                       StreamSpecifier(sourcePath, StreamKind::Audio, info.AudioStreamID, info.AudioStream);
    }

    // The cut stands before the input in every form of the command: a
    // codec or a preset that starts the command afresh keeps it.
    QString cut;
    // Placed before -i, -ss seeks in the source and -t limits how much of it is read.
    if (!ranges.isEmpty()) {
        const QTPlgTimeRange64 &first = ranges.first();
        cut = QStringLiteral(" -ss ") + s2videotime(first.startInSeconds()) + QStringLiteral(" -t ") +
              s2videotime(first.lengthInSeconds());
    }
    QString command = cut;
    // The command asks for one thread more than the setting: 3 gives "-threads 4". Zero or less
    // leaves the count to ffmpeg.
    const qint64 threads = Framework::Text::ToInteger(s.Thread);
    if (threads > 0)
        command += QStringLiteral(" -threads ") + QString::number(threads + 1);
    command += QStringLiteral(" -y -i ") + quotedInput;

    // Build refers to s and command themselves, so the segments write straight into these locals;
    // cut and quotedInput are copies.
    detail::Build build{s, command, cut, quotedInput, sourcePath, info, query};
    detail::AppendVideoCodecOptions(build);
    detail::AppendPictureAudioOptions(build);

    // ffmpeg applies options to the next file named, so the extra parameters must stand before the
    // output path.
    const QString extra = s.otherparam.isEmpty() ? QString() : QLatin1Char(' ') + s.otherparam;
    const QString outputPath = plainPath(destination);
    command += extra + QLatin1Char(' ') + Quote(outputPath);

    if (s.Categorie > 0) {
        const QString model = s.Modele.toUpper();
        if (model == QLatin1String("MPEG-2 SANS COMPRESSION") || model == QLatin1String("MPEG-2 DIRECT")) {
            command = cut + QStringLiteral(" -y -i ") + quotedInput + QStringLiteral(" -vcodec copy -acodec copy") +
                      extra + QLatin1Char(' ') + Quote(outputPath);
        } else {
            // A profile is text split by "^": the parameters in field 1, the extension in field 2.
            const QString profile = find_profile(model);
            const QString parameters = Framework::Text::NthField(profile, QStringLiteral("^"), 1);
            const QFileInfo output(outputPath);
            const QString name = output.fileName();
            // Only the last dot counts: "my.clip.avi" keeps the stem "my.clip".
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString stem = dot < 0 ? QString() : name.left(dot);
            // The preset's own extension; when the row shows the same one in
            // other letters ("clip.MP4" for "mp4"), the row's spelling, so
            // that the file on disk is the one the job list names.
            QString extension = Framework::Text::NthField(profile, QStringLiteral("^"), 2);
            const QString shown = dot < 0 ? QString() : name.mid(dot + 1);
            if (shown.compare(extension, Qt::CaseInsensitive) == 0)
                extension = shown;
            command = cut + QStringLiteral(" -y -i ") + quotedInput + QLatin1Char(' ') + parameters + extra +
                      QLatin1Char(' ') + Quote(output.path() + QLatin1Char('/') + stem + QLatin1Char('.') + extension);
        }
    }

    // The check against known encoders needs both lists; if either is missing, find_codec gets the
    // command alone.
    const QString checked = s.VideoEncoders && s.AudioEncoders
                                ? find_codec(command, *s.AudioEncoders, *s.VideoEncoders)
                                : find_codec(command);
    result.arguments = PPC_Profile(checked);
    return result;
}

} // namespace Module1
