#pragma once
// The "Quicktime" tab as one value, read from the main window once when a
// recompression starts: the builders and the worker thread use this copy and
// never the window.

#include <QString>

class Window1;

namespace Module1 {

struct QuicktimeSettings {
    QString codecType;         // "Codec vidéo": the selected row's four-character type; empty when none
    int quality = 100;         // "Qualité", 1 to 100
    bool useDialog = false;    // "Utiliser configuration Quicktime"
    bool deinterlace = false;  // "Désentrelacer"
    bool prepareSource = false; // "Préparer source Quicktime": always the intermediate
    QString audioCodec = QStringLiteral("pcm 16 bits"); // "Codec Audio", as shown
    QString size = QStringLiteral("Source");            // "Résolution", as shown
    bool sizeIsSource = true;  // its first row is chosen
    bool premux = false;       // "Pré-muxage source" of the "Options" tab
    int remuxFps = 0;          // the "Images/sec" popup's row, for the pre-mux
    int compresseur = 0;       // preference: 1 the 64-bit build and its two command forms
    int premuxPreference = 0;  // preference "premux": not 0, the short command forms
};

// Reads the tab (and the two preferences) from the window.
QuicktimeSettings ReadQuicktimeSettings(const Window1 &w);

} // namespace Module1
