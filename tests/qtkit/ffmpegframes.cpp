/*
 * Runs the ffmpeg program to derive test clips and to read a clip back as reference frames.
 * Derived files are cached under a name that hashes their recipe, and are written under a random
 * partial name and renamed afterwards, so that a half-written clip is not taken for a finished
 * one. For reference frames, ffmpeg's log gives the times and sizes while its output gives small
 * pictures in the same order, and the two are paired one by one.
 */
#include "ffmpegframes.h"
#include "knownclips.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

namespace QtKitTest {

// Frame 75 has levels 3, 1 and 1, so red 112 with green and blue 48. The block ends a quarter of
// the way in, where the area averaged by frameNumberOf begins, so the number stays readable. The
// quotes keep the commas from splitting the filter.
QString numberedWithCornerFilter() {
    auto channel = [](const char *c, const char *digit) {
        return QStringLiteral("%1='if(lt(X,W/4)*lt(Y,H/4),235,16+32*%2)'").arg(QLatin1String(c), QLatin1String(digit));
    };
    return QStringLiteral("geq=") + channel("r", "mod(N,8)") + QLatin1Char(':') +
           channel("g", "mod(floor(N/8),8)") + QLatin1Char(':') + channel("b", "mod(floor(N/64),8)");
}

// A corner can be told only while the frame's own colour is not bright in all three channels:
// frame 438 is 208 in each, so all four points pass and the answer is -1.
int whiteCorner(const QImage &image) {
    if (image.isNull())
        return -1;
    const int w = image.width(), h = image.height();
    // An eighth in from the edges is the middle of a quarter-size block: in a 40 x 30 picture
    // these are (5,3), (34,3), (5,26) and (34,26).
    const QPoint points[] = {{w / 8, h / 8}, {w - 1 - w / 8, h / 8}, {w / 8, h - 1 - h / 8}, {w - 1 - w / 8, h - 1 - h / 8}};
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        const QColor c = image.pixelColor(points[i]);
        if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
            if (found >= 0)
                return -1;
            found = i;
        }
    }
    return found;
}

// Joining with NUL, which no program argument can contain, keeps differently split arguments from
// giving the same key.
static QString cachedName(const QString &name, const QStringList &recipe, const QString &extension) {
    const QByteArray key =
        QCryptographicHash::hash(recipe.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return TestSupport::clipCacheDir() + QLatin1Char('/') + name + QLatin1Char('-') + QString::fromLatin1(key) + QLatin1Char('.') +
           extension;
}

QString derivedClip(const QString &source, const QString &name, const QStringList &inputOptions,
                    const QStringList &outputOptions, const QString &extension) {
    if (source.isEmpty())
        return QString();
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-nostdin"), QStringLiteral("-y")};
    args << inputOptions << QStringLiteral("-i") << source << outputOptions;
    // The key is taken before the random partial name is added, or no later run would find the
    // file. It covers the source's path, not its content.
    const QString path = cachedName(name, args, extension);
    // A missing file also has size 0, so missing and empty files are both made anew.
    if (QFileInfo(path).size() > 0)
        return path;
    // The extension stays last because ffmpeg chooses the output container by it.
    const QString partial = TestSupport::clipCacheDir() + QStringLiteral("/.partial-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + extension;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), QStringList(args) << partial);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        QFile::remove(partial);
        ADD_FAILURE() << "ffmpeg failed: " << args.join(QLatin1Char(' ')).toStdString() << "\n"
                      << p.readAll().toStdString();
        return QString();
    }
    // QFile::rename does not replace an existing file, so the old one has to go first.
    QFile::remove(path);
    QFile::rename(partial, path);
    return path;
}

QString tailOfClip(const QString &source, const QString &name, double fraction, int chunk) {
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly))
        return QString();
    // With 1000000 bytes, fraction 0.5 and chunk 188, 500000 rounds down to 499892. The chunk must
    // not be zero.
    const qint64 from = qint64(in.size() * fraction) / chunk * chunk;
    const QString path = cachedName(name, {source, QString::number(from)}, QFileInfo(source).suffix());
    if (QFileInfo(path).size() > 0)
        return path;
    in.seek(from);
    const QString partial = path + QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    TestSupport::writeFile(partial, in.readAll());
    QFile::remove(path);
    QFile::rename(partial, path);
    return path;
}

QList<ReferenceFrame> ffmpegFrames(const QString &path) {
    // Small pictures are enough to read a colour and a corner.
    const QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-threads"),
                           QStringLiteral("1"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                           QStringLiteral("0:v:0"), QStringLiteral("-vf"),
                           QStringLiteral("showinfo,scale=w=trunc(iw/8)*2:h=trunc(ih/8)*2"),
                           QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-f"),
                           QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                           QStringLiteral("-"),
                           // With the sound converted too, as conversions do: ffmpeg
                           // counts its time from the start of the streams it uses.
                           QStringLiteral("-map"), QStringLiteral("0:a?"), QStringLiteral("-f"),
                           QStringLiteral("null"), QStringLiteral("-")};
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "ffmpeg could not decode " << path.toStdString() << "\n"
                      << p.readAllStandardError().toStdString();
        return {};
    }
    // The channels are kept apart here, unlike in derivedClip, because log text mixed into the
    // pictures would shift their bytes.
    const QByteArray raw = p.readAllStandardOutput();
    const QString log = QString::fromUtf8(p.readAllStandardError());
    // The dot does not match a line break, so a time and a size come from the same log line.
    static const QRegularExpression line(QStringLiteral(R"(n:\s*\d+\s+pts:\s*-?\d+\s+pts_time:(-?[0-9.e+-]+).*?\ss:(\d+)x(\d+))"));
    QList<ReferenceFrame> frames;
    qint64 offset = 0;
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        ReferenceFrame f;
        f.time = m.captured(1).toDouble();
        f.size = QSize(m.captured(2).toInt(), m.captured(3).toInt());
        // Must round as the scale filter does: 160 x 120 becomes 40 x 30, or 3600 bytes. The
        // logged size is the full one, as showinfo runs before scale.
        const int w = f.size.width() / 8 * 2, h = f.size.height() / 8 * 2;
        const qint64 bytes = qint64(w) * h * 3;
        if (offset + bytes > raw.size()) {
            ADD_FAILURE() << "ffmpeg gave fewer pictures than frames for " << path.toStdString();
            return {};
        }
        // The image borrows the bytes of raw without copying them. The row length is given because
        // raw rows have no padding, while QImage would otherwise expect rows aligned to four
        // bytes.
        const QImage small(reinterpret_cast<const uchar *>(raw.constData() + offset), w, h, w * 3,
                           QImage::Format_RGB888);
        offset += bytes;
        f.number = frameNumberOf(small);
        f.corner = whiteCorner(small);
        frames << f;
    }
    if (frames.isEmpty())
        ADD_FAILURE() << "ffmpeg showed no frame of " << path.toStdString();
    return frames;
}

} // namespace QtKitTest
