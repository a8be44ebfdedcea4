// The file-name mask's clean-up and the title's colour and sliders.

#include "panelfixture.h"

#include "support/dialogs.h"

#include "app/custombutton.h"
#include "core/settings.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

class FieldsTest : public PanelTest {
protected:
    void focusOut(QWidget *field, Qt::FocusReason reason) {
        QFocusEvent e(QEvent::FocusOut, reason);
        QApplication::sendEvent(field, &e);
    }
};

} // namespace

TEST_F(FieldsTest, TheMaskIsCleanedWhenTheUserLeavesIt) {
    const std::pair<const char *, const char *> cases[] = {
        {"", "%S"},
        {"%A-%M-%J", "%S"},
        {"%s_%A", "%s_%A"},            // the search ignores case
        {"%S<1>", "%S1"},
        {"\"%S\" de %A", "%S de %A"},
        {"<%S>", "%S"},
        {"%<S>", "%S"},                // not "%S" until cleaned: replaced whole
        {" %S_{Video;%Width%} ", " %S_{Video;%Width%} "},
    };
    for (const auto &[typed, cleaned] : cases) {
        SCOPED_TRACE(typed);
        w->Change_name->setText(QString::fromUtf8(typed));
        focusOut(w->Change_name, Qt::TabFocusReason);
        EXPECT_EQ(w->Change_name->text(), QString::fromUtf8(cleaned));
    }
}

// The field's own contextual menu opening does not take the user out of it:
// a mask the menu is about to complete stays as typed, selection included.
TEST_F(FieldsTest, OpeningTheMasksMenuIsNotLeavingTheField) {
    w->Change_name->setText(QStringLiteral("%A-<x>"));
    w->Change_name->setSelection(3, 3);
    focusOut(w->Change_name, Qt::PopupFocusReason);
    EXPECT_EQ(w->Change_name->text(), QStringLiteral("%A-<x>"));
    EXPECT_EQ(w->Change_name->selectedText(), QStringLiteral("<x>"));
}

TEST_F(FieldsTest, TheSwatchTakesTheChosenColourAndKeepsItOnCancel) {
    TestSupport::ScriptedDialogs dialogs;
    QColor offered;
    Framework::Script *script = Framework::CurrentScript();
    auto answer = script->color;
    // The picker opens on the present colour; then red is confirmed.
    dialogs.colors = {QColor(255, 0, 0)};
    script->color = [&](QColor &c) {
        offered = c;
        return answer(c);
    };
    w->CustomButton1->buttoncolor = QColor(10, 20, 30);
    EXPECT_FALSE(w->CustomButton1_MouseDown(3, 3));
    EXPECT_EQ(offered, QColor(10, 20, 30));
    EXPECT_EQ(w->CustomButton1->buttoncolor, QColor(255, 0, 0));
    // No answer left: the picker is cancelled.
    w->CustomButton1_MouseDown(3, 3);
    EXPECT_EQ(w->CustomButton1->buttoncolor, QColor(255, 0, 0));

    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    for (const auto &[key, value] : {std::pair{"Title_ColorR", "255"}, {"Title_ColorG", "0"}, {"Title_ColorB", "0"}})
        EXPECT_EQ(Module1::Open_PrefsSettings(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
}

// A press on the swatch, as the user makes it, opens the picker.
TEST_F(FieldsTest, APressOnTheSwatchOpensThePicker) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.colors = {QColor(0, 128, 255)};
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->CustomButton1, &press);
    EXPECT_EQ(w->CustomButton1->buttoncolor, QColor(0, 128, 255));
}

TEST_F(FieldsTest, EachSliderShowsItsOwnValueInItsHelpTag) {
    const QString horizontal = w->Title_PosHz->toolTip();
    const QString vertical = w->Title_PosVl->toolTip();
    w->Title_size->setValue(15);
    EXPECT_EQ(w->Title_size->toolTip(), QStringLiteral("15"));
    EXPECT_EQ(w->Title_PosHz->toolTip(), horizontal);
    EXPECT_EQ(w->Title_PosVl->toolTip(), vertical);
    w->Title_PosHz->setValue(100);
    w->Title_PosVl->setValue(50);
    EXPECT_EQ(w->Title_PosHz->toolTip(), QStringLiteral("100"));
    EXPECT_EQ(w->Title_PosVl->toolTip(), QStringLiteral("50"));
    EXPECT_EQ(w->Title_size->toolTip(), QStringLiteral("15"));
}
