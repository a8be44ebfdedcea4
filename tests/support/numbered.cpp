/*
 * Makes a test clip through the shared clip maker and reads one centre pixel back, so a test can
 * tell frames apart by brightness.
 */
#include "support/numbered.h"

#include "qtkit/movie.h"
#include "support/clips.h"

#include <QImage>

namespace TestSupport {

QString numberedClip(double seconds) {
    ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.duration = seconds;
    spec.extraVideoFilter = QStringLiteral("format=gray,geq=lum='N',format=yuv420p");
    spec.name = QStringLiteral("numbered");
    return makeClip(spec);
}

int greyAt(const QString &movie, double seconds) {
    QtKit::Movie m(movie);
    if (!m.isValid())
        return -1;
    // Seconds become movie units by truncation: at a time scale of 600, 0.5 s asks for unit 300.
    const QImage picture = m.frameAt(qint64(seconds * m.timeScale()), QSize()).convertToFormat(QImage::Format_Grayscale8);
    return picture.isNull() ? -1 : qGray(picture.pixel(picture.width() / 2, picture.height() / 2));
}

} // namespace TestSupport
