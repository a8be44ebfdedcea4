/*
 * Builds the whole menu bar from one flat table. The constructor runs buildMenu once per top-level
 * menu; each run walks the table, creates that menu's entries under their parents and finally
 * moves a quit item to the end. The entry's name ties everything together: it finds the parent
 * submenu, becomes the action's objectName for FindItem, and is what a chosen item hands to the
 * application object. Shared access goes through instance(), while the item functions at the end
 * go through the application's own bar.
 */
#include "app/menubar1.h"

#include "app/vantrelo.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace {

// Becomes null if the bar is destroyed, for example along with a window that took ownership of it,
// so instance() never returns a dangling pointer.
QPointer<MenuBar1> g_menuBar;

using K = MenuBar1::ItemKind;
using C = MenuBar1::ItemClass;

} // namespace

const std::vector<MenuBar1::ItemSpec> &MenuBar1::Items() {
    // Order matters. A menu's entries run from its Menu row to the next Menu row, and a submenu
    // must come before the entries that name it as parent. Names must be unique, since FindItem
    // returns the first match.
    static const std::vector<ItemSpec> items = {
        {"FichierMenu", "&Fichier", "", "", K::Menu, C::MenuItem},
        {"FileQuit", "&Quitter", "Ctrl+Q", "FichierMenu", K::Item, C::QuitMenuItem},
        {"FichierImportation", "Importation", "", "FichierMenu", K::Submenu, C::MenuItem},
        {"ImportationFichier", "Fichier", "", "FichierImportation", K::Item, C::MenuItem},
        {"ImportationDossier", "Dossier", "", "FichierImportation", K::Item, C::MenuItem},
        {"ImportationAutomatique", "Automatique", "", "FichierImportation", K::Item, C::MenuItem},
        {"FichierQuitter", "&Quitter", "", "FichierMenu", K::Item, C::MenuItem},
        {"FichierAproposdeVantrelo", "A propos de Vantrelo", "", "FichierMenu", K::Item, C::AppleMenuItem},
        {"FichierPréférences", "Préférences", "Ctrl+,", "FichierMenu", K::Item, C::PrefsMenuItem},

        {"EditionMenu", "Edition", "", "", K::Menu, C::MenuItem},
        {"EditionSupprimersélection", "Supprimer sélection", "Ctrl+Shift+S", "EditionMenu", K::Item, C::MenuItem},
        {"EditionSupprimertout", "Supprimer tout", "", "EditionMenu", K::Item, C::MenuItem},
        {"UntitledMenu0", "-", "", "EditionMenu", K::Separator, C::MenuItem},
        {"EditSelectAll", "Tout sélectionner", "Ctrl+A", "EditionMenu", K::Item, C::MenuItem},
        {"EditionToutdéselectionner", "Tout déselectionner", "Ctrl+U", "EditionMenu", K::Item, C::MenuItem},
        {"UntitledSeparator0", "-", "", "EditionMenu", K::Separator, C::MenuItem},
        {"appmn_editParamètres", "Paramètres", "", "EditionMenu", K::Submenu, C::MenuItem},
        {"ParamètresEditer", "Editer", "Ctrl+E", "appmn_editParamètres", K::Item, C::MenuItem},
        {"ParamètresCouper", "Couper", "Ctrl+<", "appmn_editParamètres", K::Item, C::MenuItem},
        {"UntitledSeparator1", "-", "", "appmn_editParamètres", K::Separator, C::MenuItem},
        {"ParamètresCopier", "Copier", "Ctrl+C", "appmn_editParamètres", K::Item, C::MenuItem},
        {"ParamètresColler", "Coller", "Ctrl+V", "appmn_editParamètres", K::Item, C::MenuItem},
        {"appmn_editPrévisualisation", "Prévisualisation", "", "EditionMenu", K::Submenu, C::MenuItem},
        {"PrévisualisationGénérersélection", "Générer sélection", "Ctrl+P", "appmn_editPrévisualisation", K::Item, C::MenuItem},
        {"PrévisualisationGénérertout", "Générer tout", "", "appmn_editPrévisualisation", K::Item, C::MenuItem},

        {"Outils", "Outils", "", "", K::Menu, C::MenuItem},
        {"EncodeItem", "Convertir", "Ctrl+Alt+R", "Outils", K::Item, C::MenuItem},
        {"OutilsExporterXML", "Exporter XML", "", "Outils", K::Item, C::MenuItem},
        {"appmn_toolsTestModèle", "Test Modèle", "", "Outils", K::Item, C::MenuItem},

        {"AffichageMenu", "Affichage", "", "", K::Menu, C::MenuItem},
        {"AffichagePetit", "Petit", "Ctrl+1", "AffichageMenu", K::Item, C::MenuItem},
        {"AffichageMoyen", "Moyen", "Ctrl+2", "AffichageMenu", K::Item, C::MenuItem},
        {"AffichageGrand", "Grand", "Ctrl+3", "AffichageMenu", K::Item, C::MenuItem},
        {"UntitledSeparator", "-", "", "AffichageMenu", K::Separator, C::MenuItem},
        {"appmn_editRafraichir", "Rafraichir", "", "AffichageMenu", K::Item, C::MenuItem},
        {"appmn_viewLogsView", "Logs View", "Ctrl+0", "AffichageMenu", K::Item, C::MenuItem},
    };
    return items;
}

MenuBar1 *MenuBar1::instance() {
    if (!g_menuBar)
        g_menuBar = new MenuBar1;
    return g_menuBar;
}

// The order of these calls is the order of the menus from left to right.
MenuBar1::MenuBar1() {
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

void MenuBar1::Untitled0() { buildMenu(QStringLiteral("FichierMenu")); }
void MenuBar1::Untitled1() { buildMenu(QStringLiteral("EditionMenu")); }
void MenuBar1::Untitled2() { buildMenu(QStringLiteral("Outils")); }
void MenuBar1::Untitled3() { buildMenu(QStringLiteral("AffichageMenu")); }

QAction *MenuBar1::FindItem(const QString &name) const {
    // The search is recursive, so items inside submenus are found too. A QMenu shares its name
    // with its own action, but only the action is matched by type.
    const QList<QAction *> all = findChildren<QAction *>(name);
    return all.isEmpty() ? nullptr : all.first();
}

// menuName must be the name of a Menu row in the table.
void MenuBar1::buildMenu(const QString &menuName) {
    QMenu *menu = nullptr;
    bool inMenu = false;
    for (const ItemSpec &spec : Items()) {
        if (spec.kind == ItemKind::Menu) {
            // Each Menu row switches the flag on or off. For "Outils", the rows before it are
            // skipped, its three items are built, and the "AffichageMenu" row turns the flag off
            // again.
            inMenu = spec.name == menuName;
            if (inMenu) {
                menu = addMenu(spec.caption);
                menu->setObjectName(spec.name);
                menu->menuAction()->setObjectName(spec.name);
            }
            continue;
        }
        if (!inMenu)
            continue;
        // The parent is the menu itself or a submenu built before its children.
        QMenu *parent = spec.parent == menuName ? menu : menu->findChild<QMenu *>(spec.parent);
        // For "ParamètresEditer" the parent is the "appmn_editParamètres" submenu built a few rows
        // earlier. An entry placed ahead of its submenu would find none and stop here in debug
        // builds.
        Q_ASSERT(parent);
        QAction *action = nullptr;
        switch (spec.kind) {
        case ItemKind::Submenu: {
            QMenu *sub = parent->addMenu(spec.caption);
            // The submenu itself needs the name as well as its action, because its children look
            // it up with findChild<QMenu *>.
            sub->setObjectName(spec.name);
            action = sub->menuAction();
            break;
        }
        case ItemKind::Separator:
            // "-" only marks the separator: a text would be drawn beside the line.
            action = parent->addSeparator();
            break;
        case ItemKind::Item: {
            action = parent->addAction(spec.caption);
            const QString name = spec.name;
            // The application object is looked up at each click, not captured: start-up creates
            // this bar before it registers the application, and after shutdown unregisters it a
            // click does nothing.
            connect(action, &QAction::triggered, this, [name] {
                if (Vantrelo *app = App())
                    app->HandleMenuItem(name);
            });
            break;
        }
        // Already handled before the switch; listed so that each kind has a case.
        case ItemKind::Menu:
            break;
        }
        action->setObjectName(spec.name);
        // The portable form is never translated, so "Ctrl" is understood whatever the user's
        // language.
        if (!spec.shortcut.isEmpty())
            action->setShortcut(QKeySequence(spec.shortcut, QKeySequence::PortableText));
        // Ordinary items get NoRole explicitly: by default Qt may guess a role from an item's text
        // and move it on platforms that have an application menu. QuitRole is also the mark
        // placeQuitItem searches for.
        switch (spec.itemClass) {
        case ItemClass::QuitMenuItem: action->setMenuRole(QAction::QuitRole); break;
        case ItemClass::AppleMenuItem: action->setMenuRole(QAction::AboutRole); break;
        case ItemClass::PrefsMenuItem: action->setMenuRole(QAction::PreferencesRole); break;
        case ItemClass::MenuItem: action->setMenuRole(QAction::NoRole); break;
        }
    }
    // Comes after the loop because it needs the menu's full list of actions.
    placeQuitItem(menu);
}

// The quit item's place is the platform's. Elsewhere it stands in the
// application menu, apart from the "Fichier" menu's own "Quitter"; here there
// is no application menu, so it ends "Fichier", as on every Linux desktop, and
// stands for the item of the same caption, which would show twice otherwise.
void MenuBar1::placeQuitItem(QMenu *menu) {
    QAction *quit = nullptr;
    for (QAction *a : menu->actions())
        if (a->menuRole() == QAction::QuitRole)
            quit = a;
    // Only "Fichier" holds an item with the quit role; the other menus are left as they are.
    if (!quit)
        return;
    // Texts are compared with their "&", so both captions must be spelled alike. Here "FileQuit"
    // stays and "FichierQuitter" is hidden, though FindItem still finds it.
    for (QAction *a : menu->actions())
        if (a != quit && !a->isSeparator() && a->text() == quit->text())
            a->setVisible(false);
    // Removing an action does not delete it, since the menu still owns it; adding it again puts it
    // last, with its name, shortcut and connection intact.
    menu->removeAction(quit);
    menu->addSeparator();
    menu->addAction(quit);
}

namespace {

QAction *itemOfApp(const QString &name) {
    Vantrelo *app = App();
    if (!app)
        throw NilObjectException("no application object");
    // Asks the application for its bar instead of calling MenuBar1::instance(), which would
    // quietly create one and hide the fact that none was set.
    MenuBar1 *bar = app->MenuBar();
    if (!bar)
        throw NilObjectException("the application has no menu bar");
    return bar->FindItem(name);
}

} // namespace

QAction *appmn_viewLogsView() {
    return itemOfApp(QStringLiteral("appmn_viewLogsView"));
}

QAction *appmn_toolsTestModèle() {
    return itemOfApp(QStringLiteral("appmn_toolsTestModèle"));
}

QAction *OutilsExporterXML() {
    return itemOfApp(QStringLiteral("OutilsExporterXML"));
}
