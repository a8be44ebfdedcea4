#include "core/enabling.h"

#include "medialist/joblistview.h"
#include "app/menubar1.h"
#include "app/tabpanel.h"
#include "app/window1.h"

#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

namespace Module1 {

namespace {

// A widget's own enabled flag from before a busy spell, kept on the widget:
// the end of the spell gives it back, so a control that was off stays off.
const char *const kEnabledBefore = "vantrelo_enabledBefore";

void setBusy(QWidget *widget, bool enabled) {
    if (!enabled) {
        if (!widget->property(kEnabledBefore).isValid())
            widget->setProperty(kEnabledBefore, !widget->testAttribute(Qt::WA_ForceDisabled));
        widget->setEnabled(false);
        return;
    }
    const QVariant before = widget->property(kEnabledBefore);
    widget->setProperty(kEnabledBefore, QVariant());
    widget->setEnabled(before.isValid() ? before.toBool() : true);
}

} // namespace

void SetEnabled(QWidget *control, bool enabled) {
    if (control->property(kEnabledBefore).isValid())
        control->setProperty(kEnabledBefore, enabled);
    else
        control->setEnabled(enabled);
}

void deActivate_Windows(bool enabled) {
    Window1 *w = Window1::current();
    if (!w)
        return;
    if (enabled)
        w->unsetCursor();
    else
        w->setCursor(Qt::WaitCursor);
    for (QWidget *block : {static_cast<QWidget *>(w->TabPanel1), static_cast<QWidget *>(w->GroupBox3),
                           static_cast<QWidget *>(w->GroupBox4), static_cast<QWidget *>(w->Listbox2),
                           static_cast<QWidget *>(w->ListBox1)})
        if (block)
            setBusy(block, enabled);
    setBusy(MenuBar1::instance(), enabled);
}

void Disabled(QWidget *window, bool enabled) {
    if (!window)
        return;
    // The controls are the named widgets; Qt's own inner widgets ("qt_...") follow their owner.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QMenuBar *>(control) ||
            qobject_cast<QMenu *>(control))
            continue;
        setBusy(control, enabled);
    }
}

BusyWindow::BusyWindow(Mode mode) : m_mode(mode) {
    // A job reads the codec choice, and the list must not come in the
    // middle of a busy spell, whose end puts every control back as it was.
    if (Window1 *w = Window1::current())
        w->WaitForCodecList();
    if (m_mode == Mode::Blocks)
        deActivate_Windows(false);
    else
        Disabled(Window1::current(), false);
}

BusyWindow::~BusyWindow() {
    if (m_mode == Mode::Blocks)
        deActivate_Windows(true);
    else
        Disabled(Window1::current(), true);
}

} // namespace Module1
