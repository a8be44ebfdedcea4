/*
 * Stacks two arrow buttons and passes each button's click on as the widget's own signal.
 */
#include "preview/updownarrows.h"

#include <QToolButton>
#include <QVBoxLayout>

UpDownArrows::UpDownArrows(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto make = [&](Qt::ArrowType arrow, const char *name) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        // Holding a button down repeats its click, so one press can raise the signal many times.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        return button;
    };
    // The order of these calls sets the layout: up is on top.
    connect(make(Qt::UpArrow, "up"), &QToolButton::clicked, this, &UpDownArrows::Up);
    connect(make(Qt::DownArrow, "down"), &QToolButton::clicked, this, &UpDownArrows::Down);
}
