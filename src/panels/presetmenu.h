#pragma once
// The contextual menus of the extra-options, file-name-mask and title fields:
// fixed trees of ready-made texts, built anew each time one opens. Each entry
// carries as its tag the text it inserts, or a command ("REINIT").

#include <QList>
#include <QString>
#include <initializer_list>

class QAction;
class QLineEdit;
class QMenu;

namespace Panels {

struct MenuEntry {
    QString submenu; // "/"-separated path of submenus; empty: the top level
    QString caption; // empty: a separator
    QString tag;
};

// One entry of a submenu: its caption and tag; {} stands for a separator.
struct Choice {
    const char *caption = nullptr;
    QString tag;
};

// The entries of one submenu ("" for the top level), in order.
QList<MenuEntry> Submenu(const char *submenu, std::initializer_list<Choice> choices);

// Appends the entries to the menu in order; a submenu stands where its first
// entry does.
void BuildMenu(QMenu *base, const QList<MenuEntry> &entries);

// The tag of a chosen entry.
QString MenuTag(const QAction *item);

// The field's selection replaced by the text (inserted at the insertion point
// when nothing is selected); the insertion point ends after it.
void InsertInField(QLineEdit *field, const QString &text);

// The field back to its starting text, the insertion point at its end.
void ResetField(QLineEdit *field, const QString &startText);

// A placeholder menu built on top of the field's own entries: the mediainfo
// fields, then "Ré-initialiser".
QList<MenuEntry> PlaceholderMenu(const QList<MenuEntry> &ownEntries);

// What the mask and title fields do with a chosen placeholder: "REINIT"
// resets the field to its starting text, any other entry is inserted.
void ApplyPlaceholder(QLineEdit *field, const QAction *item, const QString &startText);

// The mediainfo fields the mask and title menus offer alike, in their
// submenus "General", "Video" and "Audio".
QList<MenuEntry> MediaFieldMenu();

// The three menus' tables.
QList<MenuEntry> OtherParamMenu();
QList<MenuEntry> NameMaskMenu();
QList<MenuEntry> TitleMenu();

} // namespace Panels
