#include "support/appfixture.h"

#include "medialist/joblistview.h"
#include "qtkit/movieplayer.h"
#include "support/clips.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include "support/dialogs.h"
#include <gtest/gtest.h>

namespace {

// The menu bar as the user must find it. Shortcuts are written the old way
// ("Cmd" is Ctrl here, "Option" is Alt); a name with no caption of its own
// is a separator.
struct Expected {
    const char *parent; // menu or submenu name; "" for a menu
    const char *name;
    const char *caption;
    const char *shortcut;
};

const Expected kMenus[] = {
    {"", "FichierMenu", "&Fichier", ""},
    {"FichierMenu", "FileQuit", "&Quitter", "Cmd+Q"},
    {"FichierMenu", "FichierImportation", "Importation", ""},
    {"FichierImportation", "ImportationFichier", "Fichier", ""},
    {"FichierImportation", "ImportationDossier", "Dossier", ""},
    {"FichierImportation", "ImportationAutomatique", "Automatique", ""},
    {"FichierMenu", "FichierQuitter", "&Quitter", ""},
    {"FichierMenu", "FichierAproposdeVantrelo", "A propos de Vantrelo", ""},
    {"FichierMenu", "FichierPréférences", "Préférences", "Cmd+,"},
    {"", "EditionMenu", "Edition", ""},
    {"EditionMenu", "EditionSupprimersélection", "Supprimer sélection", "Cmd+Shift+S"},
    {"EditionMenu", "EditionSupprimertout", "Supprimer tout", ""},
    {"EditionMenu", "UntitledMenu0", "-", ""},
    {"EditionMenu", "EditSelectAll", "Tout sélectionner", "Cmd+A"},
    {"EditionMenu", "EditionToutdéselectionner", "Tout déselectionner", "Cmd+U"},
    {"EditionMenu", "UntitledSeparator0", "-", ""},
    {"EditionMenu", "appmn_editParamètres", "Paramètres", ""},
    {"appmn_editParamètres", "ParamètresEditer", "Editer", "Cmd+E"},
    {"appmn_editParamètres", "ParamètresCouper", "Couper", "Cmd+<"},
    {"appmn_editParamètres", "UntitledSeparator1", "-", ""},
    {"appmn_editParamètres", "ParamètresCopier", "Copier", "Cmd+C"},
    {"appmn_editParamètres", "ParamètresColler", "Coller", "Cmd+V"},
    {"EditionMenu", "appmn_editPrévisualisation", "Prévisualisation", ""},
    {"appmn_editPrévisualisation", "PrévisualisationGénérersélection", "Générer sélection", "Cmd+P"},
    {"appmn_editPrévisualisation", "PrévisualisationGénérertout", "Générer tout", ""},
    {"", "Outils", "Outils", ""},
    {"Outils", "EncodeItem", "Convertir", "Cmd+Option+r"},
    {"Outils", "OutilsExporterXML", "Exporter XML", ""},
    {"Outils", "appmn_toolsTestModèle", "Test Modèle", ""},
    {"", "AffichageMenu", "Affichage", ""},
    {"AffichageMenu", "AffichagePetit", "Petit", "Cmd+1"},
    {"AffichageMenu", "AffichageMoyen", "Moyen", "Cmd+2"},
    {"AffichageMenu", "AffichageGrand", "Grand", "Cmd+3"},
    {"AffichageMenu", "UntitledSeparator", "-", ""},
    {"AffichageMenu", "appmn_editRafraichir", "Rafraichir", ""},
    {"AffichageMenu", "appmn_viewLogsView", "Logs View", "Cmd+0"},
};

// The old shortcut form in Qt's: Command is Ctrl, Option is Alt.
QKeySequence shortcutOf(const char *old) {
    QString s = QString::fromUtf8(old);
    s.replace(QStringLiteral("Cmd"), QStringLiteral("Ctrl"));
    s.replace(QStringLiteral("Option"), QStringLiteral("Alt"));
    return QKeySequence(s.toUpper(), QKeySequence::PortableText);
}

// The actions of a menu, in order.
QList<QAction *> entries(QMenu *menu) {
    return menu ? menu->actions() : QList<QAction *>();
}

} // namespace

class MenuBarTest : public AppTest {};

TEST_F(MenuBarTest, EveryMenuAndItemInOrderWithCaptionAndShortcut) {
    MenuBar1 *bar = App()->MenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("MenuBar1"));

    // Walk the expected table and the real bar side by side.
    QStringList menusSeen;
    for (QAction *top : bar->actions())
        menusSeen << top->objectName();
    EXPECT_EQ(menusSeen, (QStringList{"FichierMenu", "EditionMenu", "Outils", "AffichageMenu"}));

    for (const Expected &e : kMenus) {
        const QString name = QString::fromUtf8(e.name);
        QAction *item = bar->FindItem(name);
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_EQ(item->shortcut(), shortcutOf(e.shortcut)) << e.name;
        // Only the second "Quitter" is built hidden: the quit item stands for it.
        EXPECT_EQ(item->isVisible(), name != QStringLiteral("FichierQuitter")) << e.name;
        EXPECT_EQ(item->isEnabled(), item->isVisible()) << e.name; // Qt disables what it hides
        EXPECT_FALSE(item->isChecked()) << e.name;
        const bool separator = QString::fromUtf8(e.caption) == QStringLiteral("-");
        EXPECT_EQ(item->isSeparator(), separator) << e.name;
        // A separator shows its line alone: a text would be drawn beside it.
        if (separator)
            EXPECT_TRUE(item->text().isEmpty()) << e.name;
        else
            EXPECT_EQ(item->text(), QString::fromUtf8(e.caption)) << e.name;
        if (*e.parent == '\0') {
            EXPECT_TRUE(bar->actions().contains(item)) << e.name;
        } else {
            // The item stands in its parent's menu, right after the entry
            // before it in the table that has the same parent.
            QMenu *parent = bar->findChild<QMenu *>(QString::fromUtf8(e.parent));
            ASSERT_NE(parent, nullptr) << e.parent;
            EXPECT_TRUE(entries(parent).contains(item)) << e.name << " in " << e.parent;
        }
    }
    // Each menu holds exactly the table's entries, in the table's order.
    for (const char *menuName : {"FichierMenu", "FichierImportation", "EditionMenu", "appmn_editParamètres",
                                 "appmn_editPrévisualisation", "Outils", "AffichageMenu"}) {
        QStringList expected;
        for (const Expected &e : kMenus)
            if (QString::fromUtf8(e.parent) == QString::fromUtf8(menuName))
                expected << QString::fromUtf8(e.name);
        // The quit item ends "Fichier", after a line of its own, as on every
        // Linux desktop.
        if (expected.removeOne(QStringLiteral("FileQuit")))
            expected << QString() << QStringLiteral("FileQuit");
        QStringList actual;
        for (QAction *a : entries(bar->findChild<QMenu *>(QString::fromUtf8(menuName))))
            actual << a->objectName();
        EXPECT_EQ(actual, expected) << menuName;
    }
    // What the user sees in "Fichier": one "Quitter", last.
    QStringList shown;
    for (QAction *a : entries(bar->findChild<QMenu *>(QStringLiteral("FichierMenu"))))
        if (a->isVisible())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown, (QStringList{"Importation", "A propos de Vantrelo", "Préférences", "-", "&Quitter"}));
    // Punctuation keys, the one Option and the one Shift shortcut.
    EXPECT_EQ(bar->FindItem(QStringLiteral("ParamètresCouper"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Less));
    EXPECT_EQ(bar->FindItem(QStringLiteral("FichierPréférences"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(bar->FindItem(QStringLiteral("EncodeItem"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    EXPECT_EQ(bar->FindItem(QStringLiteral("EditionSupprimersélection"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The platform's special items.
    EXPECT_EQ(bar->FindItem(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
    EXPECT_EQ(bar->FindItem(QStringLiteral("FichierAproposdeVantrelo"))->menuRole(), QAction::AboutRole);
    EXPECT_EQ(bar->FindItem(QStringLiteral("FichierPréférences"))->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(bar->FindItem(QStringLiteral("FichierQuitter"))->menuRole(), QAction::NoRole);
}

TEST_F(MenuBarTest, EachItemIsBoundByNameToItsHandler) {
    using V = Vantrelo;
    const std::pair<const char *, V::Handler> expected[] = {
        {"FileQuit", &V::_FileQuit_Action},
        {"ImportationAutomatique", &V::_ImportationAutomatique_Action},
        {"ImportationFichier", &V::_ImportationFichier_Action},
        {"ImportationDossier", &V::_ImportationDossier_Action},
        {"AffichagePetit", &V::_AffichagePetit_Action},
        {"AffichageMoyen", &V::_AffichageMoyen_Action},
        {"AffichageGrand", &V::_AffichageGrand_Action},
        {"EditionSupprimersélection", &V::_EditionSupprimersélection_Action},
        {"EditionSupprimertout", &V::_EditionSupprimertout_Action},
        {"EditSelectAll", &V::_EditSelectAll_Action},
        {"EditionToutdéselectionner", &V::_EditionToutdéselectionner_Action},
        {"FichierQuitter", &V::_FichierQuitter_Action},
        {"FichierAproposdeVantrelo", &V::_FichierAproposdeVantrelo_Action},
        {"FichierPréférences", &V::_FichierPréférences_Action},
        {"EncodeItem", &V::_EncodeItem_Action},
        {"OutilsExporterXML", &V::_OutilsExporterXML_Action},
        {"appmn_editRafraichir", &V::_appmn_editRafraichir_Action},
        {"appmn_toolsTestModèle", &V::_appmn_toolsTestModèle_Action},
        {"appmn_viewLogsView", &V::_appmn_viewLogsView_Action},
        {"ParamètresColler", &V::_ParamètresColler_Action},
        {"ParamètresCopier", &V::_ParamètresCopier_Action},
        {"ParamètresEditer", &V::_ParamètresEditer_Action},
        {"PrévisualisationGénérersélection", &V::_PrévisualisationGénérersélection_Action},
        {"PrévisualisationGénérertout", &V::_PrévisualisationGénérertout_Action},
        {"ParamètresCouper", &V::_ParamètresCouper_Action},
    };
    const auto &bindings = Vantrelo::MenuHandlers();
    ASSERT_EQ(bindings.size(), std::size(expected));
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(bindings[i].name, QString::fromUtf8(expected[i].first)) << i;
        EXPECT_TRUE(bindings[i].handler == expected[i].second) << expected[i].first;
        EXPECT_TRUE(App()->HasMenuHandler(bindings[i].name)) << expected[i].first;
    }
    // Menus, submenus and separators have no handler.
    for (const char *none : {"FichierMenu", "EditionMenu", "Outils", "AffichageMenu", "FichierImportation",
                             "appmn_editParamètres", "appmn_editPrévisualisation", "UntitledMenu0",
                             "UntitledSeparator0", "UntitledSeparator1", "UntitledSeparator"})
        EXPECT_FALSE(App()->HasMenuHandler(QString::fromUtf8(none))) << none;

    // Choosing an item runs what is bound to its name.
    MenuBar1 *bar = App()->MenuBar();
    for (const auto &[name, handler] : expected) {
        QString ran;
        const QString itemName = QString::fromUtf8(name);
        App()->ApplicationAddMenuHandler(itemName, [&ran, itemName] {
            ran = itemName;
            return true;
        });
        bar->FindItem(itemName)->trigger();
        EXPECT_EQ(ran, itemName) << name;
    }
}

TEST_F(MenuBarTest, TheWindowsOpeningHidesTheToolItems) {
    Window1 *w = openWindow();
    EXPECT_EQ(w->menuBar(), App()->MenuBar()); // the application's bar serves the window
    EXPECT_FALSE(OutilsExporterXML()->isVisible());
    EXPECT_FALSE(appmn_toolsTestModèle()->isVisible());
    EXPECT_FALSE(appmn_viewLogsView()->isVisible());
    // "Convertir" is the only item of "Outils" left on view.
    QStringList onView;
    for (QAction *a : App()->MenuBar()->findChild<QMenu *>(QStringLiteral("Outils"))->actions())
        if (a->isVisible())
            onView << a->text();
    EXPECT_EQ(onView, QStringList{QStringLiteral("Convertir")});
    for (const char *other : {"FileQuit", "EditSelectAll", "AffichagePetit", "appmn_editRafraichir"})
        EXPECT_TRUE(App()->MenuBar()->FindItem(QString::fromUtf8(other))->isVisible()) << other;
}

TEST_F(MenuBarTest, ItemAccessorsNeedTheApplicationAndItsBar) {
    EXPECT_EQ(appmn_viewLogsView()->objectName(), QStringLiteral("appmn_viewLogsView"));
    EXPECT_EQ(App()->MenuBar()->FindItem(QStringLiteral("NoSuchItem")), nullptr);

    MenuBar1 *bar = App()->MenuBar();
    App()->SetMenuBar(nullptr);
    EXPECT_THROW(OutilsExporterXML(), NilObjectException);
    App()->SetMenuBar(bar);

    std::unique_ptr<Vantrelo> app(App());
    RegisterApp(nullptr);
    EXPECT_EQ(App(), nullptr);
    EXPECT_THROW(appmn_viewLogsView(), NilObjectException);
    EXPECT_THROW(appmn_toolsTestModèle(), NilObjectException);
    EXPECT_THROW(OutilsExporterXML(), NilObjectException);
    EXPECT_THROW(Startup::_ApplicationAddMenuHandlers(), NilObjectException);
    // Without an application object an item runs nothing.
    bar->FindItem(QStringLiteral("FileQuit"))->trigger();
    RegisterApp(app.release());
}

// Both quit items end the event loop with exit code 0, closing the window.
TEST_F(MenuBarTest, BothQuitItemsQuitWithCodeZero) {
    for (const char *item : {"FileQuit", "FichierQuitter"}) {
        // The window deletes itself once closed: hold it by a guarded pointer.
        QPointer<Window1> w = openWindow();
        w->show();
        QAction *quit = App()->MenuBar()->FindItem(QString::fromUtf8(item));
        QTimer::singleShot(0, quit, &QAction::trigger);
        // Should the item not quit, the loop ends anyway, with another code.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(5000);
        EXPECT_EQ(QApplication::exec(), 0) << item;
        EXPECT_TRUE(!w || !w->isVisible()) << item;
        delete Window1::current();
    }
}

TEST_F(MenuBarTest, EditAndCutAreNotHandledWithoutASelectedRow) {
    Window1 *w = openWindow();
    // With no row, each is not handled, and the main player, playing, is
    // stopped and emptied all the same.
    for (bool (Vantrelo::*command)() : {&Vantrelo::_ParamètresEditer_Action, &Vantrelo::_ParamètresCouper_Action}) {
        ASSERT_TRUE(w->MoviePlayer1->setMovieFile(TestSupport::makeClip()));
        w->MoviePlayer1->play();
        ASSERT_TRUE(w->MoviePlayer1->isPlaying());
        EXPECT_FALSE((App()->*command)());
        EXPECT_FALSE(w->MoviePlayer1->isPlaying());
        EXPECT_FALSE(w->MoviePlayer1->movie());
    }
    FileListRow row;
    row.SourcePath = QStringLiteral("/films/a.mov");
    w->ListBox1->Rows()->AddRow(row);
    w->ListBox1->SetListIndex(0);
    // With a row, each opens its window modally: close it when it shows.
    int shown = 0;
    TestSupport::WhenModal([&shown](QWidget *modal) {
        ++shown;
        modal->close();
        return true;
    });
    EXPECT_TRUE(App()->_ParamètresEditer_Action());
    TestSupport::WhenModal([&shown](QWidget *modal) {
        ++shown;
        modal->close();
        return true;
    });
    EXPECT_TRUE(App()->_ParamètresCouper_Action());
    EXPECT_EQ(shown, 2);
    // The other handlers report the command handled.
    EXPECT_TRUE(App()->_EditSelectAll_Action());
    EXPECT_TRUE(App()->_AffichageGrand_Action());
}

// The bar is the application's: a main window that goes leaves it whole for
// the next one, bindings included.
TEST_F(MenuBarTest, TheMenuBarOutlivesItsWindow) {
    MenuBar1 *bar = App()->MenuBar();
    Window1 *first = openWindow();
    first->show();
    EXPECT_TRUE(bar->isVisible());
    delete first;
    ASSERT_EQ(App()->MenuBar(), bar);
    EXPECT_EQ(bar->parentWidget(), nullptr);

    Window1 *second = openWindow();
    second->show();
    EXPECT_EQ(second->menuBar(), bar);
    EXPECT_TRUE(bar->isVisible());
    bool ran = false;
    App()->ApplicationAddMenuHandler(QStringLiteral("AffichageMoyen"), [&ran] { return ran = true; });
    bar->FindItem(QStringLiteral("AffichageMoyen"))->trigger();
    EXPECT_TRUE(ran);
}
