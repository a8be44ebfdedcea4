#pragma once
// The "Création DVD-Video" tab's controls (and "Pré-muxage source" of the
// "Options" tab) as one plain value, read once when "Créer" is pressed. The
// DVD command builders take it and touch no widget.

#include "engine/conversionsettings.h"

#include <QString>

class Window1;

namespace Module1 {

struct DvdSettings {
    PopupChoice FormatDVD;       // 0 "PAL", 1 "NTSC"
    PopupChoice ARDVD;           // 0 "4:3", 1 "16:9"
    PopupChoice BitrateVideoDVD; // 0 "Automatique" .. 3 "NORMAL (4,2 MBit/s)", 4 "COPIE DIRECTE"
    PopupChoice CodecaudioDVD;   // 0 "AC3", 1 "MP2"
    PopupChoice BitrateaudioDVD; // 0 "Automatique", then kbit/s
    bool Make_ISO = false;
    QString ISO_Name = QStringLiteral("Vantrelo");
    bool Premux = false;
    int RemuxFps = 0;            // the "Images/sec" row, for the pre-mux

    // What a fresh window shows.
    static DvdSettings Defaults();

    bool ntsc() const { return FormatDVD.text() == QLatin1String("NTSC"); }
    bool copyVideo() const { return BitrateVideoDVD.index == 4; }
    // The chosen aspect as a number (4/3 or 16/9).
    double aspect() const;

    bool operator==(const DvdSettings &) const = default;
};

// Reads the controls once. GUI thread only.
DvdSettings ReadDvdSettings(const Window1 &window);

} // namespace Module1
