/*
 * Paints the stored image over black and relays input. The setters only store a value and ask for
 * a repaint; displayRect() is worked out afresh at each paint, so a resize needs no handling. Key
 * and mouse handlers try forward() first and fall back to QWidget when there is no target.
 */
#include "qtkit/videoview.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>
#include <memory>

namespace QtKit {

// paintEvent() must cover the whole widget, since Qt no longer clears it beforehand.
VideoView::VideoView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoView::setImage(const QImage &image) {
    m_image = image;
    update();
}

void VideoView::setDisplayRatio(double ratio) {
    m_ratio = ratio;
    update();
}

QRect VideoView::displayRect() const {
    double ratio = m_ratio;
    if (ratio <= 0 && !m_image.isNull() && m_image.height() > 0)
        ratio = double(m_image.width()) / m_image.height();
    const QRect area = rect();
    if (ratio <= 0 || area.isEmpty())
        return area;
    // At 16:9, an area of 800 by 600 gives 800 by 450, placed 75 down. In 800 by 400 that height
    // is too large, so the picture becomes 711 by 400, placed 44 across.
    int w = area.width();
    int h = int(std::lround(w / ratio));
    if (h > area.height()) {
        h = area.height();
        w = int(std::lround(h * ratio));
    }
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void VideoView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_image.isNull())
        p.drawImage(displayRect(), m_image);
}

bool VideoView::forward(QEvent *event) {
    if (!m_target)
        return false;
    // The target gets a copy, so accepting or ignoring it does not alter the original. The event
    // counts as forwarded whatever the target does with it.
    std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(m_target, copy.get());
    return true;
}

void VideoView::keyPressEvent(QKeyEvent *event) {
    if (!forward(event))
        QWidget::keyPressEvent(event);
}

void VideoView::keyReleaseEvent(QKeyEvent *event) {
    if (!forward(event))
        QWidget::keyReleaseEvent(event);
}

void VideoView::mousePressEvent(QMouseEvent *event) {
    if (!forward(event))
        QWidget::mousePressEvent(event);
}

void VideoView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!forward(event))
        QWidget::mouseDoubleClickEvent(event);
}

} // namespace QtKit
