/*
 * Draws a time bar with a knob and an optional selection, and turns left-button drags into times.
 * timeAt() and xOf() convert between pixels and times over the same groove(), so the mouse and the
 * painting agree. Press, move and release all go through dragTo(), which changes the selection
 * itself but only asks for a new position: the knob moves when setPosition() is called.
 */
#include "qtkit/timebar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace QtKit {

static constexpr int kMargin = 4; // room for the knob at both ends

TimeBar::TimeBar(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
}

void TimeBar::setDuration(qint64 duration) {
    m_duration = std::max<qint64>(0, duration);
    m_position = std::clamp<qint64>(m_position, 0, m_duration);
    update();
}

void TimeBar::setPosition(qint64 position) {
    position = std::clamp<qint64>(position, 0, m_duration);
    if (position == m_position)
        return;
    m_position = position;
    update();
}

void TimeBar::setSelection(qint64 start, qint64 length) {
    start = std::clamp<qint64>(start, 0, m_duration);
    // Relies on start being clamped already, so the upper bound is not negative. With a duration
    // of 1000, start 900 and length 300 become 900 and 100.
    length = std::clamp<qint64>(length, 0, m_duration - start);
    m_selectionStart = length > 0 ? start : 0;
    m_selectionLength = length;
    update();
}

QRect TimeBar::groove() const {
    const int h = 6;
    // At least one pixel wide, because timeAt() divides by this width.
    return QRect(kMargin, (height() - h) / 2, std::max(1, width() - 2 * kMargin), h);
}

qint64 TimeBar::timeAt(int x) const {
    const QRect g = groove();
    if (m_duration <= 0)
        return 0;
    // In a widget 208 wide the groove starts at 4 and is 200 wide: x = 54 gives 0.25, or 250 of
    // 1000. A drag beyond either end stops at 0 or the duration.
    const double f = std::clamp(double(x - g.left()) / g.width(), 0.0, 1.0);
    return qint64(std::llround(f * double(m_duration)));
}

int TimeBar::xOf(qint64 time) const {
    const QRect g = groove();
    if (m_duration <= 0)
        return g.left();
    return g.left() + int(std::lround(double(time) / double(m_duration) * g.width()));
}

void TimeBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect g = groove();
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(g, 2, 2);
    if (hasSelection()) {
        // A selection too short for a pixel is still drawn one pixel wide.
        const int x0 = xOf(m_selectionStart), x1 = xOf(m_selectionStart + m_selectionLength);
        p.fillRect(QRect(x0, g.top(), std::max(1, x1 - x0), g.height()), palette().color(QPalette::Highlight));
    }
    if (isEnabled() && m_duration > 0) {
        const int x = xOf(m_position);
        p.setPen(palette().color(QPalette::Shadow));
        p.setBrush(palette().color(QPalette::Button));
        p.drawRect(QRect(x - 3, g.top() - 4, 6, g.height() + 8));
    }
}

void TimeBar::dragTo(int x) {
    const qint64 t = timeAt(x);
    if (m_selecting) {
        // Works on both sides of the anchor: from 400 back to 250, the selection starts at 250
        // with length 150.
        setSelection(std::min(m_anchor, t), std::abs(t - m_anchor));
        emit selectionEdited();
    }
    emit positionRequested(t);
}

void TimeBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || m_duration <= 0) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_selecting = m_selectingAllowed && (event->modifiers() & Qt::ShiftModifier);
    // Taken before dragTo() requests a new position, so a Shift-drag selects from where the knob
    // stood at the press.
    m_anchor = m_position;
    dragTo(event->position().toPoint().x());
}

void TimeBar::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragging)
        dragTo(event->position().toPoint().x());
}

void TimeBar::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragging)
        dragTo(event->position().toPoint().x());
    // Cleared after the last dragTo(), which still needs m_selecting to settle the selection.
    m_dragging = false;
    m_selecting = false;
}

} // namespace QtKit
