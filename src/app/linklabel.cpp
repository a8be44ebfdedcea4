/*
 * Switches the label's palette colour on enter and leave, and opens the address on a press.
 * Event_Open must run first, because leaving restores the colour it recorded.
 */
#include "app/linklabel.h"

#include "framework/seams.h"

#include <QMouseEvent>
#include <QPalette>

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

QColor LinkLabel::TextColor() const {
    return palette().color(QPalette::WindowText);
}

void LinkLabel::SetTextColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void LinkLabel::Event_Open() {
    SetTextColor(QColor(0x43, 0xA0, 0xEA));
    NormalColor = TextColor();
    emit Open();
}

void LinkLabel::enterEvent(QEnterEvent *event) {
    SetTextColor(HoverColor);
    emit MouseEnter();
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event) {
    SetTextColor(NormalColor);
    emit MouseExit();
    QLabel::leaveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent *event) {
    // Raised even when Link is empty. A directly connected slot runs before Link is read again
    // below, so it can still change the address.
    emit SingleClick(Link);
    // An empty address has nothing to open.
    if (!Link.isEmpty())
        Framework::ShowURL(Link);
    event->accept();
}
