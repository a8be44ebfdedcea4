// The two "Codec vidéo" popups, of the recompression and of the join, filled
// when the main window opens: one row per codec this program writes, its
// four-character type as the row's data, the first row selected.

#include "app/window1.h"
#include "qtkit/codeclist.h"

#include <QComboBox>

namespace {

void fillCodecs(QComboBox *popup) {
    for (const QtKit::Codec &c : QtKit::codecsList())
        popup->addItem(c.name, c.type);
    if (popup->count() > 0)
        popup->setCurrentIndex(0);
}

} // namespace

void Window1::PopupMenu3_Open() {
    fillCodecs(PopupMenu3);
}

void Window1::PopupMenu6_Open() {
    fillCodecs(PopupMenu6);
}
