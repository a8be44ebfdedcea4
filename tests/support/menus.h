#pragma once
// Reading the application's menus back in tests.

#include <QString>

class QAction;
class QMenu;

namespace TestSupport {

// The first item of the menu or of its submenus, depth first, whose data is
// the tag; nullptr when none.
QAction *findTag(const QMenu *menu, const QString &tag);

} // namespace TestSupport
