#pragma once
// The QuickTime video codecs this program can write, and how each one maps
// onto a libavcodec encoder. The main window's "Codec vidéo" popups list
// them; the movie writer encodes with them.
//
// The list keeps one fixed order, which the saved popup index ("Q_Codec",
// "Join_Codec") relies on; a codec whose encoder this build of libavcodec
// lacks is left out.

#include <QList>
#include <QSize>
#include <QString>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace QtKit {

struct Codec {
    QString type;     // QuickTime's four-character codec type ("rle " ends with a blank)
    QString name;     // shown in the popups
    const char *encoder = nullptr; // libavcodec's encoder
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    int profile = -1;       // prores_ks: 1 LT, 2 standard, 3 HQ
    QSize fixedSize;        // DV: the standard's size, invalid for any size
    AVRational fixedRate{0, 1}; // DV: the standard's rate, 0/1 for any rate
    int widthStep = 1;      // the encoder takes sizes that are multiples of these
    int heightStep = 1;

    bool isValid() const { return encoder != nullptr; }
    // The size the encoder is given for pictures of a wanted size: the fixed
    // size, or the wanted one brought down to the encoder's steps (at least
    // one step).
    QSize legalSize(QSize wanted) const;
    // The shape of its pixels: DV's frame is seen at 4:3 (720x576 at 16:15,
    // 720x480 at 8:9); square for the others.
    AVRational pixelAspect() const;
};

// Every codec this build can write, in the fixed order.
QList<Codec> codecsList();
// The codec of a type (compared ignoring case), or an invalid one.
Codec codecOfType(const QString &type);

// The encoder's quantiser for a quality of 1 to 100 (mjpeg, mpeg4,
// prores_ks): 1 at 100, 31 at 1; 0 for an encoder without one.
int quantiserFor(const Codec &codec, int quality);
// libx264's constant rate factor for a quality of 1 to 100; -1 for another encoder.
int crfFor(const Codec &codec, int quality);

// A frame rate as the rational the movie stores: 29.97 gives 30000/1001,
// a whole rate n/1, any other a time scale of 1000 x rate. 0/1 for a rate
// that is not a positive number.
AVRational rationalRate(double fps);

} // namespace QtKit
