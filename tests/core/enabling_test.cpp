#include "core/enabling.h"
#include "support/appfixture.h"

#include "app/tabpanel.h"
#include "medialist/joblistview.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>
#include <stdexcept>

class EnablingTest : public AppTest {};

TEST_F(EnablingTest, BusyLookDisablesTheBlocksAndTheMenuBarWithTheWaitCursor) {
    Window1 *w = openWindow();
    QList<QWidget *> blocks{w->TabPanel1, w->GroupBox3, w->GroupBox4, w->Listbox2, w->ListBox1};
    for (int round = 0; round < 2; ++round) { // twice the same value changes nothing more
        Module1::deActivate_Windows(false);
        for (QWidget *b : blocks)
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(MenuBar1::instance()->isEnabled());
        EXPECT_EQ(w->cursor().shape(), Qt::WaitCursor);
        // What the blocks hold follows them; what stands outside keeps its state.
        EXPECT_FALSE(w->Codec_video->isEnabled());
        EXPECT_TRUE(w->MoviePlayer1->isEnabled());
    }
    Module1::deActivate_Windows(true);
    for (QWidget *b : blocks)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(MenuBar1::instance()->isEnabled());
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(w->Codec_video->isEnabled());
}

TEST_F(EnablingTest, DisabledSwitchesEveryControlAndGivesBackEachOnesState) {
    Window1 *w = openWindow();
    w->BevelButton1->setEnabled(false);
    Module1::Disabled(w, false);
    EXPECT_FALSE(w->BevelButton8->isEnabled());
    EXPECT_FALSE(w->Codec_video->isEnabled());
    EXPECT_FALSE(w->MoviePlayer1->isEnabled());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(MenuBar1::instance()->isEnabled());
    Module1::Disabled(w, false); // twice busy: the first state is the one kept
    Module1::Disabled(w, true);
    EXPECT_FALSE(w->BevelButton1->isEnabled());
    EXPECT_TRUE(w->Codec_video->isEnabled());
    EXPECT_TRUE(w->MoviePlayer1->isEnabled());
    // Switched on with no busy spell before, a control is switched on.
    Module1::Disabled(w, true);
    EXPECT_TRUE(w->BevelButton1->isEnabled());
}

// Around a busy spell, every widget of the window and the menu bar end as
// they began: the empty movie player's buttons stay off, a control switched
// off stays off, a block switched off stays off.
TEST_F(EnablingTest, TheBusyGuardGivesEveryControlItsStateBack) {
    Window1 *w = openWindow();
    w->BevelButton1->setEnabled(false);
    w->GroupBox4->setEnabled(false);
    auto states = [w] {
        QList<QPair<QString, bool>> out;
        for (QWidget *c : w->findChildren<QWidget *>())
            out.append({c->objectName(), c->isEnabled()});
        out.append({QStringLiteral("menu"), MenuBar1::instance()->isEnabled()});
        return out;
    };
    const auto before = states();
    int offBefore = 0;
    for (const auto &state : before)
        offBefore += state.second ? 0 : 1;
    ASSERT_GT(offBefore, 3); // the player's buttons are off while it is empty
    for (auto mode : {Module1::BusyWindow::Mode::Blocks, Module1::BusyWindow::Mode::EveryControl}) {
        {
            Module1::BusyWindow busy(mode);
            EXPECT_FALSE(w->Codec_video->isEnabled());
        }
        const auto after = states();
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << before[i].first.toStdString() << " mode " << int(mode);
    }
}

TEST_F(EnablingTest, AFailingJobNeverLeavesTheWindowBusy) {
    Window1 *w = openWindow();
    for (auto mode : {Module1::BusyWindow::Mode::Blocks, Module1::BusyWindow::Mode::EveryControl}) {
        try {
            Module1::BusyWindow busy(mode);
            EXPECT_FALSE(w->Codec_video->isEnabled());
            throw std::runtime_error("échec du travail");
        } catch (const std::runtime_error &) {
        }
        EXPECT_TRUE(w->Codec_video->isEnabled());
        EXPECT_TRUE(w->ListBox1->isEnabled());
        EXPECT_TRUE(MenuBar1::instance()->isEnabled());
    }
}
