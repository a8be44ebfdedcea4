#include "qtkit/picturefit.h"

#include <algorithm>
#include <cmath>

namespace QtKit {

namespace {

int even(double v) {
    const int n = int(std::lround(v));
    return std::max(2, n - n % 2);
}

} // namespace

QSize fitInside(double aspect, QSize frame, double frameAspect) {
    if (!(aspect > 0) || !(frameAspect > 0) || frame.isEmpty())
        return frame;
    const int w = frame.width(), h = frame.height();
    // Within a thousandth the picture fills the frame: no border of a pixel
    // or two from rounding.
    if (std::fabs(aspect / frameAspect - 1) < 0.001)
        return frame;
    if (aspect > frameAspect)
        return QSize(w, std::min(h, even(h * frameAspect / aspect)));
    return QSize(std::min(w, even(w * aspect / frameAspect)), h);
}

} // namespace QtKit
