/*
 * Composes a frame and a caption into one canvas-sized image and paints it into a canvas's
 * picture. Progress_Picture moves itself to the canvas's thread when called elsewhere, then leaves
 * the composing to ProgressImage, which knows no widget.
 */
#include "quicktime/progresspicture.h"

#include "app/canvas.h"
#include "core/trace.h"
#include "quicktime/imageplayeffects.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThread>

namespace Module1 {

using namespace ImagePlayEffectsLibrary;

QImage ProgressImage(const QImage &picture, const QString &caption, QSize canvasSize) {
    const int cw = canvasSize.width();
    const int ch = canvasSize.height();
    QImage f = Resize(picture, cw, ch, 2);
    f = CropAlign(f, cw, ch, 0, 0, 1, Qt::black);
    if (!caption.isEmpty())
        f = Text(f, caption, QColor(255, 255, 0), Qt::black, 50, 50, 14, 0, QStringLiteral("Arial"), false, false,
                 false, false, 1);
    return f;
}

void Progress_Picture(const QImage &picture, const QString &caption, Canvas *canvas) {
    if (!canvas) {
        trace(QStringLiteral("Progress_Picture: no canvas, nothing drawn"));
        return;
    }
    if (QThread::currentThread() != canvas->thread()) {
        // A widget is only touched on its own thread.
        QMetaObject::invokeMethod(
            canvas,
            [picture, caption, target = QPointer<Canvas>(canvas)] {
                // The canvas may be destroyed while the call waits in the queue; the QPointer is
                // null then.
                if (target)
                    Progress_Picture(picture, caption, target);
            },
            Qt::QueuedConnection);
        return;
    }
    const QImage f = ProgressImage(picture, caption, canvas->size());
    if (f.isNull())
        return;
    {
        // The inner scope ends the painter before the repaint, so the drawing is finished when the
        // canvas shows it.
        QPainter painter(&canvas->Graphics());
        painter.drawImage(0, 0, f);
    }
    canvas->repaint();
}

} // namespace Module1
