#pragma once
// The main window's busy and idle looks while a job runs on the event loop.
// Both functions take the NEW enabled state: false makes busy, true idle.
// Idle gives each control back the state it had when it was made busy (a
// control that was off stays off); one never made busy is switched on.

class QWidget;

namespace Module1 {

// Wait cursor, and the tabs, the import and settings groups, both lists and
// the whole menu bar disabled (false); arrow cursor and all enabled (true).
void deActivate_Windows(bool enabled);

// Every control of the window (its named widgets), not the window itself, its
// cursor or the menu bar.
void Disabled(QWidget *window, bool enabled);

// The window's own enabling of a control (a list that has come, a choice
// that allows it): outside a busy spell at once; during one the control stays
// off and the spell's end gives it this state, not the one from before.
void SetEnabled(QWidget *control, bool enabled);

// Makes the main window busy for its lifetime, so that a job that fails or
// returns early never leaves it disabled.
class BusyWindow {
public:
    enum class Mode { Blocks, EveryControl };
    explicit BusyWindow(Mode mode = Mode::Blocks);
    ~BusyWindow();
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

private:
    Mode m_mode;
};

} // namespace Module1
