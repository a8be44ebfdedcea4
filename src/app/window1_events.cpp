// Binding of the main window's control events to its handler methods.

#include "app/custombutton.h"
#include "app/linklabel.h"
#include "app/tabpanel.h"
#include "app/window1.h"
#include "medialist/joblistview.h"
#include "panels/popupexit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// Runs a function on the events of one widget; it returns true to consume one.
class EventHook : public QObject {
public:
    // The hook is a child of its target, so Qt deletes the two together and callers need not keep
    // the pointer that new gives them. The handler gets the target's events of every type and must
    // test the type before it casts.
    EventHook(QObject *target, std::function<bool(QEvent *)> handler)
        : QObject(target), m_handler(std::move(handler)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }

private:
    std::function<bool(QEvent *)> m_handler;
};

// A key as the key handlers receive it: the typed text, or the control
// character that stands for a key without text.
QString keyText(const QKeyEvent *event) {
    // The key code is tested before the text, since the text that comes with keys such as Delete
    // or the arrows may vary with the platform. Modifiers are not looked at: Shift+Left and Left
    // both give 0x1c.
    switch (event->key()) {
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Delete: return QString(QChar(0x7f));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Escape: return QString(QChar(0x1b));
    case Qt::Key_Home: return QString(QChar(0x01));
    case Qt::Key_End: return QString(QChar(0x04));
    case Qt::Key_PageUp: return QString(QChar(0x0b));
    case Qt::Key_PageDown: return QString(QChar(0x0c));
    case Qt::Key_Left: return QString(QChar(0x1c));
    case Qt::Key_Right: return QString(QChar(0x1d));
    case Qt::Key_Up: return QString(QChar(0x1e));
    case Qt::Key_Down: return QString(QChar(0x1f));
    default: return event->text();
    }
}

// Only presses count, and a key held down sends repeated presses, so the handler can run many
// times for one key. A handler that answers true keeps the key from the widget; false lets the
// widget treat it as usual.
void onKeyDown(QWidget *w, std::function<bool(const QString &)> handler) {
    new EventHook(w, [handler](QEvent *e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const QString key = keyText(static_cast<QKeyEvent *>(e));
        // The emptiness test comes first, so a handler may read the first character without
        // checking the length. Shift pressed alone has no text, for example, and goes straight on
        // to the widget.
        return !key.isEmpty() && handler(key);
    });
}

// A contextual menu or a popup list opening over a field does not take the
// user out of it.
void onLostFocus(QWidget *w, std::function<void()> handler) {
    new EventHook(w, [handler](QEvent *e) {
        // The type is tested before the cast, which is valid for focus events alone. Reasons other
        // than a popup count as leaving, even a switch to another window, so the handler can run
        // before the user has moved to another field.
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
            handler();
        return false;
    });
}

void onMouseExit(QWidget *w, std::function<void()> handler) {
    if (auto *popup = qobject_cast<QComboBox *>(w)) {
        Panels::OnPopupExit(popup, std::move(handler));
        // The handler has been moved out above, so going on to the hook would bind an empty
        // function.
        return;
    }
    new EventHook(w, [handler](QEvent *e) {
        if (e->type() == QEvent::Leave)
            handler();
        return false;
    });
}

// A contextual menu that the window's handlers build and answer. A text field
// whose handler offers nothing keeps its usual editing menu.
void onContextualMenu(QWidget *w, std::function<bool(QMenu *, int, int)> construct,
                      std::function<bool(QAction *)> action) {
    // With this policy the widget emits a signal instead of opening its own menu, which is why a
    // text field's editing menu has to be made by hand below.
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w, &QWidget::customContextMenuRequested, w, [w, construct, action](QPoint pos) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        // A scroll area reports the position in its viewport's coordinates, so mapping it through
        // the widget itself would shift the menu by the frame. The build handler gets the unmapped
        // position.
        const QPoint global = area ? area->viewport()->mapToGlobal(pos) : w->mapToGlobal(pos);
        QMenu menu(w);
        construct(&menu, pos.x(), pos.y());
        // What the menu holds decides here; the result of construct is ignored.
        if (menu.isEmpty()) {
            if (auto *field = qobject_cast<QLineEdit *>(w)) {
                std::unique_ptr<QMenu> standard(field->createStandardContextMenu());
                standard->exec(global);
            }
            return;
        }
        // exec waits until the menu closes and gives null when nothing was chosen, and the handler
        // then does not run. The menu outlives the call, so the action is still valid in it.
        if (QAction *hit = menu.exec(global))
            action(hit);
    });
}

} // namespace

// Must run after the controls exist, and once per window: a second call would connect the handlers
// again and run them twice per event. Changes that code makes after this call reach the handlers
// like the user's own.
void Window1::bindHandlers() {
    auto click = [this](QPushButton *b, void (Window1::*h)()) {
        connect(b, &QPushButton::clicked, this, h);
    };
    // The signal comes whenever the index changes, by the user or by code: when TabPanel1_Change
    // switches Extension to MP4, Extension_Change runs. Setting the index the popup already has
    // sends nothing.
    auto change = [this](QComboBox *p, void (Window1::*h)()) {
        connect(p, &QComboBox::currentIndexChanged, this, h);
    };
    // Also sent when code calls setChecked with a new state, which is why CheckBox1_Open blocks
    // the box's signals while it restores that state.
    auto toggled = [this](QCheckBox *c, void (Window1::*h)()) {
        connect(c, &QCheckBox::toggled, this, h);
    };
    auto valueChanged = [this](QSlider *s, void (Window1::*h)()) {
        connect(s, &QSlider::valueChanged, this, h);
    };
    auto mouseExit = [this](QWidget *w, void (Window1::*h)()) { onMouseExit(w, [this, h] { (this->*h)(); }); };
    auto lostFocus = [this](QWidget *w, void (Window1::*h)()) { onLostFocus(w, [this, h] { (this->*h)(); }); };
    auto keyDown = [this](QWidget *w, bool (Window1::*h)(const QString &)) {
        onKeyDown(w, [this, h](const QString &key) { return (this->*h)(key); });
    };
    auto contextual = [this](QWidget *w, bool (Window1::*build)(QMenu *, int, int),
                             bool (Window1::*act)(QAction *)) {
        onContextualMenu(
            w, [this, build](QMenu *m, int x, int y) { return (this->*build)(m, x, y); },
            [this, act](QAction *a) { return (this->*act)(a); });
    };

    // Import group
    click(BevelButton5, &Window1::BevelButton5_Action);
    click(BevelButton7, &Window1::BevelButton7_Action);
    click(BevelButton8, &Window1::BevelButton8_Action);
    // Conversion settings group
    change(Codec_video, &Window1::Codec_video_Change);
    change(Categorie, &Window1::Categorie_Change);
    change(Modele, &Window1::Modele_Change);
    change(Extension, &Window1::Extension_Change);
    mouseExit(Codec_video, &Window1::Codec_video_MouseExit);
    mouseExit(Resolution, &Window1::Resolution_MouseExit);
    mouseExit(Bitrate_video, &Window1::Bitrate_video_MouseExit);
    mouseExit(Framerate, &Window1::Framerate_MouseExit);
    mouseExit(Aspect_ratio, &Window1::Aspect_ratio_MouseExit);
    mouseExit(Codec_audio, &Window1::Codec_audio_MouseExit);
    mouseExit(Sample_rate, &Window1::Sample_rate_MouseExit);
    mouseExit(Bitrate_audio, &Window1::Bitrate_audio_MouseExit);
    // Job list
    connect(ListBox1, &QAbstractItemView::doubleClicked, this, &Window1::ListBox1_DoubleClick);
    // The selection model belongs to the model the list shows now. Giving the list another model
    // later would replace it, and this connection would stay on the old one.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Window1::ListBox1_Change);
    ListBox1->SetCellPainter([this](QPainter *g, const QStyleOptionViewItem &option,
                                    const QModelIndex &cell) {
        return ListBox1_CellTextPaint(g, option, cell);
    });
    keyDown(ListBox1, &Window1::ListBox1_KeyDown);
    contextual(ListBox1, &Window1::ListBox1_ConstructContextualMenu,
               &Window1::ListBox1_ContextualMenuAction);
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    // Tab panel
    connect(TabPanel1, &QTabWidget::currentChanged, this, &Window1::TabPanel1_Change);
    // "Conversion par lot"
    click(BevelButton1, &Window1::BevelButton1_Action);
    click(BevelButton2, &Window1::BevelButton2_Action);
    click(BevelButton9, &Window1::BevelButton9_Action);
    click(BevelButton12, &Window1::BevelButton12_Action);
    click(Btn_Copy, &Window1::Btn_Copy_Action);
    lostFocus(Change_name, &Window1::Change_name_LostFocus);
    contextual(Change_name, &Window1::Change_name_ConstructContextualMenu,
               &Window1::Change_name_ContextualMenuAction);
    contextual(otherparam, &Window1::otherparam_ConstructContextualMenu,
               &Window1::otherparam_ContextualMenuAction);
    toggled(CheckBox1, &Window1::CheckBox1_Action);
    // "Quicktime"
    click(BevelButton10, &Window1::BevelButton10_Action);
    // "Quicktime Direct"
    click(BevelButton13, &Window1::BevelButton13_Action);
    click(BevelButton14, &Window1::BevelButton14_Action);
    change(PopMenu_QTEncoder, &Window1::PopMenu_QTEncoder_Change);
    // "Joindre et convertir"
    click(BevelButton11, &Window1::BevelButton11_Action);
    lostFocus(video_width, &Window1::video_width_LostFocus);
    keyDown(video_width, &Window1::video_width_KeyDown);
    lostFocus(video_height, &Window1::video_height_LostFocus);
    keyDown(video_height, &Window1::video_height_KeyDown);
    change(PopupMenu4, &Window1::PopupMenu4_Change);
    contextual(Quicktitle, &Window1::Quicktitle_ConstructContextualMenu,
               &Window1::Quicktitle_ContextualMenuAction);
    connect(CustomButton1, &CustomButton::MouseDown, this,
            [this](int x, int y) { CustomButton1_MouseDown(x, y); });
    valueChanged(Title_PosVl, &Window1::Title_PosVl_ValueChanged);
    valueChanged(Title_PosHz, &Window1::Title_PosHz_ValueChanged);
    valueChanged(Title_size, &Window1::Title_size_ValueChanged);
    // "Création DVD-Video"
    click(BevelButton6, &Window1::BevelButton6_Action);
    toggled(Make_ISO, &Window1::Make_ISO_Action);
    // "Options"
    toggled(Premux, &Window1::Premux_Action);
    // "AVC H.264"
    change(x264_dimension, &Window1::x264_dimension_Change);
    lostFocus(x264_dimension_W, &Window1::x264_dimension_W_LostFocus);
    keyDown(x264_dimension_W, &Window1::x264_dimension_W_KeyDown);
    keyDown(x264_dimension_h, &Window1::x264_dimension_h_KeyDown);
    lostFocus(x264_dimension_h, &Window1::x264_dimension_h_LostFocus);
    change(x264_mode, &Window1::x264_mode_Change);
    change(x264_device, &Window1::x264_device_Change);
    // An editable combo box takes the keys itself and hands them to its line
    // edit directly: the filter sits on the box. The validator turns away
    // what arrives without a key (a paste, a drop).
    keyDown(x264_VideoBitrate, &Window1::x264_VideoBitrate_KeyDown);
    // The pattern admits digits or nothing, so 1500 passes and 15k does not, while an empty field
    // stays possible. The box must already be editable, since the validator goes to its line edit.
    x264_VideoBitrate->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), x264_VideoBitrate));
    valueChanged(x264_modeQP, &Window1::x264_modeQP_ValueChanged);
    connect(x264_VideoBitrate_lbl, &LinkLabel::SingleClick, this,
            &Window1::x264_VideoBitrate_lbl_SingleClick);
    click(BevelButton15, &Window1::BevelButton15_Action);
    // Media information list: a double-click opens or closes a folder
    // through its handler alone.
    Listbox2->setExpandsOnDoubleClick(false);
    connect(Listbox2, &QTreeWidget::itemDoubleClicked, this, [this] { Listbox2_DoubleClick(); });
    // Sent however the folder opens, by its arrow, the keyboard or code, so a handler that expands
    // an item itself also sets off this one.
    connect(Listbox2, &QTreeWidget::itemExpanded, this, &Window1::Listbox2_ExpandRow);
}
