#pragma once
// The progress picture of the QuickTime jobs: the frame in progress, shrunk
// into the progress window's canvas on black, with the progress as a yellow
// caption across it.

#include <QImage>
#include <QSize>
#include <QString>

class Canvas;

namespace Module1 {

// Draws the frame (never changed), fitted and centred on black, with the
// caption centred on it ("" for none), into the canvas's drawing and repaints
// the canvas at once. No canvas draws nothing (a trace line says so). Meant
// for the event loop's thread; called from another thread, the drawing is
// handed to the canvas's thread and made there.
void Progress_Picture(const QImage &picture, const QString &caption, Canvas *canvas);

// The image Progress_Picture draws, for a canvas of that size: none for an
// absent frame without caption. Touches no widget: any thread may make it.
QImage ProgressImage(const QImage &picture, const QString &caption, QSize canvasSize);

} // namespace Module1
