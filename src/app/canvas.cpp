/*
 * Keeps an off-screen image that Graphics() creates on demand and paintEvent copies to the widget.
 * A resize discards it, so users must call Graphics() again and redraw before calling Refresh().
 */
#include "app/canvas.h"

#include <QPainter>

Canvas::Canvas(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true); // erased before each redraw
    setFocusPolicy(Qt::NoFocus);
}

QImage &Canvas::Graphics() {
    if (m_graphics.size() != size()) {
        QImage fresh(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::transparent);
        m_graphics = fresh;
    }
    return m_graphics;
}

void Canvas::Refresh() {
    update();
}

void Canvas::paintEvent(QPaintEvent *) {
    // Nothing drawn since the last resize: only the erased background shows.
    if (m_graphics.isNull())
        return;
    QPainter g(this);
    g.drawImage(0, 0, m_graphics);
}

void Canvas::resizeEvent(QResizeEvent *) {
    m_graphics = QImage(); // a drawing made for another size is not kept
}
