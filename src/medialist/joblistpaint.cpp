/*
 * Works out the geometry and text of a job-list row's first column from the row height, picture
 * size and summary alone, without drawing.
 */
#include "medialist/joblistpaint.h"

#include "medialist/mediasummary.h"

#include <cmath>

namespace JobListPaint {

namespace {
constexpr double SixteenNinths = 1.7777777777777777;
}

QRect ThumbnailRect(int rowHeight, QSize picture) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    const double box = rowHeight * SixteenNinths;
    // Every thumbnail is 64 pixels high: its width scales with the row.
    const double scaledW = static_cast<double>(picture.width() * rowHeight) / 64.0;
    // At row height 32 the box is 56.9 wide. An 80x64 picture scales to 40 and starts at x 8; a
    // 160x64 one would need 80, so it becomes 56x22 at y 5.
    if (scaledW <= box) {
        const int x0 = static_cast<int>(std::fabs(box - scaledW) / 2);
        return {x0, 0, static_cast<int>(scaledW), rowHeight};
    }
    const int width = static_cast<int>(box);
    const int height = std::max(1, static_cast<int>(rowHeight * box / scaledW));
    return {0, (rowHeight - height) / 2, width, height};
}

int TextX(int rowHeight) {
    return static_cast<int>(rowHeight * SixteenNinths) + 10;
}

QStringList Lines(const QString &summary) {
    auto field = [&summary](int n) { return MediaSummary::Field(summary, n).trimmed(); };
    QString first = field(1);
    const QString profile = field(3);
    if (!profile.isEmpty())
        first += QStringLiteral(" (") + profile + QLatin1Char(')');
    // Empty fields keep their place, so each line stays at its own height.
    return {first, field(14), field(6), field(17), field(23)};
}

} // namespace JobListPaint
