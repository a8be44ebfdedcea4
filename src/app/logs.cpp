/*
 * Shows a list in its own top-level window and empties it on a double-click, caught by an event
 * filter on the list's viewport. The guarded pointer clears itself when closing deletes the
 * window, which lets instance() build another.
 */
#include "app/logs.h"

#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>

QPointer<logs> logs::s_instance;

logs *logs::instance() {
    if (!s_instance) {
        s_instance = new logs;
        s_instance->show();
    }
    return s_instance;
}

logs::logs(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("logs"));
    setWindowTitle(QStringLiteral("Logs View"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(371, 458);

    logview = new QListWidget(this);
    logview->setObjectName(QStringLiteral("logview"));
    logview->setSelectionMode(QAbstractItemView::SingleSelection);
    logview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    logview->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    logview->setDragEnabled(false);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    logview->setFont(courier);
    // Kept at 12 pixels from the sides and 14 from the top and bottom
    // whatever the window's size.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 14, 12, 14);
    layout->addWidget(logview);

    // A double-click anywhere in the list, on a row or not.
    logview->viewport()->installEventFilter(this);
}

bool logs::eventFilter(QObject *watched, QEvent *event) {
    // An item view receives its mouse events through its viewport, so a filter on the list itself
    // would miss them.
    if (watched == logview->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        logview_DoubleClick();
        // Consumed, so the list does not also treat the double-click as its own, for instance to
        // activate a row.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void logs::logview_DoubleClick() {
    logview->clear();
}
