/*
 * Builds the contextual menus from flat lists of entries and puts the chosen entry's tag into a
 * text field. Tables made with Submenu are joined with +, and BuildMenu turns the result into
 * nested menus, storing each tag as its action's data. MenuTag reads that data back once an entry
 * is chosen, and ApplyPlaceholder uses it to reset the field or insert the text.
 */
#include "panels/presetmenu.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <functional>

namespace Panels {

// Stamps the same path on each choice. A {} choice has a null caption, which fromUtf8 turns into
// an empty string, the mark BuildMenu reads as a separator.
QList<MenuEntry> Submenu(const char *submenu, std::initializer_list<Choice> choices) {
    QList<MenuEntry> entries;
    for (const Choice &c : choices)
        entries.append(MenuEntry{QString::fromUtf8(submenu), QString::fromUtf8(c.caption), c.tag});
    return entries;
}

void BuildMenu(QMenu *base, const QList<MenuEntry> &entries) {
    // Keyed by full path and local to this call, so entries that share a path share one menu even
    // when they are not adjacent in the list.
    QHash<QString, QMenu *> submenus;
    // The menu at a path, made (inside its parent) on first use.
    std::function<QMenu *(const QString &)> menuAt = [&](const QString &path) -> QMenu * {
        if (path.isEmpty())
            return base;
        if (QMenu *found = submenus.value(path))
            return found;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Recursion makes the missing parents first and ends at the empty path: "A/B/C" asks for
        // "A/B", then adds "C" to it. Without a slash, the parent is the base and mid(0) keeps the
        // whole name.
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

QList<MenuEntry> MediaFieldMenu() {
    return Submenu("General", {{"Format", "{General;%Format%}"},
                               {"Taille du fichier", "{General;%FileSize/String%}"},
                               {"Durée", "{General;%Duration/String%}"}}) +
           Submenu("Video", {{"Format", "{Video;%Format%}"},
                             {"Profile", "{Video;%Format_Profile%}"},
                             {"CodecID", "{Video;%CodecID%}"},
                             {"Bitrate Mode", "{Video;%BitRate_Mode%}"},
                             {"Largeur", "{Video;%Width%}"},
                             {"Hauteur", "{Video;%Height%}"},
                             {"Bitrate", "{Video;%BitRate/String%}"},
                             {"PAR", "{Video;%PixelAspectRatio%}"},
                             {"DAR", "{Video;%DisplayAspectRatio%}"},
                             {"Standard", "{Video;%Standard%}"},
                             {"Nombre d'images", "{Video;%FrameCount%}"}}) +
           Submenu("Audio", {{"Format", "{Audio;%Format%}"},
                             {"Profile", "{Audio;%Format_Profile%}"},
                             {"CodecID", "{Audio;%CodecID%}"},
                             {"Bitrate Mode", "{Audio;%BitRate_Mode%}"},
                             {"Bitrate", "{Audio;%BitRate/String%}"},
                             {"Fréquence", "{Audio;%SamplingRate%}"}});
}

// The reset entry has an empty path, so it lands in the base menu itself, below the submenus.
QList<MenuEntry> PlaceholderMenu(const QList<MenuEntry> &ownEntries) {
    return ownEntries + MediaFieldMenu() + Submenu("", {{"Ré-initialiser", "REINIT"}});
}

void InsertInField(QLineEdit *field, const QString &text) {
    field->insert(text);
}

// Unlike insert, setText also clears the field's undo history.
void ResetField(QLineEdit *field, const QString &startText) {
    field->setText(startText);
    field->setCursorPosition(startText.size());
}

void ApplyPlaceholder(QLineEdit *field, const QAction *item, const QString &startText) {
    const QString tag = MenuTag(item);
    if (tag == QLatin1String("REINIT"))
        ResetField(field, startText);
    else
        InsertInField(field, tag);
}

} // namespace Panels
