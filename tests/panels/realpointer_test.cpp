// The pointer leaving a manual popup, moved for real on a display. CTest runs
// it under xvfb-run with QT_QPA_PLATFORM=xcb (panels.RealPointerUnderXvfb);
// offscreen, where no pointer moves, it is skipped.

#include "panelfixture.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST_F(PanelTest, ThePointerLeavingAManualPopupOnARealDisplay) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "no pointer moves offscreen: panels.RealPointerUnderXvfb runs this under Xvfb";
    w->show();
    w->move(0, 0);
    wait(300);
    QComboBox *popup = w->Bitrate_audio;
    const QPoint inside = popup->mapToGlobal(popup->rect().center());
    const QPoint outside = popup->mapToGlobal(QPoint(popup->width() / 2, -40));

    // Passing over it on "Automatique" changes nothing.
    choose(w->Categorie, QStringLiteral("Video PAL"));
    QCursor::setPos(inside);
    wait(200);
    QCursor::setPos(outside);
    wait(200);
    EXPECT_EQ(w->Categorie->currentIndex(), 2);

    // Its list opened over the pointer is not leaving; closed with the
    // pointer elsewhere, it is.
    choose(w->Bitrate_audio, QStringLiteral("192"));
    QCursor::setPos(inside);
    wait(200);
    popup->showPopup();
    wait(300);
    ASSERT_TRUE(popup->view()->window()->isVisible());
    EXPECT_EQ(w->Categorie->currentIndex(), 2);
    QCursor::setPos(popup->view()->window()->geometry().bottomRight() + QPoint(-5, -5));
    wait(200);
    EXPECT_EQ(w->Categorie->currentIndex(), 2);
    popup->hidePopup();
    wait(300);
    EXPECT_EQ(w->Categorie->currentIndex(), 0);
    EXPECT_FALSE(w->Modele->isEnabled());

    // Moving out of a popup showing a value ends the category.
    choose(w->Categorie, QStringLiteral("Video PAL"));
    choose(w->Resolution, QStringLiteral("VGA"));
    const QPoint over = w->Resolution->mapToGlobal(w->Resolution->rect().center());
    QCursor::setPos(over);
    wait(200);
    EXPECT_EQ(w->Categorie->currentIndex(), 2);
    QCursor::setPos(over + QPoint(0, 200));
    wait(200);
    EXPECT_EQ(w->Categorie->currentIndex(), 0);
    EXPECT_EQ(w->Resolution->currentText(), QStringLiteral("VGA"));
}
