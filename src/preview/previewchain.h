#pragma once
// The preview window's filter argument: the "-vf" chain (and the "-nr"
// strength) that its size, crop and filter controls call for. A pure function
// of the controls' values, read once by the window.

#include <QString>
#include <cstdint>
#include <optional>

namespace Module1 {

struct PreviewChainInput {
    bool deinterlace = false;
    std::optional<qint64> samples;  // frames of the fast preview; none when it is not open
    bool unsharp = false;
    int denoise = 0;                // 0 "Sans", 1 "Normal", 2 "3D"
    int denoiseStrength = 0;
    bool hFlip = false;
    bool vFlip = false;
    QString cropLeft, cropTop, cropRight, cropBottom; // field texts
    bool padMode = false;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int sizeMode = 0;               // 0 Source, 1 libre, 2 Largeur, 3 Hauteur, 4 Modèle
    QString widthText, heightText;  // field texts, used as they stand
    int modele = 0;
};

struct PreviewChain {
    QString chain;     // "-vf ..." (and " -nr N"), or empty
    bool failed = false; // the chain needs the fast preview movie, which is not open
};

PreviewChain PreviewFilterChain(const PreviewChainInput &in);

// The picture height of a "Modèle" preset (0 to 4); 0 for any other index.
int PresetHeight(int modele);

// A number as the chain writes it: whole numbers plainly, halves with ".5".
QString ChainNumber(double value);

} // namespace Module1
