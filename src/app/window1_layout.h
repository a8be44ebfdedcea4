#pragma once
// The main window's controls as one table: name, kind, page, enclosing group,
// geometry in content coordinates, caption or text, items, initial value and
// state. The window is built from it, in its order; tests read it too.

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
class Window1;

namespace Window1Layout {

enum class Kind {
    GroupBox,     // QGroupBox
    Label,        // QLabel
    LinkLabel,    // LinkLabel
    PopupMenu,    // QComboBox
    ComboBox,     // QComboBox, editable
    BevelButton,  // QPushButton
    TextField,    // QLineEdit
    CheckBox,     // QCheckBox
    Slider,       // QSlider, horizontal
    CustomButton, // CustomButton
    TabPanel,     // TabPanel
    ListBox,      // JobListView
    TreeList,     // QTreeWidget
    MoviePlayer,  // the movie player's place
    ProgressBar,  // QProgressBar
};

enum Flag : unsigned {
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    SmallText = 1u << 2,  // smaller text: the scale labels, a narrow pop-up
    Centred = 1u << 3,    // centred text
    Selectable = 1u << 4, // text selectable with the mouse
    MultiLine = 1u << 5,  // wrapped text, from the top
    Checked = 1u << 6,
};

enum class Icon { None, Quicktime, DvdDisc };

// Where a table row's control goes in the Window1 object.
struct MemberRef {
    std::function<void(Window1 &, QWidget *)> assign;
    std::function<QWidget *(const Window1 &)> get;
    MemberRef() = default;
    template <class W>
    MemberRef(W *Window1::*member)
        : assign([member](Window1 &w, QWidget *c) { w.*member = qobject_cast<W *>(c); }),
          get([member](const Window1 &w) -> QWidget * { return w.*member; }) {}
};

struct Control {
    MemberRef member{};
    QString name{};
    Kind kind = Kind::Label;
    int page = 0;     // 0 outside the tab panel, else 1 to 7
    QString parent{}; // the enclosing group box, when there is one
    QRect geometry{}; // left, top, width, height in content coordinates
    QString text{};   // caption, initial text or tab captions joined by "\n"
    QStringList items{};
    int value = 0;    // initial row of a popup (-1 none), value of a slider
    int minimum = 0;  // slider range
    int maximum = 0;
    unsigned flags = 0;
    QString helpTag{};
    Icon icon = Icon::None;
};

// Every control, in the order the window builds them.
const std::vector<Control> &Controls();
// The control of that name; nullptr when the table has none.
const Control *Find(const QString &name);
// The tab panel's page captions, page 1 first.
QStringList PageCaptions();

} // namespace Window1Layout
