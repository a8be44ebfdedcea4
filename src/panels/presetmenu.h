#pragma once
// The contextual menus of the extra-options, file-name-mask and title fields:
// fixed trees of ready-made texts, built anew each time one opens. Each entry
// carries as its tag the text it inserts, or a command ("REINIT").

#include <QList>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;

namespace Panels {

struct MenuEntry {
    QString submenu; // "/"-separated path of submenus; empty: the top level
    QString caption; // empty: a separator
    QString tag;
};

// An entry of a table: its submenu, caption and tag.
MenuEntry Item(const char *submenu, const char *caption, const QString &tag);
MenuEntry Item(const char *submenu, const char *caption, const char *tag);

// Appends the entries to the menu in order; a submenu stands where its first
// entry does.
void BuildMenu(QMenu *base, const QList<MenuEntry> &entries);

// The tag of a chosen entry.
QString MenuTag(const QAction *item);

// The field's selection replaced by the text (inserted at the insertion point
// when nothing is selected); the insertion point ends after it.
void InsertInField(QLineEdit *field, const QString &text);

// The mediainfo fields the mask and title menus offer alike, in their
// submenus "General", "Video" and "Audio".
QList<MenuEntry> MediaFieldMenu();

// The three menus' tables.
QList<MenuEntry> OtherParamMenu();
QList<MenuEntry> NameMaskMenu();
QList<MenuEntry> TitleMenu();

} // namespace Panels
