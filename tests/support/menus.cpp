/*
 * Walks a menu tree recursively for a tagged action; an item that opens a submenu is only
 * descended into, its own data never compared.
 */
#include "support/menus.h"

#include <QAction>
#include <QMenu>

namespace TestSupport {

QAction *findTag(const QMenu *menu, const QString &tag) {
    for (QAction *a : menu->actions()) {
        if (a->menu()) {
            if (QAction *found = findTag(a->menu(), tag))
                return found;
        } else if (a->data().toString() == tag) {
            return a;
        }
    }
    return nullptr;
}

} // namespace TestSupport
