// Pictures of the conversion page with each field's menu open, to look at.
// They are taken only with VANTRELO_SCREENSHOTS set to a folder, on a real
// display (xvfb-run -a with QT_QPA_PLATFORM=xcb).

#include "panelfixture.h"

#include "app/tabpanel.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fills the conversion page with sample rows and settings, then saves the whole screen once for
// each menu opened. SetUp readies the window or skips the test, shoot drives one menu, and the
// test picks the fields and submenus. The pictures are not compared with anything: the test checks
// only that a menu opened and that the image was saved.
class ScreenshotsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        shots = qEnvironmentVariable("VANTRELO_SCREENSHOTS");
        if (shots.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "VANTRELO_SCREENSHOTS not set, or no display";
        QDir().mkpath(shots);
        for (const char *name : {"Vacances.MOV", "Anniversaire.mts", "Concert.mkv"})
            addRow(QStringLiteral("/home/u/Films/") + QString::fromUtf8(name),
                   QStringLiteral("/home/u/Vidéos/") + QString::fromUtf8(name));
        choose(w->Categorie, QStringLiteral("Video PAL"));
        choose(w->Modele, QStringLiteral("DV PAL 16/9"));
        w->TabPanel1->setCurrentIndex(0);
        w->otherparam->setText(QStringLiteral("-an"));
        w->EditField2->setText(QStringLiteral("/home/u/Vidéos"));
        w->show();
        w->move(0, 0);
        wait(300);
    }

    // Runs a local event loop for the given time, so painting and timers go on; a plain sleep
    // would hold them back.
    static void wait(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Opens a field's menu as a right click does, opens the submenus along
    // the path, saves the screen and closes the menu.
    void shoot(QLineEdit *field, const QStringList &path, const QString &file) {
        // Queued before the signal below is emitted, so it can still run if the menu's handler
        // blocks in an event loop of its own. The path and file name are captured by copy because
        // the callback runs later.
        QTimer::singleShot(300, [this, path, file] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (const QString &caption : path) {
                // The loop reads the action list once, so menu can be moved down to the submenu
                // before the break. A caption without a matching submenu leaves menu where it is.
                for (QAction *a : menu->actions())
                    if (a->text() == caption && a->menu()) {
                        menu->setActiveAction(a);
                        a->menu()->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
                        menu = a->menu();
                        break;
                    }
            }
            wait(300);
            // Window 0 means the whole screen, which takes in the separate popup windows of the
            // menus.
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            const QString out = QDir(shots).filePath(file);
            EXPECT_TRUE(screen.save(out));
            // Closes one popup after another, submenus included, until none is active.
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        emit field->customContextMenuRequested(QPoint(field->width() / 2, field->height() / 2));
    }

    QString shots;
};

} // namespace

TEST_F(ScreenshotsTest, TheConversionPageWithEachMenuOpen) {
    shoot(w->otherparam, {QStringLiteral("Video"), QString::fromUtf8("Désentrelacement")},
          QStringLiteral("panels-options-menu.png"));
    shoot(w->Change_name, {QStringLiteral("Video")}, QStringLiteral("panels-mask-menu.png"));
    w->TabPanel1->setCurrentIndex(3);
    // Gives the newly chosen tab time to be laid out and painted before its menu opens.
    wait(200);
    shoot(w->Quicktitle, {QStringLiteral("General")}, QStringLiteral("panels-title-menu.png"));
}
