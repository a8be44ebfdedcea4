/*
 * Paints a ring of fading spokes and moves the darkest one on at each timer tick, the timer
 * running only between show and hide events.
 */
#include "framework/progresswheel.h"

#include <QPainter>
#include <cmath>

namespace Framework {

static constexpr int kSpokes = 12;

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent) {
    // Twelve steps of 80 ms make a full turn in 0.96 s.
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent *) { m_timer.start(); }
void ProgressWheel::hideEvent(QHideEvent *) { m_timer.stop(); }

void ProgressWheel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale, so the wheel stays round in an oblong widget.
    const double side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = base;
        // The spoke at the current step is darkest; the others fade behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Opacity runs from 1.0 at age 0 to about 0.22 at age 11, so even the oldest spoke stays
        // visible.
        c.setAlphaF(1.0 - age / double(kSpokes) * 0.85);
        p.setPen(QPen(c, std::max(1.5, side / 12), Qt::SolidLine, Qt::RoundCap));
        const double a = i * 2 * M_PI / kSpokes;
        p.drawLine(QPointF(std::cos(a) * side * 0.22, std::sin(a) * side * 0.22),
                   QPointF(std::cos(a) * side * 0.44, std::sin(a) * side * 0.44));
    }
}

} // namespace Framework
