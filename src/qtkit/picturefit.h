#pragma once
// Fitting a picture inside a frame of another shape: proportions kept as
// seen, the rest black. The exporters, the movie writer and the
// recompression's chosen sizes all fit this way.

#include <QSize>

namespace QtKit {

// The size, in the frame's pixels, that a picture seen at `aspect` (width /
// height as shown) takes inside a frame of `frame` pixels seen at
// `frameAspect`: the frame's whole width or whole height, the other side
// even (at least 2) and never beyond the frame's. The frame itself for an
// unknown aspect.
QSize fitInside(double aspect, QSize frame, double frameAspect);

} // namespace QtKit
