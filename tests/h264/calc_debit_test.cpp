#include "h264/calc_debit.h"

#include "framework/seams.h"
#include "support/temphome.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Ninety minutes with 128 kbit/s of sound, at 25 frames per second.
calc_debit *open90Minutes(const QString &video = QStringLiteral("1000")) {
    return new calc_debit(video, QStringLiteral("128"), QStringLiteral("135000"),
                          QStringLiteral("5400000"));
}

void press(QLineEdit *field, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(field, &down);
}

// Holds Ctrl (the Command key) for as long as it lives.
struct CtrlHeld {
    Framework::Script script;
    CtrlHeld() {
        script.modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
        Framework::SetScript(&script);
    }
    ~CtrlHeld() { Framework::SetScript(nullptr); }
};

} // namespace

class CalcDebitTest : public TestSupport::TempHomeTest {};

// The window opens on the opener's bitrate and the size it gives; the size
// shown never rewrites the bitrate.
TEST_F(CalcDebitTest, OpensWithTheOpenersBitrateAndItsSize) {
    std::unique_ptr<calc_debit> w(open90Minutes());
    EXPECT_EQ(w->Debit->text(), QStringLiteral("1000"));
    EXPECT_EQ(w->Taille->text(), QStringLiteral("744"));
    EXPECT_EQ(calc_debit::Debit_audio, 128);
    EXPECT_EQ(calc_debit::framecount, 135000);
    EXPECT_EQ(calc_debit::duree_en_ms, 5400000);
    EXPECT_FALSE(calc_debit::valider);
    // The window as laid out.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Débit/Taille"));
    EXPECT_EQ(w->size(), QSize(299, 130));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Débit binaire"));
    EXPECT_EQ(w->BevelButton3->text(), QStringLiteral("Taille en Mo"));
    EXPECT_EQ(w->BevelButton1->text(), QStringLiteral("OK"));
    EXPECT_EQ(w->BevelButton2->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(w->Debit->geometry(), QRect(160, 14, 119, 22));
    EXPECT_EQ(w->Taille->geometry(), QRect(160, 48, 119, 22));
    EXPECT_EQ(w->BevelButton1->focusPolicy(), Qt::NoFocus);
}

// Each edit of one field rewrites the other once, in both directions.
TEST_F(CalcDebitTest, WorkedExamplesOfTheTwoDirections) {
    struct Case {
        const char *field;  // "Taille" or "Debit"
        const char *typed;
        const char *other;
    } cases[] = {
        {"Taille", "744", "999"},  // not an exact inverse of 1000 -> 744
        {"Taille", "4480", "6666"},
        {"Taille", "700", "932"},
        {"Taille", "0", "-130"},   // too small for the sound and the container
        {"Debit", "950", "711"},
        {"Debit", "990", "737"},
        {"Debit", "1050", "777"},
        {"Debit", "1010", "750"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<calc_debit> w(open90Minutes());
        const bool size = QLatin1String(c.field) == QLatin1String("Taille");
        // Typing starts from an emptied field.
        (size ? w->Taille : w->Debit)->clear();
        (size ? w->Taille : w->Debit)->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ((size ? w->Debit : w->Taille)->text(), QString::fromLatin1(c.other))
            << c.field << " " << c.typed;
    }
}

// The menu of sizes writes its size, and the bitrate follows.
TEST_F(CalcDebitTest, SizeMenuWritesItsSize) {
    std::unique_ptr<calc_debit> w(open90Minutes());
    QMenu *menu = w->BevelButton3->menu();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"700 Mo", "800 Mo", "1/3 DVD", "DVD", "-", "Vimeo", "Wat.tv"}));
    menu->actions().at(3)->trigger();
    EXPECT_EQ(w->Taille->text(), QStringLiteral("4480"));
    EXPECT_EQ(w->Debit->text(), QStringLiteral("6666"));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(w->Taille->text(), QStringLiteral("700"));
    EXPECT_EQ(w->Debit->text(), QStringLiteral("932"));
    w->BevelButton3_Action(4); // the separator writes nothing
    EXPECT_EQ(w->Taille->text(), QStringLiteral("700"));
}

// Up lowers to the previous multiple of the step, down raises to the next:
// 50 in the bitrate field (10 with Ctrl), and a size step from the duration.
TEST_F(CalcDebitTest, ArrowKeysStepBothFields) {
    struct Case {
        bool sizeField;
        Qt::Key key;
        bool ctrl;
        const char *stepped;
        const char *other;
    } cases[] = {
        {false, Qt::Key_Up, false, "950", "711"},
        {false, Qt::Key_Up, true, "990", "737"},
        {false, Qt::Key_Down, false, "1050", "777"},
        {false, Qt::Key_Down, true, "1010", "750"},
        {true, Qt::Key_Up, false, "700", "932"},
        {true, Qt::Key_Down, false, "750", "1008"},
        {true, Qt::Key_Down, true, "750", "1008"}, // no modifier changes the size step
    };
    for (const Case &c : cases) {
        std::unique_ptr<calc_debit> w(open90Minutes());
        std::unique_ptr<CtrlHeld> ctrl(c.ctrl ? new CtrlHeld : nullptr);
        QLineEdit *field = c.sizeField ? w->Taille : w->Debit;
        press(field, c.key);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.stepped));
        EXPECT_EQ((c.sizeField ? w->Debit : w->Taille)->text(), QString::fromLatin1(c.other));
    }
}

// The size step follows the duration's whole seconds.
TEST_F(CalcDebitTest, SizeStepFollowsTheDuration) {
    const std::pair<const char *, int> cases[] = {
        {"600999", 1}, {"601000", 5}, {"1200999", 5}, {"1201000", 10},
        {"2401000", 20}, {"4800999", 20}, {"4801000", 50},
    };
    for (const auto &[duration, step] : cases) {
        calc_debit w(QStringLiteral("1000"), QStringLiteral("128"), QStringLiteral("100"),
                     QString::fromLatin1(duration));
        EXPECT_EQ(calc_debit::SizeStep(), step) << duration;
        w.Taille->setText(QStringLiteral("100"));
        press(w.Taille, Qt::Key_Down);
        EXPECT_EQ(w.Taille->text(), QString::number(step * (100 / step + 1))) << duration;
    }
}

// OK hands back the bitrate field's whole number, never below 1 kbit/s (a row
// keeps -1 for "no bitrate of its own"); Annuler and the close box hand back
// nothing, even after an earlier OK.
TEST_F(CalcDebitTest, OkAndCancelHandBackTheBitrate) {
    const std::pair<const char *, int> cases[] = {
        {"1234", 1234}, {"999.7", 999}, {"abc", 1}, {"0", 1}, {"-1", 1}, {"-130", 1},
    };
    for (const auto &[typed, expected] : cases) {
        std::unique_ptr<calc_debit> w(open90Minutes());
        w->Debit->setText(QString::fromLatin1(typed));
        w->BevelButton1->click();
        EXPECT_TRUE(calc_debit::valider) << typed;
        EXPECT_EQ(calc_debit::Debit_video, expected) << typed;
    }
    {
        std::unique_ptr<calc_debit> w(open90Minutes(QStringLiteral("2500")));
        EXPECT_FALSE(calc_debit::valider); // each opening starts unconfirmed
        w->Taille->setText(QStringLiteral("4480"));
        w->BevelButton2->click();
        EXPECT_FALSE(calc_debit::valider);
        EXPECT_EQ(calc_debit::Debit_video, 2500);
    }
    {
        std::unique_ptr<calc_debit> w(open90Minutes());
        w->BevelButton1->click();
        ASSERT_TRUE(calc_debit::valider);
        std::unique_ptr<calc_debit> again(open90Minutes());
        again->show();
        again->close();
        EXPECT_FALSE(calc_debit::valider);
    }
}

// A text that is no number updates nothing; typing a number again does.
TEST_F(CalcDebitTest, TextThatIsNoNumberLeavesTheOtherField) {
    std::unique_ptr<calc_debit> w(open90Minutes());
    for (const char *text : {"", "-", "12abc", "abc"}) {
        w->Debit->setText(QString::fromLatin1(text));
        EXPECT_EQ(w->Taille->text(), QStringLiteral("744")) << text;
    }
    w->Debit->setText(QStringLiteral("950"));
    EXPECT_EQ(w->Taille->text(), QStringLiteral("711"));
    // The arrows on a field that is no number step from 0.
    w->Debit->setText(QStringLiteral("x"));
    press(w->Debit, Qt::Key_Down);
    EXPECT_EQ(w->Debit->text(), QStringLiteral("50"));
}
