/*
 * Makes test media by running ffmpeg and keeps the clips in a folder that several test programs
 * may share. makeClip has recipe turn a ClipSpec into an argument list, hashes that list into the
 * file name and encodes only when no such file is there. The copy functions derive further files
 * at a path the caller chooses. Tool runs go through finished, which has to return true before
 * exit status and code mean anything.
 */
#include "support/clips.h"
#include "support/temphome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdio>

namespace TestSupport {

// VANTRELO_FFMPEG overrides ffmpeg alone. /usr/bin comes before PATH, so another executable of
// that name on PATH is used only when the system folder has none. Empty when neither has the tool.
static QString realTool(const char *name) {
    const QString fromEnv = qEnvironmentVariable("VANTRELO_FFMPEG");
    if (QString::fromLatin1(name) == QLatin1String("ffmpeg") && !fromEnv.isEmpty())
        return fromEnv;
    const QString system = QStringLiteral("/usr/bin/") + QString::fromLatin1(name);
    if (QFileInfo(system).isExecutable())
        return system;
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Waits for a tool run; one that has not ended in two minutes is killed and
// counts as failed (QProcess reports a still running process as a normal exit 0).
static bool finished(QProcess &p) {
    if (p.waitForFinished(120000))
        return true;
    p.kill();
    // Waits again so that the killed process has ended before the caller removes its output.
    p.waitForFinished(5000);
    return false;
}

QString clipCacheDir() {
    // A second build of the suite (the sanitized one) may share the first
    // one's clips: their names hold a hash of the whole recipe.
    const QString shared = qEnvironmentVariable("VANTRELO_CLIP_CACHE");
    const QString dir = shared.isEmpty() ? binDir() + QStringLiteral("/../tests/clips") : shared;
    // canonicalPath gives an empty string for a folder that does not exist, so the folder is made
    // first.
    QDir().mkpath(dir);
    return QDir(dir).canonicalPath();
}

static QString extensionOf(const QString &container) {
    return container;
}

// Builds the arguments in the order ffmpeg needs: inputs, stream choice, codecs, output options;
// makeClip appends the output path. The same spec must give the same list, because the list is the
// cache key.
static QStringList recipe(const ClipSpec &s, const QString &srtPath) {
    int w = s.width, h = s.height;
    QString rate = s.rate;
    const QString c = s.container;
    if (c == QLatin1String("dv")) {
        // DV allows only its two broadcast frame sizes.
        const bool ntsc = rate.contains(QLatin1String("30")) || rate.contains(QLatin1String("29.97"));
        // The spec's own size is ignored here: a rate of "30000/1001" gives 720 x 480, the default
        // "25" gives 720 x 576.
        w = 720;
        h = ntsc ? 480 : 576;
        rate = ntsc ? QStringLiteral("30000/1001") : QStringLiteral("25");
    }
    const QString dur = QString::number(s.duration, 'f', 3);
    QStringList a{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-nostdin"), QStringLiteral("-y")};
    QString vsrc = QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(w).arg(h).arg(rate, dur);
    if (!s.extraVideoFilter.isEmpty())
        vsrc += QLatin1Char(',') + s.extraVideoFilter;
    // Comes after the extra filters so that they cannot change the field mark; it labels the
    // frames and leaves the pixels alone.
    if (s.interlaced)
        vsrc += QStringLiteral(",setfield=tff");
    a << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << vsrc;
    const int tones[] = {440, 880};
    for (int i = 0; i < s.audioStreams && i < 2; ++i)
        a << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
          << QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tones[i]).arg(dur);
    // Input 0 is the picture and the tones follow, so the count is also the number of the subtitle
    // input: two tones give 3, mapped as "3:s".
    const int inputs = 1 + std::min(s.audioStreams, 2);
    if (s.subtitle && !srtPath.isEmpty())
        a << QStringLiteral("-i") << srtPath;
    // Without explicit maps ffmpeg would take only one sound stream, even with two tone inputs.
    a << QStringLiteral("-map") << QStringLiteral("0:v");
    for (int i = 1; i < inputs; ++i)
        a << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i);
    if (s.subtitle && !srtPath.isEmpty())
        a << QStringLiteral("-map") << QStringLiteral("%1:s").arg(inputs);

    QString vcodec = s.videoCodec, acodec = s.audioCodec;
    if (vcodec.isEmpty()) {
        if (c == QLatin1String("avi")) vcodec = QStringLiteral("mpeg4");
        else if (c == QLatin1String("mpg")) vcodec = QStringLiteral("mpeg2video");
        else if (c == QLatin1String("dv")) vcodec = QStringLiteral("dvvideo");
        else vcodec = QStringLiteral("libx264");
    }
    if (acodec.isEmpty()) {
        if (c == QLatin1String("avi")) acodec = QStringLiteral("libmp3lame");
        else if (c == QLatin1String("mpg")) acodec = QStringLiteral("mp2");
        else if (c == QLatin1String("dv")) acodec = QStringLiteral("pcm_s16le");
        else if (c == QLatin1String("ts") || c == QLatin1String("m2ts")) acodec = QStringLiteral("ac3");
        else acodec = QStringLiteral("aac");
    }
    a << QStringLiteral("-c:v") << vcodec;
    if (vcodec == QLatin1String("libx264"))
        a << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt")
          << QStringLiteral("yuv420p");
    if (vcodec == QLatin1String("dvvideo"))
        a << QStringLiteral("-pix_fmt") << (h == 480 ? QStringLiteral("yuv411p") : QStringLiteral("yuv420p"));
    // setfield only labels the frames; these options make the encoder treat them as interlaced,
    // top field first.
    if (s.interlaced)
        a << QStringLiteral("-flags") << QStringLiteral("+ildct+ilme") << QStringLiteral("-top")
          << QStringLiteral("1") << QStringLiteral("-field_order") << QStringLiteral("tt");
    if (s.audioStreams > 0) {
        a << QStringLiteral("-c:a") << acodec;
        if (c == QLatin1String("dv"))
            a << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("-ac") << QStringLiteral("2");
    }
    if (s.subtitle && !srtPath.isEmpty())
        a << QStringLiteral("-c:s")
          << (c == QLatin1String("mkv") ? QStringLiteral("srt") : QStringLiteral("mov_text"));
    if (c == QLatin1String("m2ts"))
        a << QStringLiteral("-mpegts_m2ts_mode") << QStringLiteral("1");
    if (c == QLatin1String("mpg"))
        a << QStringLiteral("-f") << QStringLiteral("vob");
    // Placed last, so an option repeated here overrides the one set above.
    a << s.extraOutputOptions;
    return a;
}

QString makeClip(const ClipSpec &spec) {
    const QString dir = clipCacheDir();
    const QString srt = dir + QStringLiteral("/subtitle.srt");
    if (spec.subtitle && !QFileInfo::exists(srt)) {
        // Renamed into place whole: another test program may be reading it already.
        const QString partial = srt + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces);
        writeFile(partial, "1\n00:00:00,000 --> 00:00:01,000\nBonjour\n\n2\n00:00:01,000 --> 00:00:02,000\nAu revoir\n\n");
        if (!QFile::rename(partial, srt))
            QFile::remove(partial); // the other program's copy is in place
    }
    const QStringList args = recipe(spec, srt);
    // Arguments are joined with a zero character, which none of them can hold when passed to a
    // program, so lists that differ only in where one argument ends still get different keys.
    const QByteArray key = QCryptographicHash::hash(args.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString path = dir + QLatin1Char('/') + spec.name + QLatin1Char('-') + QString::fromLatin1(key) +
                         QLatin1Char('.') + extensionOf(spec.container);
    // size() is 0 for a missing file, so a missing and an empty clip are both made anew.
    if (QFileInfo(path).size() > 0)
        return path;
    // Made under a temporary name, then renamed: parallel test programs share the cache.
    const QString partial = dir + QStringLiteral("/.partial-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                            QLatin1Char('.') + extensionOf(spec.container);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(realTool("ffmpeg"), QStringList(args) << partial);
    // A run that has not ended made half a clip: it must not enter the cache.
    const bool ended = finished(p);
    const QString out = QString::fromUtf8(p.readAll());
    if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo::exists(partial)) {
        QFile::remove(partial);
        ADD_FAILURE() << "clip maker failed: " << args.join(QLatin1Char(' ')).toStdString() << "\n" << out.toStdString();
        return QString();
    }
    // Put in place in one step, replacing a copy another program made
    // meanwhile: a program copying the clip at that moment never finds the
    // name missing, and keeps reading the file it opened.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        // After a failed rename, a copy from another program may still be there and serves as
        // well; only a missing or empty one counts as a failure.
        if (QFileInfo(path).size() <= 0) {
            ADD_FAILURE() << "clip maker could not put " << path.toStdString() << " in place";
            return QString();
        }
    }
    return path;
}

QString copyClipTo(const QString &clip, const QString &destination) {
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // QFile::copy does not overwrite, so an earlier file has to go first.
    QFile::remove(destination);
    QFile::copy(clip, destination);
    return destination;
}

// The coded streams are copied and only the metadata of the first video stream is set, so no
// picture is encoded again.
QString turnedCopy(const QString &clip, int degrees, const QString &destination) {
    QDir().mkpath(QFileInfo(destination).absolutePath());
    QProcess ffmpeg;
    ffmpeg.start(realTool("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), clip,
                  QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                  QStringLiteral("rotate=%1").arg(degrees), destination});
    if (!finished(ffmpeg) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QString();
    return destination;
}

// -stream_loop counts the repeats after the first play, so 3 times passes 2. times must be at
// least 1: 0 would pass -1, which loops without end. As an input option it has to stand before -i.
QString loopedCopy(const QString &clip, int times, const QString &destination) {
    QDir().mkpath(QFileInfo(destination).absolutePath());
    QProcess ffmpeg;
    ffmpeg.start(realTool("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                      QStringLiteral("-stream_loop"), QString::number(times - 1), QStringLiteral("-i"),
                                      clip, QStringLiteral("-c"), QStringLiteral("copy"), destination});
    if (!finished(ffmpeg) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QString();
    return destination;
}

int ProbeInfo::count(const QString &type) const {
    int n = 0;
    for (const auto &s : streams)
        n += s.type == type;
    return n;
}

// The pointer leads into streams, so it is valid only while this ProbeInfo lives and its list is
// unchanged; do not keep one taken from a temporary. Null when no stream has the type.
const StreamInfo *ProbeInfo::first(const QString &type) const {
    for (const auto &s : streams)
        if (s.type == type)
            return &s;
    return nullptr;
}

// ffmpeg can report damaged data and still exit with 0, so the error output must be empty as well;
// -v error keeps milder messages out of it. finished comes first in the chain because the other
// checks need an ended process.
bool decodesCleanly(const QString &path, const QString &stream) {
    QProcess p;
    p.start(realTool("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                 QStringLiteral("-map"), stream, QStringLiteral("-f"), QStringLiteral("null"),
                                 QStringLiteral("-")});
    return finished(p) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           p.readAllStandardError().trimmed().isEmpty();
}

} // namespace TestSupport
