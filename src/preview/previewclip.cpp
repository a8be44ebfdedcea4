/*
 * Builds the ffmpeg command lines for the fast preview and reads ffmpeg's progress back; nothing
 * is run here. The mode picks the shape: 1 to 3 grab that many stills and join them, 5 to 90
 * encode that many seconds, and 0 encodes the whole source. The encodes also carry an expected
 * length, the scale against which ProgressPercent sets the seconds found by ProgressSeconds.
 */
#include "preview/previewclip.h"

#include "core/helpers.h"
#include "preview/previewbuild.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace Module1 {

int PreviewModulo(const QString &stored) {
    const QString s = stored.trimmed();
    // The stored value is an index, so "2" means 8; any other text, empty included, gives 16.
    if (s == QLatin1String("0"))
        return 2;
    if (s == QLatin1String("1"))
        return 4;
    if (s == QLatin1String("2"))
        return 8;
    return 16;
}

QString FastPreviewPath(const QString &rowFolder, const QString &guid) {
    return rowFolder + QLatin1Char('/') + guid + QStringLiteral("_fast.mov");
}

namespace {

// The trailing space lets the next option follow directly; without filters nothing is added.
QString Filters(const QString &filters) {
    return filters.isEmpty() ? QString() : filters + QLatin1Char(' ');
}

// Players and browsers show 4:2:0 H.264 only.
const char kEncode[] = " -c:v libx264 -preset ultrafast -profile:v main -level 3.1 -pix_fmt yuv420p -an";

} // namespace

FastPreviewCommands FastPreviewCommandLines(const FastPreviewInput &in) {
    FastPreviewCommands out;
    const QString target = Quote(FastPreviewPath(in.rowFolder, in.guid));
    // Whole seconds: 100.7 becomes 100, so three stills fall at 5, 50 and 95.
    const double d = std::floor(in.durationSeconds);
    if (in.mode >= 1 && in.mode <= 3) {
        QList<double> times;
        if (in.mode == 1)
            times << (in.hasStart ? in.start : d * 0.05);
        else if (in.mode == 2)
            times << d * 0.05 << d * 0.95;
        else
            times << d * 0.05 << d * 0.5 << d * 0.95;
        for (int i = 0; i < times.size(); ++i)
            out.stills << PreviewStillCommand(in.ffmpeg, in.source, s2videotime(times.at(i)),
                                              PreviewStillPath(in.rowFolder, i + 1));
        out.movie = PreviewStillsMovieCommand(in.ffmpeg, in.rowFolder, in.filters, FastPreviewPath(in.rowFolder, in.guid));
        return out;
    }
    const QString encode = QStringLiteral(" -y -i ") + Quote(in.source) + QLatin1String(kEncode) +
                           QStringLiteral(" -x264opts crf=") + QString::number(in.quality) + QLatin1Char(' ') +
                           Filters(in.filters) + QStringLiteral("-f mov ") + target;
    if (in.mode >= 5 && in.mode <= 90) {
        // Both times come before -i, so ffmpeg seeks and limits the input rather than the output.
        out.movie = in.ffmpeg + QStringLiteral(" -ss ") + s2videotime(in.hasStart ? in.start : 0) +
                    QStringLiteral(" -t ") + s2videotime(in.mode) + encode;
        out.withProgress = true;
        // 30 seconds asked of a 12.8-second source give 12.
        out.expected = int(std::min<double>(in.mode, in.durationSeconds));
    } else if (in.mode == 0) {
        out.movie = in.ffmpeg + encode;
        out.withProgress = true;
        out.expected = int(in.durationSeconds);
    }
    // A mode such as 4 or 91 gets here with an empty movie command.
    return out;
}

int ProgressSeconds(const QString &output) {
    // "time=00:01:23.45" gives 83; the fraction is dropped.
    static const QRegularExpression pattern(QStringLiteral("time=(\\d{1,2}):(\\d{1,2}):(\\d{1,2})"));
    const QRegularExpressionMatch m = pattern.match(output);
    if (!m.hasMatch())
        return -1;
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

int ProgressPercent(int seconds, int expected) {
    if (expected <= 0)
        return 0;
    return int(std::lround(double(seconds) / expected * 100));
}

} // namespace Module1
