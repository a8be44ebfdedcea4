/*
 * Copies the controls of the tab and the stored preferences into a plain value that holds no
 * pointer to the window.
 */
#include "quicktime/quicktimesettings.h"

#include "app/window1.h"
#include "core/prefs.h"
#include "engine/premux.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

namespace Module1 {

QuicktimeSettings ReadQuicktimeSettings(const Window1 &w) {
    QuicktimeSettings s;
    // Without a selected row codecType stays empty, which QuicktimeBatch refuses with a message.
    if (w.PopupMenu3->currentIndex() >= 0)
        s.codecType = w.PopupMenu3->currentData().toString();
    s.quality = w.Slider1->value();
    s.useDialog = w.CheckBox2->isChecked();
    s.deinterlace = w.CheckBox4->isChecked();
    s.prepareSource = w.CheckBox5->isChecked();
    s.audioCodec = w.PopupMenu8->currentText();
    s.size = w.PopupMenu9->currentText();
    // An index of -1, no row selected, counts as the source's size too.
    s.sizeIsSource = w.PopupMenu9->currentIndex() <= 0;
    s.premux = w.Premux->isChecked();
    s.remuxFps = RemuxFpsIndex();
    s.compresseur = int(Open_PrefsInteger(QStringLiteral("compresseur")));
    s.premuxPreference = int(Open_PrefsInteger(QStringLiteral("premux")));
    return s;
}

} // namespace Module1
