/*
 * Settles whether a source counts as PAL by asking for its named standard first and turning to the
 * frame rate only when there is none.
 */
#include "engine/videostandard.h"

#include "core/tools.h"
#include "qtkit/movie.h"

#include <QFileInfo>
#include <cmath>

namespace Module1 {

double SourceFrameRate(const QString &path, double recordedRate) {
    if (recordedRate > 0)
        return recordedRate;
    if (!QFileInfo(path).isFile())
        return 0;
    const QtKit::Movie movie(path);
    return movie.frameRate();
}

bool IsPalRate(double rate) {
    return std::fabs(rate - 25) < 0.01 || std::fabs(rate - 50) < 0.01;
}

QString VideoStandardOf(const QString &path, const MediaQuery &query) {
    // Calling an empty std::function throws, so the default is put in its place first.
    const MediaQuery ask = query ? query : MediaQuery(&get_mediainfo);
    return ask(path, QStringLiteral("Video;%Standard%")).trimmed();
}

bool IsPalSource(const QString &path, double recordedRate, const MediaQuery &query) {
    const QString standard = VideoStandardOf(path, query);
    // A named standard is final: "NTSC" gives false even at 25 frames a second.
    if (!standard.isEmpty())
        return standard.contains(QLatin1String("PAL"), Qt::CaseInsensitive);
    return IsPalRate(SourceFrameRate(path, recordedRate));
}

} // namespace Module1
