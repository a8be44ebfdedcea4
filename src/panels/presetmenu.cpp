#include "panels/presetmenu.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <functional>

namespace Panels {

void BuildMenu(QMenu *base, const QList<MenuEntry> &entries) {
    QHash<QString, QMenu *> submenus;
    // The menu at a path, made (inside its parent) on first use.
    std::function<QMenu *(const QString &)> menuAt = [&](const QString &path) -> QMenu * {
        if (path.isEmpty())
            return base;
        if (QMenu *found = submenus.value(path))
            return found;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        QMenu *parent = menuAt(slash < 0 ? QString() : path.left(slash));
        QMenu *made = parent->addMenu(path.mid(slash + 1));
        submenus.insert(path, made);
        return made;
    };
    for (const MenuEntry &entry : entries) {
        QMenu *menu = menuAt(entry.submenu);
        if (entry.caption.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(entry.caption);
        item->setData(entry.tag);
    }
}

QString MenuTag(const QAction *item) {
    return item ? item->data().toString() : QString();
}

void InsertInField(QLineEdit *field, const QString &text) {
    field->insert(text);
}

} // namespace Panels
