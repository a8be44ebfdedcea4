// The join's title: the template field's menu of placeholders, the colour
// swatch and the sliders' help tags.

#include "panels/presetmenu.h"

#include "app/custombutton.h"
#include "app/window1.h"
#include "framework/seams.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>

namespace Panels {

// Both tables joined here use the path "General", so BuildMenu merges them into one submenu: Nom,
// Nom sans extension and Nom complet, followed by Format, Taille du fichier and Durée.
QList<MenuEntry> TitleMenu() {
    return PlaceholderMenu(Submenu("Horodatage", {{"Année", "%A"},
                                                  {"Mois", "%M"},
                                                  {"Jour", "%J"},
                                                  {"Heure", "%H"},
                                                  {"Minute", "%N"}}) +
                           Submenu("General", {{"Nom", "%S"},
                                               {"Nom sans extension", "%B"},
                                               {"Nom complet", "{General;%CompleteName%}"}}));
}

} // namespace Panels

using namespace Panels;

bool Window1::Quicktitle_ConstructContextualMenu(QMenu *base, int, int) {
    BuildMenu(base, TitleMenu());
    return false;
}

// The title's starting text is empty, so "REINIT" clears the field.
bool Window1::Quicktitle_ContextualMenuAction(QAction *hitItem) {
    ApplyPlaceholder(Quicktitle, hitItem, QString());
    return false;
}

// The dialog starts from the current colour and works on a copy. The button takes the copy only
// when SelectColor returns true; otherwise the swatch stays as it was. Assigning buttoncolor is
// followed by update() to ask for a repaint.
bool Window1::CustomButton1_MouseDown(int, int) {
    QColor chosen = CustomButton1->buttoncolor;
    if (Framework::SelectColor(chosen, QStringLiteral("Choisir une couleur de police"), this)) {
        CustomButton1->buttoncolor = chosen;
        CustomButton1->update();
    }
    return false;
}

// The tip is rewritten at each change, so it shows the slider's current value as a plain number.
void Window1::Title_size_ValueChanged() { Title_size->setToolTip(QString::number(Title_size->value())); }
void Window1::Title_PosHz_ValueChanged() { Title_PosHz->setToolTip(QString::number(Title_PosHz->value())); }
void Window1::Title_PosVl_ValueChanged() { Title_PosVl->setToolTip(QString::number(Title_PosVl->value())); }
