#pragma once
// Picture operations on video frames: blurring (the soft shadow of titles),
// resizing and fitting into a box (the progress picture), four-tap scaling,
// centring on a canvas of a given size, copying, and drawing a block of text.
//
// Pictures are QImages in Format_ARGB32_Premultiplied. A new picture is opaque
// white. A grey mask level L is carried as alpha 255 - L, so that QPainter's
// source-over keeps (255 - L)/255 of a drawn pixel and L/255 of what lies
// beneath; a picture without a mask is opaque. "None" is a null QImage.
//
// Every fractional position or size is made whole by truncation toward zero
// (Whole below), a halving is the integer division by 2.
//
// Where an operation hands back "the picture itself" it returns the same
// QImage (same cacheKey()); Text and Resize with keep size draw into the
// picture they are given. Nothing here touches a widget or keeps state: the
// functions run on any thread, on different pictures at the same time.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;

namespace ImagePlayEffectsLibrary {

// Truncation toward zero of a fraction to a whole number, kept in the int
// range (NaN gives 0), so that absurd figures make absurd sizes, never
// undefined arithmetic.
int Whole(double value);

// A new opaque white picture, or none when no such picture can be made (a
// side below 1 or above 32767 pixels, or no memory).
QImage NewPicture(int width, int height);

// Blurs a copy of the picture by `amount` pixels. kind 0: plain passes at full
// size; 1: at half size, then one full-size pass; 2: at half size, or at a
// quarter when amount is above 5. straight not 0 shifts left, right, up and
// down, 0 along the diagonals. overlay lays the unblurred picture over the
// result at half strength; grow enlarges the canvas by Whole(amount * 3.3) on
// every side. Amount 0 gives the picture itself.
QImage Blur(const QImage &picture, double amount, int kind, int straight = 0, bool overlay = false,
            bool grow = false);

// Resizes by a percentage of the picture's size, both directions alike; 100
// gives the picture itself. method 0: one stretched draw; 1: chosen by the
// factor (nearest pixel below 11 %, row by row below 50 %, else 0); 2:
// ScalePicture; 3: row by row; 4: nearest pixel; any other value as 0.
// keepSize, when enlarging, keeps the picture's size and shows the centre of
// the enlargement: with method 2 the enlargement is drawn into `picture` itself.
// Write the percentage as a double (50.0): an int would also fit the size form.
QImage Resize(QImage &picture, double percent, int method = 0, bool keepSize = false);

// Resizes to a size. mode 0: exactly width x height; 1: width and height are
// percentages of the picture's width and height; 2: shrinks, proportions
// kept, until it fits inside width x height (never enlarges; a new picture
// even when it already fits); 4: not available (beeps, says so, gives none);
// 3 and any other value: the picture itself.
QImage Resize(const QImage &picture, int width, int height, int mode);
// The same for a picture the caller may change, so that a call on one picks
// this form and not the percentage form.
inline QImage Resize(QImage &picture, int width, int height, int mode) {
    return Resize(static_cast<const QImage &>(picture), width, height, mode);
}

// A new width x height picture made by four-tap averaging, or none.
QImage ScalePicture(const QImage &picture, int width, int height);

// The picture on a width x height canvas (below 1: the picture's own side),
// centred and then shifted by xShift and yShift times the picture's width and
// height. allowGrow 0 never makes the canvas larger than the picture (a
// picture that fits comes back itself); otherwise the canvas may be larger and
// the picture then sits on `background`.
QImage CropAlign(const QImage &picture, int width, int height, double xShift, double yShift, int allowGrow,
                 const QColor &background);

// A new opaque picture of the same size with the picture drawn into it (over
// white, through its mask), or none.
QImage Utility_CopyPicture(const QImage &picture);

// Draws a block of text into `picture` and returns it; with no picture, a new
// white one just large enough is made and returned (the argument stays none).
// x and y are percentages of the free room (0 to 100; y 0 puts the block just
// above the top edge, 100 just below the bottom edge), size a percentage of
// the picture's width (the font's pixel size when there is no picture).
// shadow 1 is a hard shadow 2 pixels below, 2 or more a blurred one of
// strength shadow - 1; fill paints the whole picture first (text colour with
// shadow 0, else shadow colour under the letters). align 0 left, 1 centred,
// 2 right (x then counts from the right edge); any other value draws no text.
QImage Text(QImage &picture, const QString &text, const QColor &textColor, const QColor &shadowColor, double x,
            double y, double size, int shadow, const QString &font, bool bold, bool italic, bool underline,
            bool fill, int align);

// Draws measured lines with the painter's font and pen: the first baseline at
// y, each next one a line spacing lower. align 0 starts each line at x; 1
// centres each line on the widest; 2 ends each line x pixels from the right
// edge of the painter's device; any other value draws nothing.
void DrawTextArray(QPainter &graphics, int x, int y, const QStringList &lines, const QList<int> &widths,
                   int align);

} // namespace ImagePlayEffectsLibrary
