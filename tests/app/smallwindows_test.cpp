// The about box, the progress picture window and the log window, and the
// menu items that show them and the preferences. With VANTRELO_SCREENSHOTS
// set to a folder, the about box is saved there as "apropos.png".

#include "openedwindow.h"
#include "support/dialogs.h"

#include "app/apropos.h"
#include "app/canvas.h"
#include "app/logs.h"
#include "app/wprogres.h"
#include "core/setup.h"
#include "framework/progresswheel.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds a left-button event at a point local to the widget and derives the global position from
// it, so handlers reading either one agree.
void mouse(QWidget *w, QEvent::Type type, QPoint at = QPoint(5, 5)) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the caller can
    // check the effect on its next line.
    QApplication::sendEvent(w, &event);
}

// Sends both halves of a click at the same default point, so it serves whether the widget reacts
// to the press or to the release.
void press(QWidget *w) {
    mouse(w, QEvent::MouseButtonPress);
    mouse(w, QEvent::MouseButtonRelease);
}

} // namespace

// Adds nothing to its base; it gives the suite its name, under which the setup, log and progress
// windows are tested too.
class AboutTest : public OpenedWindowTest {};

TEST_F(AboutTest, LayoutAndVersion) {
    Apropos *box = Apropos::instance();
    EXPECT_EQ(box->objectName(), QStringLiteral("Apropos"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("A propos de Vantrelo"));
    EXPECT_EQ(box->size(), QSize(460, 190));
    // Equal minimum and maximum sizes mean the user can't resize the box.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
    struct Place {
        QLabel *label;
        QRect geometry;
    };
    // Each rectangle is x, y, width, height: the version line starts at 162 and is 217 wide, so it
    // ends at 379, inside the 460 of the box. ImageWell1 holds a picture and so has no text, which
    // makes its width check below pass with 0.
    for (const Place &p : {Place{box->StaticText1, {162, 30, 176, 25}}, Place{box->StaticText2, {162, 113, 217, 20}},
                           Place{box->Version, {162, 59, 217, 20}}, Place{box->ImageWell1, {20, 14, 136, 156}},
                           Place{box->StaticText3, {162, 134, 217, 20}}}) {
        EXPECT_EQ(p.label->geometry(), p.geometry) << p.label->objectName().toStdString();
        // Every text reads whole in its place.
        const QFontMetrics fm(p.label->font());
        // Measured with the label's own font, so a wider substitute font on the test machine fails
        // here instead of silently cutting the text. The object name in the message tells which
        // label failed.
        EXPECT_LE(fm.horizontalAdvance(p.label->text()), p.geometry.width()) << p.label->objectName().toStdString();
        EXPECT_LE(fm.height(), p.geometry.height()) << p.label->objectName().toStdString();
    }
    EXPECT_EQ(box->StaticText1->text(), QStringLiteral("Vantrelo"));
    EXPECT_TRUE(box->StaticText1->font().bold());
    EXPECT_EQ(box->StaticText1->font().pointSize(), 16);
    // Only the start of the year is compared, so the test doesn't depend on the exact year.
    EXPECT_TRUE(box->StaticText2->text().startsWith(QStringLiteral("© 20")));
    EXPECT_EQ(box->StaticText3->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    ASSERT_NE(box->ImageWell1->pixmap().isNull(), true);
    EXPECT_EQ(box->ImageWell1->pixmap().size(), QSize(136, 156));
    // The logo's mask leaves the corners to the window's own background.
    const QImage logo = box->ImageWell1->pixmap().toImage();
    // In a picture of 136 by 156, (2, 2) lies in a corner and must be fully transparent, while
    // (68, 80) is near the centre and must be opaque.
    EXPECT_EQ(qAlpha(logo.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(68, 80)), 255);

    // Four numbers, no word before them, a final 0 kept.
    const QString version = box->Version->text();
    EXPECT_EQ(version, QStringLiteral(VANTRELO_VERSION));
    EXPECT_EQ(version.count(QLatin1Char('.')), 3);
    EXPECT_EQ(Apropos::VersionText(), QStringLiteral("%1.%2.%3.%4")
                                          .arg(VANTRELO_VERSION_MAJOR)
                                          .arg(VANTRELO_VERSION_MINOR)
                                          .arg(VANTRELO_VERSION_PATCH)
                                          .arg(VANTRELO_VERSION_TWEAK));

    const QString shots = qEnvironmentVariable("VANTRELO_SCREENSHOTS");
    // Unset and empty are treated alike: the box is then never shown and no picture is written.
    if (!shots.isEmpty()) {
        QCursor::setPos(0, 0); // the address is underlined only under the pointer
        box->show();
        QApplication::processEvents();
        box->grab().save(QDir(shots).filePath(QStringLiteral("apropos.png")));
    }
    delete box;
}

// A click on the ownership line shows the folders and the build targets.
TEST_F(AboutTest, OwnershipLineShowsFoldersAndTargets) {
    TestSupport::ScriptedDialogs script;
    // A known text is put on the clipboard first, so that the last check can prove this click
    // leaves it alone, unlike Ctrl and a click on the logo.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    Apropos *box = Apropos::instance();
    press(box->StaticText2);
    // An ASSERT, because first() on an empty list is invalid; the line count below is guarded the
    // same way before at(4) is read.
    ASSERT_EQ(script.messages.size(), 1);
    const QStringList lines = script.messages.first().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral("Préférences = ") +
                               Framework::ShellPath(Framework::SpecialFolder::Preferences()));
    EXPECT_EQ(lines.at(1), QString());
    EXPECT_EQ(lines.at(2), QStringLiteral("Temporaire = ") +
                               Framework::ShellPath(Framework::SpecialFolder::Temporary()));
    EXPECT_EQ(lines.at(3), QString());
    // The target lines start after two folder lines, each followed by an empty one, hence index 4.
    // split() turns a final line end into an extra empty entry, which is how the check on the last
    // line would catch it.
    EXPECT_EQ(lines.mid(4), Apropos::TargetLines());
    EXPECT_EQ(lines.at(4), QStringLiteral("Linux"));
    EXPECT_FALSE(lines.last().isEmpty()); // no line end after the last
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
    delete box;
}

// Ctrl and a click on the logo list the executable's folder and put the
// temporary folder's path on the clipboard; a plain click does nothing.
TEST_F(AboutTest, CtrlClickOnTheLogoListsTheExecutablesFolder) {
    // The X's are replaced by random characters, and the folder is removed with its contents when
    // this object goes out of scope.
    QTemporaryDir exe(home().tmp() + QStringLiteral("/bin-XXXXXX"));
    TestSupport::writeFile(exe.filePath(QStringLiteral("Vantrelo")), "exe");
    TestSupport::writeFile(exe.filePath(QStringLiteral("b.txt")), "b");
    QDir(exe.path()).mkdir(QStringLiteral("Resources"));
    QFile::link(exe.filePath(QStringLiteral("b.txt")), exe.filePath(QStringLiteral("alias de b")));
    QFile::link(exe.filePath(QStringLiteral("Resources")), exe.filePath(QStringLiteral("alias du dossier")));
    // "parti" is never created, so this link leads nowhere; a link can be made without its target
    // existing.
    QFile::link(exe.filePath(QStringLiteral("parti")), exe.filePath(QStringLiteral("lien perdu")));
    // The override outlives the test's own objects, so the real folder is kept to be put back.
    const QString realBin = Framework::SpecialFolder::ExecutableFolder();
    Framework::SpecialFolder::OverrideExecutableFolder(exe.path());

    TestSupport::ScriptedDialogs script;
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    Apropos *box = Apropos::instance();
    press(box->ImageWell1);
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));

    // The events sent by press() carry no modifier, so Ctrl reaches the click handler through the
    // script and not through the event.
    script.modifiers = Qt::ControlModifier;
    press(box->ImageWell1);
    // Restored before the next ASSERT, which may leave the test early and would otherwise pass the
    // temporary folder on to later tests.
    Framework::SpecialFolder::OverrideExecutableFolder(realBin);
    ASSERT_EQ(script.messages.size(), 1);
    const QString temporary = Framework::ShellPath(Framework::SpecialFolder::Temporary());
    QStringList lines = script.messages.first().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QDir(exe.path()).absolutePath());
    EXPECT_EQ(lines.last(), temporary);
    // Drops the folder's path at the top and the temporary path at the bottom: of seven lines, the
    // five in the middle remain.
    lines = lines.mid(1, lines.size() - 2);
    // Sorted so that the check doesn't depend on the order of the listing; capitals come before
    // small letters. The second "b.txt" comes from "alias de b", "Resources" from "alias du
    // dossier", and "lien perdu" keeps its own name.
    lines.sort();
    // Files and links, each link under its target's name; the folder is not listed.
    EXPECT_EQ(lines, (QStringList{"Resources", "Vantrelo", "b.txt", "b.txt", "lien perdu"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), temporary);
    delete box;
}

TEST_F(AboutTest, WebAddressUnderlinesUnderThePointerAndOpensOnAPress) {
    TestSupport::ScriptedDialogs script;
    Apropos *box = Apropos::instance();
    EXPECT_FALSE(box->StaticText3->font().underline());
    // Enter and leave are sent by hand, so the test doesn't depend on where the real pointer is.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(box->StaticText3, &enter);
    EXPECT_TRUE(box->StaticText3->font().underline());
    EXPECT_TRUE(script.urls.isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box->StaticText3, &leave);
    EXPECT_FALSE(box->StaticText3->font().underline());
    press(box->StaticText3);
    // Comparing the whole list also proves that a press and its release open the address once, not
    // twice.
    EXPECT_EQ(script.urls, QStringList{box->StaticText3->text()});
    EXPECT_TRUE(box->StaticText3->text().startsWith(QStringLiteral("https://")));
    delete box;
}

// The menu shows the about box modally; once closed, the next showing is a
// new box.
TEST_F(AboutTest, MenuItemShowsTheAboutBoxModally) {
    openWindow()->show();
    // A QPointer turns null when its object is destroyed, so it can be tested safely after the box
    // is gone.
    QPointer<Apropos> first;
    bool modal = false;
    // Must be queued before the action is called: the action doesn't return while the box is up,
    // so this runs inside the modal loop and closes the box from there. The captured locals
    // outlive that loop.
    QTimer::singleShot(0, [&first, &modal] {
        first = qobject_cast<Apropos *>(QApplication::activeModalWidget());
        modal = first != nullptr;
        if (first)
            first->close();
    });
    EXPECT_TRUE(App()->_FichierAproposdeVantrelo_Action());
    EXPECT_TRUE(modal);
    // deleteLater() takes effect only when such events are delivered, and the test isn't inside an
    // event loop at this point, so they are flushed by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(Apropos::instance(), nullptr);
    delete Apropos::instance();
}

TEST_F(AboutTest, PreferencesItemShowsTheSetupWindowModally) {
    openWindow()->show();
    QString shown;
    QTimer::singleShot(0, [&shown] {
        // The leading :: is needed because googletest's Test class has a member named Setup, which
        // would hide the window's class inside a test body.
        if (auto *setup = qobject_cast<::Setup *>(QApplication::activeModalWidget())) {
            // The name is copied while the window still exists; it stays empty if the modal window
            // is of another class, and the check below then fails.
            shown = setup->metaObject()->className();
            setup->reject();
        }
    });
    EXPECT_TRUE(App()->_FichierPréférences_Action());
    EXPECT_EQ(shown, QStringLiteral("Setup"));
}

// One log window at a time; a double-click empties it; closed, it goes.
TEST_F(AboutTest, LogWindow) {
    // This window isn't modal: the action returns with it on screen, so no timer is needed to
    // close it.
    EXPECT_TRUE(App()->_appmn_viewLogsView_Action());
    logs *window = logs::instance();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Logs View"));
    EXPECT_EQ(window->size(), QSize(371, 458));
    EXPECT_EQ(window->logview->geometry(), QRect(12, 14, 347, 430));
    EXPECT_EQ(window->logview->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(window->logview->selectionMode(), QAbstractItemView::SingleSelection);
    // It keeps its margins when resized.
    window->resize(500, 300);
    QApplication::processEvents();
    // The margins are 12 at the sides and 14 above and below: 500 - 24 = 476 and 300 - 28 = 272,
    // just as 371 - 24 = 347 and 458 - 28 = 430 before.
    EXPECT_EQ(window->logview->geometry(), QRect(12, 14, 476, 272));

    // A list widget gets its mouse events through its viewport, so they are sent there. This first
    // double-click falls on an empty list and must do no harm.
    mouse(window->logview->viewport(), QEvent::MouseButtonDblClick);
    EXPECT_EQ(window->logview->count(), 0);
    window->logview->addItems({QStringLiteral("un"), QStringLiteral("deux")});
    // The point is well below the two short rows, so a double-click on the blank part must empty
    // the list too.
    mouse(window->logview->viewport(), QEvent::MouseButtonDblClick, QPoint(200, 200));
    EXPECT_EQ(window->logview->count(), 0);

    window->logview->addItem(QStringLiteral("trois"));
    EXPECT_TRUE(App()->_appmn_viewLogsView_Action());
    EXPECT_EQ(logs::instance(), window); // never a second one
    // Showing the window again must keep what was logged.
    EXPECT_EQ(window->logview->count(), 1);

    QPointer<logs> gone(window);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // The old window still held "trois", so an empty list shows that this is a new one.
    EXPECT_EQ(logs::instance()->logview->count(), 0);
    delete logs::instance();
}

TEST_F(AboutTest, ProgressPictureWindow) {
    Wprogres *window = Wprogres::instance();
    // Nothing here calls show(): instance() itself puts the window on screen.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_EQ(window->size(), QSize(300, 139));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->isModal()); // the job goes on while it shows
    EXPECT_EQ(window->Canvas1->geometry(), QRect(61, 14, 178, 100));
    EXPECT_EQ(window->ProgressWheel1->geometry(), QRect(16, 14, 33, 30));

    // What its users draw is what it shows.
    {
        // The inner block ends the painter before the canvas is refreshed and grabbed.
        QPainter g(&window->Canvas1->Graphics());
        g.fillRect(QRect(0, 0, 178, 100), Qt::black);
        g.fillRect(QRect(10, 10, 20, 20), Qt::yellow);
    }
    window->Canvas1->Refresh();
    const QImage seen = window->Canvas1->grab().toImage();
    // The yellow square covers 10 to 29 both ways, so (15, 15) is inside it and (100, 50) is on
    // the black around it.
    EXPECT_EQ(seen.pixelColor(15, 15), QColor(Qt::yellow));
    EXPECT_EQ(seen.pixelColor(100, 50), QColor(Qt::black));

    // Hidden, it stays for the next job with its last title.
    window->setWindowTitle(QStringLiteral("clip"));
    window->hide();
    EXPECT_EQ(Wprogres::instance(), window);
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("clip"));

    // Closed, it goes: the next use makes a new, untitled one.
    QPointer<Wprogres> gone(window);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // current() reports the window without making one, so it has to be checked before the next
    // call to instance() creates another.
    EXPECT_EQ(Wprogres::current(), nullptr);
    EXPECT_TRUE(Wprogres::instance()->windowTitle().isEmpty());
    delete Wprogres::instance();
}
