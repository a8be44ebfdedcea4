/*
 * Compares a built Window1 with the layout table that Controls() returns, then pins what the table
 * does not hold: window flags, timer and threads, lists, and texts at rest. The table's rows reach
 * the live widgets in two ways, by object name and through each row's member accessor, and the
 * first test proves that both lead to the same widget. Most tests construct their own Window1
 * without opening it, so they see the constructor's state; the link label test goes through
 * openWindow() because it looks at what opening changes. Tests that ask isVisible() and expect
 * true call show() first and select the page they need.
 */
#include "support/appfixture.h"

#include "app/custombutton.h"
#include "app/linklabel.h"
#include "app/tabpanel.h"
#include "app/window1_layout.h"
#include "app/windowthread.h"
#include "medialist/joblistview.h"
#include "qtkit/exporters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Window1Layout;

namespace {

// Tells whether a widget's class fits the kind its table row gives, each cast turning into true
// when it succeeds. Two kinds need more than a cast: a plain Label must not also be a LinkLabel,
// and the two combo kinds differ only in isEditable(), so an editable QComboBox is a ComboBox and
// never a PopupMenu. A kind with no case here ends at the final false, so a new kind needs its own
// line or its controls fail the test.
bool isOfKind(QWidget *w, Kind kind) {
    auto *combo = qobject_cast<QComboBox *>(w);
    switch (kind) {
    case Kind::GroupBox: return qobject_cast<QGroupBox *>(w);
    case Kind::Label: return qobject_cast<QLabel *>(w) && !qobject_cast<LinkLabel *>(w);
    case Kind::LinkLabel: return qobject_cast<LinkLabel *>(w);
    case Kind::PopupMenu: return combo && !combo->isEditable();
    case Kind::ComboBox: return combo && combo->isEditable();
    case Kind::BevelButton: return qobject_cast<QPushButton *>(w);
    case Kind::TextField: return qobject_cast<QLineEdit *>(w);
    case Kind::CheckBox: return qobject_cast<QCheckBox *>(w);
    case Kind::Slider: {
        auto *s = qobject_cast<QSlider *>(w);
        return s && s->orientation() == Qt::Horizontal;
    }
    case Kind::CustomButton: return qobject_cast<CustomButton *>(w);
    case Kind::TabPanel: return qobject_cast<TabPanel *>(w);
    case Kind::ListBox: return qobject_cast<JobListView *>(w);
    case Kind::TreeList: return qobject_cast<QTreeWidget *>(w);
    case Kind::MoviePlayer: return qobject_cast<MoviePlayer *>(w);
    case Kind::ProgressBar: return qobject_cast<QProgressBar *>(w);
    }
    return false;
}

// Reads the caption from whichever property the widget's class keeps it in, a group box using its
// title. Classes not tried here, such as combo boxes and sliders, give an empty string, so their
// table rows pass only when their text is empty too.
QString shownText(QWidget *w) {
    if (auto *l = qobject_cast<QLabel *>(w)) return l->text();
    if (auto *b = qobject_cast<QPushButton *>(w)) return b->text();
    if (auto *c = qobject_cast<QCheckBox *>(w)) return c->text();
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *g = qobject_cast<QGroupBox *>(w)) return g->title();
    return QString();
}

} // namespace

// Adds nothing to AppTest; it gives these tests a suite name of their own. GoogleTest makes a new
// fixture object for each test, so no test inherits a window from the one before.
class Window1Test : public AppTest {};

// The window is built from the layout table: each control is where the table
// puts it, of its kind, with its items, initial value and state.
TEST_F(Window1Test, EveryControlStandsAsTheLayoutGivesIt) {
    // Neither opened nor shown, so all that is read below is what construction left.
    Window1 w;
    QWidget *content = w.Content();
    // Adding a row to the table or removing one means changing this number too.
    EXPECT_EQ(Controls().size(), 154u);
    for (const Control &c : Controls()) {
        const QList<QWidget *> found = content->findChildren<QWidget *>(c.name);
        // Exactly one match is required: none would leave first() without an element, and two
        // would mean that a name no longer identifies a control.
        ASSERT_EQ(found.size(), 1) << c.name.toStdString();
        QWidget *control = found.first();
        const std::string name = c.name.toStdString();
        EXPECT_EQ(c.member.get(w), control) << name;
        EXPECT_TRUE(isOfKind(control, c.kind)) << name;
        // Controls may sit inside pages and groups, where their own position is relative to the
        // parent. Mapping their corner to the content widget gives the coordinates the table uses.
        EXPECT_EQ(QRect(control->mapTo(content, QPoint(0, 0)), control->size()), c.geometry) << name;

        // Page and group.
        if (c.page > 0) {
            // Pages count from 1 here and in the table, while the tab index counts from 0. Page 0
            // marks a control that stands outside the panel, as the next branch checks.
            EXPECT_TRUE(w.TabPanel1->Page(c.page)->isAncestorOf(control)) << name;
        } else if (control != w.TabPanel1) {
            EXPECT_FALSE(w.TabPanel1->isAncestorOf(control)) << name;
        }
        // The parent is checked only when the row names one; other rows are held to their page
        // alone.
        if (!c.parent.isEmpty()) {
            EXPECT_EQ(control->parentWidget()->objectName(), c.parent) << name;
        }

        // Caption, items, initial value and state.
        if (c.kind == Kind::TabPanel) {
            QStringList captions;
            for (int i = 0; i < w.TabPanel1->count(); ++i)
                captions << w.TabPanel1->tabText(i);
            EXPECT_EQ(captions, PageCaptions());
            EXPECT_EQ(w.TabPanel1->currentIndex(), 0);
        } else if (control == w.EditField2) {
            // Until the opening puts the chosen folder there.
            EXPECT_EQ(w.EditField2->text(), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        } else if (c.kind != Kind::ListBox && c.kind != Kind::TreeList) {
            EXPECT_EQ(shownText(control), c.text) << name;
        }
        if (auto *popup = qobject_cast<QComboBox *>(control)) {
            QStringList items;
            for (int i = 0; i < popup->count(); ++i)
                items << popup->itemText(i);
            EXPECT_EQ(items, c.items) << name;
            // A row's start value counts only if such an item exists. With no items and value 0, 0
            // < 0 is false and the expected index is -1; with three items and value 2, it is 2.
            EXPECT_EQ(popup->currentIndex(), c.value < popup->count() ? c.value : -1) << name;
        }
        if (auto *slider = qobject_cast<QSlider *>(control)) {
            EXPECT_EQ(slider->minimum(), c.minimum) << name;
            EXPECT_EQ(slider->maximum(), c.maximum) << name;
            EXPECT_EQ(slider->value(), c.value) << name;
            EXPECT_EQ(slider->singleStep(), 1) << name;
            EXPECT_EQ(slider->pageStep(), 20) << name;
            // Without tracking, a drag reports its new value on release and not at each step.
            EXPECT_FALSE(slider->hasTracking()) << name;
        }
        if (auto *box = qobject_cast<QCheckBox *>(control)) {
            EXPECT_EQ(box->isChecked(), bool(c.flags & Checked)) << name;
        }
        if (auto *button = qobject_cast<QPushButton *>(control)) {
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << name;
            EXPECT_EQ(button->icon().isNull(), c.icon == Icon::None) << name;
        }
        if (auto *label = qobject_cast<QLabel *>(control)) {
            const int size = label->font().pixelSize();
            // Both sides are compared in pixels. pixelSize() gives -1 for a font sized in points,
            // so the window font and the label fonts have to be set in pixels for this to tell
            // them apart.
            if (c.flags & SmallText) {
                EXPECT_LT(size, Window1::WindowFont().pixelSize()) << name;
            } else {
                EXPECT_EQ(size, Window1::WindowFont().pixelSize()) << name;
            }
        }
        // isHidden() is asked because the window is not shown: isVisible() would be false for
        // every control, whereas isHidden() reflects the control's own state.
        EXPECT_EQ(control->isHidden(), bool(c.flags & Hidden)) << name;
        // Qt also sets this attribute on the children of a disabled widget, so a control inside a
        // disabled group needs the flag in its own row.
        EXPECT_EQ(control->testAttribute(Qt::WA_Disabled), bool(c.flags & Disabled)) << name;
        EXPECT_EQ(control->toolTip(), c.helpTag) << name;
    }
}

// Covers what the table has no column for: the frame, the timer and threads, which must exist but
// be idle after construction, and the settings of the two lists and the player.
TEST_F(Window1Test, WindowFrameAndNonVisualParts) {
    Window1 w;
    EXPECT_EQ(w.objectName(), QStringLiteral("Window1"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vantrelo"));
    EXPECT_EQ(w.Content()->size(), QSize(942, 702));
    // With this constraint the layout holds the window at its size hint, which is why the minimum
    // and maximum sizes agree once it is shown.
    EXPECT_EQ(w.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.show();
    EXPECT_EQ(w.minimumSize(), w.maximumSize()); // it cannot be resized
    EXPECT_FALSE(w.QTPlg_isConfig);

    EXPECT_EQ(w.Timer1->objectName(), QStringLiteral("Timer1"));
    EXPECT_EQ(w.Timer1->interval(), 100);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Thread1->objectName(), QStringLiteral("Thread1"));
    EXPECT_EQ(w.RefreshPicThread->objectName(), QStringLiteral("RefreshPicThread"));
    EXPECT_FALSE(w.Thread1->isRunning());
    EXPECT_FALSE(w.RefreshPicThread->isRunning());

    // The job list: three columns, no rows, 32-pixel rows, several rows at once.
    EXPECT_EQ(w.ListBox1->Rows()->columnCount(), 3);
    EXPECT_EQ(w.ListBox1->Rows()->ListCount(), 0);
    EXPECT_EQ(w.ListBox1->DefaultRowHeight(), 32);
    EXPECT_EQ(w.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.ListBox1->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_FALSE(w.ListBox1->header()->isHidden());
    // The media information tree: one column, no heading, one row at a time.
    EXPECT_EQ(w.Listbox2->columnCount(), 1);
    EXPECT_TRUE(w.Listbox2->isHeaderHidden());
    EXPECT_EQ(w.Listbox2->topLevelItemCount(), 0);
    EXPECT_EQ(w.Listbox2->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(w.Listbox2->dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_EQ(w.MoviePlayer1->objectName(), QStringLiteral("MoviePlayer1"));
    EXPECT_TRUE(w.MoviePlayer1->isVisible());
    // The player shows no movie and plays nothing by itself.
    EXPECT_EQ(w.MoviePlayer1->movie(), nullptr);
    EXPECT_FALSE(w.MoviePlayer1->isPlaying());
    EXPECT_TRUE(w.MoviePlayer1->speakerVisible());
    EXPECT_TRUE(w.MoviePlayer1->stepButtonsVisible());
    EXPECT_FALSE(w.ProgressDVD->isVisible());
    EXPECT_EQ(w.ProgressDVD->maximum(), 100);
    EXPECT_EQ(w.ProgressDVD->value(), 0);
    // Along the bottom edge.
    EXPECT_EQ(w.ProgressDVD->geometry().bottom() + 1, 702);
}

// The states the layout's readers rely on, as the user first sees them.
TEST_F(Window1Test, InitialStatesOfThePages) {
    Window1 w;
    // AVC H.264 page, before the opening restores anything.
    EXPECT_EQ(w.x264_dimension->currentText(), QStringLiteral("320p (Mobile)"));
    // Construction does not derive these two fields from the size pop-up, which already has a
    // choice of its own; each start value is pinned separately.
    EXPECT_EQ(w.x264_dimension_W->text(), QStringLiteral("640"));
    EXPECT_EQ(w.x264_dimension_h->text(), QStringLiteral("480"));
    EXPECT_EQ(w.x264_mode->currentText(), QStringLiteral("2 passes"));
    EXPECT_EQ(w.x264_Preset->currentText(), QStringLiteral("slow"));
    EXPECT_EQ(w.x264_tune->currentText(), QStringLiteral("Aucun"));
    EXPECT_EQ(w.x264_Profile->currentText(), QStringLiteral("Automatique"));
    EXPECT_EQ(w.x264_device->currentText(), QStringLiteral("Sans"));
    EXPECT_EQ(w.x264_AudioCodec->currentText(), QStringLiteral("AAC"));
    EXPECT_EQ(w.x264_Framerate->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(w.x264_AudioBitrate->currentText(), QStringLiteral("64"));
    EXPECT_EQ(w.x264_VideoBitrate->currentText(), QStringLiteral("500"));
    EXPECT_EQ(w.x264_VideoBitrate->itemText(2), QStringLiteral("100")); // not sorted
    EXPECT_EQ(w.x264_modeQP->value(), 23);
    EXPECT_FALSE(w.x264_Demuxer->isChecked());
    EXPECT_TRUE(w.x264_Quicktime->isChecked());
    // The slider already stands at 23, but its label is still blank. It is filled once the quality
    // mode is chosen, as H264ModeShowsBitrateOrQuality checks.
    EXPECT_TRUE(w.x264_modeQP_value->text().isEmpty());
    EXPECT_TRUE(w.x264_OtherOptions->isHidden());
    // Run-time filled pop-ups start empty, with no selection.
    for (QComboBox *empty : {w.Modele, w.PopupMenu3, w.PopupMenu4, w.PopupMenu6, w.PopupMenu7,
                             w.PopMenu_QTEncoder, w.PopupMenu12}) {
        EXPECT_EQ(empty->count(), 0) << empty->objectName().toStdString();
        EXPECT_EQ(empty->currentIndex(), -1) << empty->objectName().toStdString();
    }
    // The two QuickTime pages' item lists start on their first row.
    EXPECT_EQ(w.PopupMenu8->currentText(), QStringLiteral("pcm 16 bits"));
    EXPECT_EQ(w.PopupMenu11->currentText(), QStringLiteral("pcm 16 bits"));
    EXPECT_EQ(w.PopupMenu9->currentText(), QStringLiteral("Source"));
    EXPECT_EQ(w.PopupMenu10->currentText(), QStringLiteral("Source"));
    // Pairs that fall into step at the first Action of their check box.
    EXPECT_FALSE(w.Make_ISO->isChecked());
    EXPECT_FALSE(w.ISO_Name->isHidden());
    EXPECT_FALSE(w.Premux->isChecked());
    EXPECT_FALSE(w.StaticText22->isHidden());
    EXPECT_TRUE(w.PopupMenu2->isHidden());
    EXPECT_EQ(w.Change_name->text(), QStringLiteral("%S"));
    EXPECT_EQ(w.ISO_Name->text(), QStringLiteral("Vantrelo"));
    EXPECT_TRUE(w.otherparam->text().isEmpty());
    EXPECT_EQ(w.ARDVD->currentText(), QStringLiteral("16:9"));
    EXPECT_EQ(w.Slider1->value(), 100);
    EXPECT_EQ(w.Slider2->value(), 100);
    EXPECT_EQ(w.Title_size->value(), 10);
    EXPECT_EQ(w.CustomButton1->buttoncolor, QColor(0, 0, 0));
    EXPECT_TRUE(w.CustomButton1->buttontext.isEmpty());
    EXPECT_EQ(w.CustomButton1->focusPolicy(), Qt::NoFocus);
    // Hidden and never shown by anything.
    EXPECT_TRUE(w.BevelButton12->isHidden());
    EXPECT_TRUE(w.Btn_Copy->isHidden());
    EXPECT_TRUE(w.BevelButton10->isHidden());
}

// Only the current page's controls show; the right column and the progress
// bar stay whatever the page.
TEST_F(Window1Test, PagesShowOnlyTheirOwnControls) {
    Window1 w;
    // isVisible() is true only when all ancestors are shown as well, so the window has to be up
    // before the loop.
    w.show();
    // Controls on different pages share this exact rectangle, and they are recognised below by
    // comparing geometry, not by name. Moving those buttons in the table means changing this
    // rectangle, or the count stays at 0 and the check passes without testing anything.
    const QRect bigButton(775, 568, 119, 67);
    const QRect listRect = w.Listbox2->geometry();
    const QRect playerRect = w.MoviePlayer1->geometry();
    for (int page = 1; page <= 7; ++page) {
        w.TabPanel1->setCurrentIndex(page - 1);
        int bigShown = 0;
        for (const Control &c : Controls()) {
            QWidget *control = c.member.get(w);
            if (c.page > 0) {
                // Both conditions must hold. With page 3 in front, an unflagged page 3 control
                // shows, while a page 3 control flagged Hidden and any page 4 control do not.
                EXPECT_EQ(control->isVisible(), c.page == page && !(c.flags & Hidden))
                    << c.name.toStdString() << " on page " << page;
            }
            if (c.geometry == bigButton && control->isVisible())
                ++bigShown;
        }
        // At most one, since a page may have no button in that place.
        EXPECT_LE(bigShown, 1) << page;
        EXPECT_TRUE(w.Listbox2->isVisible());
        EXPECT_TRUE(w.MoviePlayer1->isVisible());
        EXPECT_FALSE(w.ProgressDVD->isVisible());
        EXPECT_EQ(w.Listbox2->geometry(), listRect);
        EXPECT_EQ(w.MoviePlayer1->geometry(), playerRect);
    }
    // Disabling the panel disables what its pages hold.
    w.TabPanel1->setEnabled(false);
    EXPECT_FALSE(w.BevelButton1->isEnabled());
    EXPECT_FALSE(w.x264_mode->isEnabled());
}

// The window's opening raises the controls' own opening: the link label
// takes its colours.
TEST_F(Window1Test, OpeningGivesTheLinkLabelItsColours) {
    Window1 *w = openWindow();
    LinkLabel *link = w->x264_VideoBitrate_lbl;
    EXPECT_EQ(link->TextColor(), QColor(0x43, 0xA0, 0xEA));
    EXPECT_EQ(link->HoverColor, QColor(0xFF, 0x89, 0x41));
    EXPECT_TRUE(link->Link.isEmpty());
    // The exporter popup's opening shows its exporter's settings.
    ASSERT_TRUE(w->pExporter);
    EXPECT_EQ(w->StaticText44->text(), w->pExporter->settingsAsString());
}

// The H.264 page shows either the bitrate and profile or the quality slider
// with its value, as the mode asks.
TEST_F(Window1Test, H264ModeShowsBitrateOrQuality) {
    Window1 w;
    w.show();
    // Index 6 is page 7, which holds the H.264 controls. On another page they would all be
    // invisible whatever the mode.
    w.TabPanel1->setCurrentIndex(6);
    struct Case {
        const char *mode;
        bool bitrate;
    };
    // The window starts in "2 passes", so the first case is a real change, and each later case
    // differs from the one before it. That matters because choosing the current item again emits
    // no change signal, and nothing here calls the handler directly.
    for (const Case &c : {Case{"Qualité", false}, Case{"Débit vidéo", true}, Case{"Constant", false},
                          Case{"3 passes", true}, Case{"2 passes", true}}) {
        // On a pop-up that is not editable, a text matching no item leaves the selection as it
        // was, so these names must equal the items letter for letter, accents included.
        w.x264_mode->setCurrentText(QString::fromUtf8(c.mode));
        EXPECT_EQ(w.x264_VideoBitrate->isVisible(), c.bitrate) << c.mode;
        EXPECT_EQ(w.x264_VideoBitrate_lbl->isVisible(), c.bitrate) << c.mode;
        EXPECT_EQ(w.x264_Profile->isVisible(), c.bitrate) << c.mode;
        EXPECT_EQ(w.x264_Profile_lbl->isVisible(), c.bitrate) << c.mode;
        EXPECT_EQ(w.x264_modeQP->isVisible(), !c.bitrate) << c.mode;
        EXPECT_EQ(w.x264_modeQP_lbl->isVisible(), !c.bitrate) << c.mode;
        EXPECT_EQ(w.x264_modeQP_value->isVisible(), !c.bitrate) << c.mode;
    }
    // The loop ended in "2 passes", so the quality mode is chosen again before its label is read.
    // The slider has not moved, hence 23.
    w.x264_mode->setCurrentText(QStringLiteral("Qualité"));
    EXPECT_EQ(w.x264_modeQP_value->text(), QStringLiteral("23"));
    // Setting the value from code emits valueChanged even with tracking off, so the label follows
    // at once without a drag.
    w.x264_modeQP->setValue(18);
    EXPECT_EQ(w.x264_modeQP_value->text(), QStringLiteral("18"));
}
