/*
 * Runs a handler once the pointer has left a combo box. One watcher filters the events of both the
 * box and its list's window: a Leave counts only while the list is hidden, and a Hide of the list
 * is looked at again a moment later, when the pointer may be elsewhere.
 */
#include "panels/popupexit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace Panels {

namespace {

class PopupExitWatcher : public QObject {
public:
    PopupExitWatcher(QComboBox *popup, std::function<void()> handler)
        : QObject(popup), m_popup(popup), m_handler(std::move(handler)) {
        popup->installEventFilter(this);
        // The list's own window, which Qt builds on first use.
        popup->view()->window()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_popup && event->type() == QEvent::Leave) {
            if (!listShown())
                m_handler();
        } else if (watched != m_popup && event->type() == QEvent::Hide) {
            // The choice made in the list is in place once the list has closed.
            QPointer<QComboBox> popup(m_popup);
            // A zero delay waits for the event loop, past the handling of the closing. The box may
            // be gone by then, hence the QPointer, and the list may have been opened again.
            QTimer::singleShot(0, this, [this, popup] {
                if (popup && !listShown() && !pointerOver())
                    m_handler();
            });
        }
        // The watcher only observes: true would keep the event from its widget.
        return false;
    }

private:
    bool listShown() const { return m_popup->view()->window()->isVisible(); }
    bool pointerOver() const { return m_popup->rect().contains(m_popup->mapFromGlobal(QCursor::pos())); }

    QComboBox *m_popup;
    std::function<void()> m_handler;
};

} // namespace

// The box owns the watcher as its parent and deletes it. A second call on the same box adds
// another watcher, so both handlers would run.
void OnPopupExit(QComboBox *popup, std::function<void()> handler) {
    new PopupExitWatcher(popup, std::move(handler));
}

} // namespace Panels
