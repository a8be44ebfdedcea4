#include "panels/presetmenu.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <functional>

namespace Panels {

MenuEntry Item(const char *submenu, const char *caption, const QString &tag) {
    return MenuEntry{QString::fromUtf8(submenu), QString::fromUtf8(caption), tag};
}

MenuEntry Item(const char *submenu, const char *caption, const char *tag) {
    return Item(submenu, caption, QString::fromUtf8(tag));
}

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

QList<MenuEntry> MediaFieldMenu() {
    return {
        Item("General", "Format", "{General;%Format%}"),
        Item("General", "Taille du fichier", "{General;%FileSize/String%}"),
        Item("General", "Durée", "{General;%Duration/String%}"),
        Item("Video", "Format", "{Video;%Format%}"),
        Item("Video", "Profile", "{Video;%Format_Profile%}"),
        Item("Video", "CodecID", "{Video;%CodecID%}"),
        Item("Video", "Bitrate Mode", "{Video;%BitRate_Mode%}"),
        Item("Video", "Largeur", "{Video;%Width%}"),
        Item("Video", "Hauteur", "{Video;%Height%}"),
        Item("Video", "Bitrate", "{Video;%BitRate/String%}"),
        Item("Video", "PAR", "{Video;%PixelAspectRatio%}"),
        Item("Video", "DAR", "{Video;%DisplayAspectRatio%}"),
        Item("Video", "Standard", "{Video;%Standard%}"),
        Item("Video", "Nombre d'images", "{Video;%FrameCount%}"),
        Item("Audio", "Format", "{Audio;%Format%}"),
        Item("Audio", "Profile", "{Audio;%Format_Profile%}"),
        Item("Audio", "CodecID", "{Audio;%CodecID%}"),
        Item("Audio", "Bitrate Mode", "{Audio;%BitRate_Mode%}"),
        Item("Audio", "Bitrate", "{Audio;%BitRate/String%}"),
        Item("Audio", "Fréquence", "{Audio;%SamplingRate%}"),
    };
}

void InsertInField(QLineEdit *field, const QString &text) {
    field->insert(text);
}

} // namespace Panels
