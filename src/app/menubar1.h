#pragma once
// The application's menu bar: four menus, "Fichier", "Edition", "Outils" and
// "Affichage". Every menu, submenu, item and separator is a QAction whose
// objectName is the item's name; choosing an item runs the application
// object's handler bound to that name.

#include <QMenuBar>
#include <QString>
#include <vector>

class QAction;

class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The single menu bar, created (with its four menus) on first use.
    static MenuBar1 *instance();

    enum class ItemKind { Menu, Submenu, Item, Separator };
    // The item's role where the platform places such items specially.
    enum class ItemClass { MenuItem, QuitMenuItem, AppleMenuItem, PrefsMenuItem };
    struct ItemSpec {
        QString name;
        QString caption;
        QString shortcut; // Qt's portable form, empty for none
        QString parent;   // the menu or submenu holding it; empty for a menu
        ItemKind kind;
        ItemClass itemClass;
    };
    // Every menu and item, in the order they are built.
    static const std::vector<ItemSpec> &Items();

    // The item of that name anywhere in the bar, or nullptr.
    QAction *FindItem(const QString &name) const;

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void buildMenu(const QString &menuName);
    void placeQuitItem(QMenu *menu);
};

// The menu items the main window hides when it opens, fetched through the
// application object's menu bar. They raise NilObjectException when there is
// no application object or it has no menu bar, and give nullptr when the bar
// holds no such item.
QAction *appmn_viewLogsView();
QAction *appmn_toolsTestModèle();
QAction *OutilsExporterXML();
