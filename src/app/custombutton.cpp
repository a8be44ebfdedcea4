#include "app/custombutton.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

CustomButton::CustomButton(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true); // the swatch erases its background before painting
}

void CustomButton::paintEvent(QPaintEvent *) {
    QPainter g(this);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0));
    // Corner arcs 5 pixels wide and high.
    g.drawRoundedRect(QRectF(0, 0, width(), height()), 2.5, 2.5);
    g.fillRect(QRect(2, 2, width() - 4, height() - 4), buttoncolor);
    if (buttontext.isEmpty())
        return;
    const QFontMetricsF fm(g.font());
    const int x = static_cast<int>(std::trunc(width() / 2.0 - fm.horizontalAdvance(buttontext) / 2.0));
    // The baseline sits at the height the caption takes when wrapped at 80 pixels.
    const QRectF wrapped = fm.boundingRect(QRectF(0, 0, 80, 1e6), Qt::TextWordWrap, buttontext);
    g.setPen(textcolor);
    g.drawText(QPointF(x, wrapped.height()), buttontext);
}

void CustomButton::mousePressEvent(QMouseEvent *event) {
    emit MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    event->accept();
}
