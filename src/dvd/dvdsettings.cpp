/*
 * Builds the plain DVD settings value in two ways, from the layout's own choices or from the live
 * widgets of a window. Both fill the same struct, so the results can be compared field by field.
 */
#include "dvd/dvdsettings.h"

#include "app/window1.h"
#include "engine/premux.h"

#include <QCheckBox>
#include <QLineEdit>

namespace Module1 {

DvdSettings DvdSettings::Defaults() {
    DvdSettings s;
    s.FormatDVD = PopupChoice::FromLayout("FormatDVD");
    s.ARDVD = PopupChoice::FromLayout("ARDVD");
    s.BitrateVideoDVD = PopupChoice::FromLayout("BitrateVideoDVD");
    s.CodecaudioDVD = PopupChoice::FromLayout("CodecaudioDVD");
    s.BitrateaudioDVD = PopupChoice::FromLayout("BitrateaudioDVD");
    return s;
}

double DvdSettings::aspect() const {
    // Any text other than "4:3", an empty one included, counts as 16:9, about 1.778.
    return ARDVD.text() == QLatin1String("4:3") ? 4.0 / 3.0 : 16.0 / 9.0;
}

DvdSettings ReadDvdSettings(const Window1 &w) {
    DvdSettings s;
    s.FormatDVD = PopupChoice::Read(w.FormatDVD);
    s.ARDVD = PopupChoice::Read(w.ARDVD);
    s.BitrateVideoDVD = PopupChoice::Read(w.BitrateVideoDVD);
    s.CodecaudioDVD = PopupChoice::Read(w.CodecaudioDVD);
    s.BitrateaudioDVD = PopupChoice::Read(w.BitrateaudioDVD);
    // A null widget pointer reads as unchecked, and a missing name field gives an empty name, not
    // the struct's default one.
    s.Make_ISO = w.Make_ISO && w.Make_ISO->isChecked();
    s.ISO_Name = w.ISO_Name ? w.ISO_Name->text() : QString();
    s.Premux = w.Premux && w.Premux->isChecked();
    s.RemuxFps = RemuxFpsIndex();
    return s;
}

} // namespace Module1
