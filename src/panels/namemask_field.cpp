// The file-name mask field: its clean-up when the user leaves it and its menu
// of placeholders.

#include "panels/namemask.h"
#include "panels/presetmenu.h"

#include "app/window1.h"
#include "framework/text.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace Panels {

QString CleanNameMask(const QString &mask) {
    // Every output needs the source's name, or all would get the same one.
    QString cleaned = Framework::Text::InStr(mask, QStringLiteral("%S")) > 0 ? mask : QStringLiteral("%S");
    // Characters that have no place in a file name.
    for (const QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('"')})
        cleaned.remove(c, Qt::CaseSensitive);
    return cleaned;
}

QList<MenuEntry> NameMaskMenu() {
    return QList<MenuEntry>{
        Item("Horodatage", "Année", "%A"),
        Item("Horodatage", "Semestre", "%Q"),
        Item("Horodatage", "Trimestre", "%T"),
        Item("Horodatage", "Semaine", "%W"),
        Item("Horodatage", "Mois", "%M"),
        Item("Horodatage", "Jour", "%J"),
        Item("Horodatage", "Nom du jour", "%K"),
        Item("Horodatage", "Heure", "%H"),
        Item("Horodatage", "Minute", "%N"),
    } + MediaFieldMenu() + QList<MenuEntry>{Item("", "Ré-initialiser", "REINIT")};
}

} // namespace Panels

using namespace Panels;

void Window1::Change_name_LostFocus() {
    const QString cleaned = CleanNameMask(Change_name->text());
    if (cleaned != Change_name->text())
        Change_name->setText(cleaned);
}

bool Window1::Change_name_ConstructContextualMenu(QMenu *base, int, int) {
    BuildMenu(base, NameMaskMenu());
    return false;
}

bool Window1::Change_name_ContextualMenuAction(QAction *hitItem) {
    const QString tag = MenuTag(hitItem);
    if (tag == QLatin1String("REINIT")) {
        Change_name->setText(QStringLiteral("%S"));
        Change_name->setCursorPosition(Change_name->text().size());
    } else {
        InsertInField(Change_name, tag);
    }
    return false;
}
