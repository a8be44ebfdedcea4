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
    return PlaceholderMenu(Submenu("Horodatage", {{"Année", "%A"},
                                                  {"Semestre", "%Q"},
                                                  {"Trimestre", "%T"},
                                                  {"Semaine", "%W"},
                                                  {"Mois", "%M"},
                                                  {"Jour", "%J"},
                                                  {"Nom du jour", "%K"},
                                                  {"Heure", "%H"},
                                                  {"Minute", "%N"}}));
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
    ApplyPlaceholder(Change_name, hitItem, QStringLiteral("%S"));
    return false;
}
