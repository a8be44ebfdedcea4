/*
 * Builds the main window from the layout table and keeps a pointer to the current one. The
 * constructor makes the content area, controls, timer and threads, then binds the handlers once
 * all of them exist; Open raises the opening events afterwards, and instance() does both before
 * showing the window. Drags pass one filter on enter, move and drop before Event_DropObject gets
 * them. Closing runs Event_Close first, and the destructor then releases the menu bar and waits
 * for the threads.
 */
#include "app/window1.h"

#include "app/custombutton.h"
#include "app/linklabel.h"
#include "app/menubar1.h"
#include "app/pictures.h"
#include "app/tabpanel.h"
#include "app/vantrelo.h"
#include "app/window1_layout.h"
#include "app/windowthread.h"
#include "core/filetypes.h"
#include "medialist/joblistview.h"
#include "qtkit/movieplayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

Window1 *Window1::s_instance = nullptr;

Window1::Window1(QWidget *parent) : QMainWindow(parent) {
    // The first window built becomes the current one; another built while it lives leaves the
    // pointer alone, and the destructor clears it only for the window it names.
    if (!s_instance)
        s_instance = this;
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Vantrelo"));
    // Close and minimise boxes, no zoom: the window keeps its size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    // Closing deletes the window, so it must be created with new, and pointers to it or its
    // controls must not be kept past a close.
    setAttribute(Qt::WA_DeleteOnClose);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("Window1Content"));
    m_content->setFixedSize(942, 702);
    m_content->setFont(WindowFont());
    setCentralWidget(m_content);
    // The application's menu bar serves the main window.
    if (Vantrelo *app = App())
        if (MenuBar1 *bar = app->MenuBar())
            setMenuBar(bar);
    // Holds the window at its size hint, which follows from the fixed content and the menu bar, so
    // the user can't resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Fills the control members; the line after it and the opening events dereference them.
    buildControls();
    // A placeholder until the opening puts the user's chosen folder here.
    EditField2->setText(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    // Both threads call window methods through the captured pointer, which is why the destructor
    // has to wait for them.
    Thread1 = new WindowThread([this] { Thread1_Run(); }, this);
    Thread1->setObjectName(QStringLiteral("Thread1"));
    RefreshPicThread = new WindowThread([this] { RefreshPicThread_Run(); }, this);
    RefreshPicThread->setObjectName(QStringLiteral("RefreshPicThread"));

    bindHandlers();
}

Window1::~Window1() {
    // The menu bar is the application's: it outlives the window that shows it.
    if (Vantrelo *app = App())
        if (MenuBar1 *bar = app->MenuBar(); bar && bar->parentWidget() == this)
            bar->setParent(nullptr);
    // A thread still working on the window's behalf must end before it goes.
    for (WindowThread *t : {Thread1, RefreshPicThread}) {
        if (t && t->isRunning()) {
            // The request only raises a flag; wait() then blocks until the run method returns, so
            // long work has to look at the flag for the close to be quick.
            t->requestInterruption();
            t->wait();
        }
    }
    if (s_instance == this)
        s_instance = nullptr;
}

Window1 *Window1::instance() {
    if (!s_instance) {
        auto *w = new Window1;
        // The constructor has already set s_instance, so an opening handler that calls instance()
        // gets this window instead of building a second one.
        w->Open();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            // Sized before it is centred, as the move uses half the window's size. With 1920 x
            // 1040 available at (0, 0) and a window of 942 x 726, the centres are (959, 519) and
            // (470, 362), so it goes to (489, 157).
            w->adjustSize();
            w->move(avail.center() - w->rect().center());
        }
        w->show();
    }
    return s_instance;
}

Window1 *Window1::current() {
    return s_instance;
}

void Window1::Open() {
    StaticText44_Open();
    PopupMenu3_Open();
    PopupMenu6_Open();
    PopMenu_QTEncoder_Open();
    PopupMenu12_Open();
    CheckBox1_Open();
    x264_VideoBitrate_lbl->Event_Open();
    // Last, so that what the window's own opening sets stands over what the controls' openings
    // set.
    Event_Open();
}

QFont Window1::WindowFont() {
    // The layout was drawn for a narrower system font than the desktop's:
    // the condensed face of its sans serif keeps every text whole in place.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    // In pixels, not points, so the text keeps its proportion to the fixed layout whatever the
    // screen's font resolution.
    f.setPixelSize(11);
    return f;
}

QFont Window1::SmallFont() {
    QFont f = WindowFont();
    f.setPixelSize(9);
    return f;
}

namespace {

using namespace Window1Layout;

void setButtonIcon(QPushButton *button, const QPixmap *picture, const QRect &geometry) {
    if (!picture)
        return; // the button works without its picture
    button->setIcon(QIcon(*picture));
    // Pictures are shrunk to fit but not enlarged. A button 40 high leaves room for 30: 64 x 64
    // becomes 30 x 30 and 128 x 64 becomes 30 x 15, while 60 x 20 stays as it is, since only the
    // height is tested.
    const int room = geometry.height() - 10;
    QSize size = picture->size();
    if (size.height() > room)
        size.scale(room, room, Qt::KeepAspectRatio);
    button->setIconSize(size);
}

QWidget *makeControl(const Control &c, QWidget *parent) {
    switch (c.kind) {
    case Kind::GroupBox:
        return new QGroupBox(c.text, parent);
    case Kind::Label: {
        auto *label = new QLabel(c.text, parent);
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (c.flags & Centred)
            align = Qt::AlignHCenter | Qt::AlignVCenter;
        // Tested after Centred, so a row with both flags ends up top left.
        if (c.flags & MultiLine) {
            align = Qt::AlignLeft | Qt::AlignTop;
            label->setWordWrap(true);
        }
        label->setAlignment(align);
        if (c.flags & Selectable)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        else // clicks go to whatever the label stands over
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    }
    case Kind::LinkLabel: {
        auto *label = new LinkLabel(parent);
        label->setText(c.text);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case Kind::PopupMenu:
    case Kind::ComboBox: {
        auto *popup = new QComboBox(parent);
        if (c.kind == Kind::ComboBox) {
            // Typed text stays in the edit field: Return adds no row, and without a completer Qt
            // doesn't finish it into a listed one.
            popup->setEditable(true);
            popup->setInsertPolicy(QComboBox::NoInsert);
            popup->setCompleter(nullptr);
        }
        popup->addItems(c.items);
        // A start row past the end selects nothing: value 3 with three rows gives -1, and so does
        // value 0 with an empty list.
        popup->setCurrentIndex(c.value < popup->count() ? c.value : -1);
        // A pop-up given more height than it needs is drawn at its own
        // height, centred in its place, as the platform's pop-ups are.
        const int spare = c.geometry.height() - popup->sizeHint().height();
        // A place 27 high for a pop-up that needs 22 leaves 5, split into 2 above and 3 below; a
        // single spare pixel is ignored.
        if (spare >= 2)
            popup->setStyleSheet(QStringLiteral("QComboBox { margin-top: %1px; margin-bottom: %2px; }")
                                     .arg(spare / 2)
                                     .arg(spare - spare / 2));
        return popup;
    }
    case Kind::BevelButton: {
        auto *button = new QPushButton(c.text, parent);
        // A click leaves the focus where it was, so pressing a button doesn't by itself take it
        // from a text field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        if (c.icon == Icon::Quicktime)
            setButtonIcon(button, Pictures::quicktime(), c.geometry);
        else if (c.icon == Icon::DvdDisc)
            setButtonIcon(button, Pictures::disquedvd64x(), c.geometry);
        return button;
    }
    case Kind::TextField:
        return new QLineEdit(c.text, parent);
    case Kind::CheckBox: {
        auto *box = new QCheckBox(c.text, parent);
        box->setChecked(c.flags & Checked);
        return box;
    }
    case Kind::Slider: {
        auto *slider = new QSlider(Qt::Horizontal, parent);
        // The range goes first, because QSlider clamps a value to the range in force when it is
        // set.
        slider->setRange(c.minimum, c.maximum);
        slider->setValue(c.value);
        slider->setSingleStep(1);
        slider->setPageStep(20);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setTracking(false); // the value counts when the thumb is released
        return slider;
    }
    case Kind::CustomButton:
        return new CustomButton(parent);
    case Kind::TabPanel: {
        // The row's text holds one caption per line; the first line becomes page 1, as
        // Control::page counts them.
        auto *panel = new TabPanel(c.text.split(QLatin1Char('\n')), parent);
        panel->setCurrentIndex(0);
        return panel;
    }
    case Kind::ListBox:
        return new JobListView(parent);
    case Kind::TreeList: {
        auto *tree = new QTreeWidget(parent);
        tree->setColumnCount(1);
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(true);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setDragEnabled(false);
        tree->setDragDropMode(QAbstractItemView::NoDragDrop);
        return tree;
    }
    case Kind::MoviePlayer: {
        // Shows no movie and plays nothing until one is put in and started.
        auto *player = new MoviePlayer(parent);
        player->setSpeakerVisible(true);
        player->setStepButtonsVisible(true);
        return player;
    }
    case Kind::ProgressBar: {
        auto *bar = new QProgressBar(parent);
        bar->setRange(c.minimum, c.maximum);
        bar->setValue(c.value);
        bar->setTextVisible(false);
        return bar;
    }
    }
    // Reached only by a kind without a case above. buildControls uses the result unchecked in
    // release builds, so a new kind needs its case here.
    return nullptr;
}

} // namespace

// The table's order matters: a group box must come before the controls inside it, which look it up
// among those already built, and TabPanel1 before the controls on its pages.
void Window1::buildControls() {
    QHash<QString, QWidget *> built;
    for (const Control &c : Controls()) {
        // Geometry is in content coordinates; a group box or the tab panel's
        // page surface counts from its own top-left corner.
        QWidget *container = m_content;
        QPoint origin(0, 0);
        if (!c.parent.isEmpty()) {
            container = built.value(c.parent);
            // The container's table position is in content coordinates too, so subtracting the
            // nearest one is enough even for nested boxes. A parent takes precedence over a page
            // number.
            origin = Find(c.parent)->geometry.topLeft();
        } else if (c.page > 0) {
            container = TabPanel1->Page(c.page);
            origin = Find(QStringLiteral("TabPanel1"))->geometry.topLeft();
        }
        Q_ASSERT(container);
        QWidget *w = makeControl(c, container);
        w->setObjectName(c.name);
        // A control at (30, 130) in a box at (20, 100) lands at (10, 30) inside it.
        w->setGeometry(c.geometry.translated(-origin));
        if (!c.helpTag.isEmpty())
            w->setToolTip(c.helpTag);
        if (c.flags & SmallText)
            w->setFont(SmallFont());
        if (c.flags & Disabled)
            w->setEnabled(false);
        if (c.flags & Hidden)
            w->hide();
        built.insert(c.name, w);
        // Stores the widget in the Window1 member its row names, which lets other code reach it by
        // name; the assertion reads it back.
        c.member.assign(*this, w);
        Q_ASSERT(c.member.get(*this) == w);
        // Qt holds back resize events until a widget is shown, so the page surfaces still have the
        // size from the panel's construction and must be fitted here.
        if (c.kind == Kind::TabPanel)
            TabPanel1->FitPages();
    }
}

void Window1::AcceptFileDrop(const QString &types) {
    m_dropTypes = types;
    // Empty types turn drops off altogether, folders included.
    setAcceptDrops(!types.isEmpty());
}

namespace {

// A drag the window takes: local files, at least one of an accepted type or
// a folder (the drop handler tells the user it takes no folders).
bool acceptsDrag(const QMimeData *data, const QString &types) {
    if (types.isEmpty() || !data || !data->hasUrls())
        return false;
    // One match accepts the whole drag, so the drop handler can also receive files of other types
    // and URLs that aren't local.
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir() || FileTypes1::Matches(path, types))
            return true;
    }
    return false;
}

} // namespace

void Window1::dragEnterEvent(QDragEnterEvent *event) {
    if (acceptsDrag(event->mimeData(), m_dropTypes))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Window1::dragMoveEvent(QDragMoveEvent *event) {
    // Answered again because Qt asks on every move, and a drop follows only if the latest answer
    // was yes.
    if (acceptsDrag(event->mimeData(), m_dropTypes))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Window1::dropEvent(QDropEvent *event) {
    if (!acceptsDrag(event->mimeData(), m_dropTypes)) {
        event->ignore();
        return;
    }
    Event_DropObject(event);
}

void Window1::closeEvent(QCloseEvent *event) {
    // Runs while the controls still exist, as the settings are saved from them. The base call then
    // accepts the event, so Event_Close can't keep the window open by ignoring it.
    Event_Close();
    QMainWindow::closeEvent(event);
}
