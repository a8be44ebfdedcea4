#pragma once
// Where a recompression reads its pictures and sound from, and the size and
// rate of the track it makes.
//
// The direct road reads the source itself: the movie layer opens it, it has
// sound, every sound track is in a codec a movie holds unchanged, and the tab
// asks for nothing the source must be converted for ("Préparer source
// Quicktime", "Désentrelacer", a size other than "Source"). Every other
// source goes through the intermediate road: ffmpeg converts it into
// "movietemp.mov" in the program's own work folder, by one of four command
// forms the preferences choose, after a tsMuxeR pre-mux for AVCHD when the
// "Options" tab asks for it; that file is then read.

#include "engine/make_ffmpeg.h"
#include "engine/premux.h"
#include "qtkit/movie.h"
#include "quicktime/quicktimesettings.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace Module1 {

struct RowJob;

// The ffmpeg audio encoder of the "Codec Audio" popup's text ("AAC" gives
// "aac"); empty for a text of no row.
QString AudioEncoderOf(const QString &popupText);

// The size chosen in the "Résolution" popup; invalid for "Source".
QSize ChosenFrameSize(const QuicktimeSettings &s);

// The intermediate's frame size: the stored width and the stored height
// divided by the pixel aspect, made even (an aspect of exactly 1 keeps the
// stored height, an unknown aspect of 0 too), its sides swapped when the
// picture is shown turned a quarter. With a chosen size, the picture as seen
// fitted inside it instead (the track is the chosen size, black around).
QSize IntermediateFrameSize(const QuicktimeSettings &s, int width, int height, double pixelAspect,
                            bool quarterTurn = false);

// The intermediate's command line: ffmpeg's shell path, then " -y -i ", the
// quoted input, the pieces of the form chosen by "compresseur" and "premux",
// and the quoted intermediate. Paths are plain paths.
QString IntermediateCommand(const QuicktimeSettings &s, const QString &ffmpeg, const QString &input,
                            const QString &intermediate, QSize frame);

// The direct road's test on what the movie layer found in the source (no
// tracks: it could not open it).
bool TakesDirectRoad(const QuicktimeSettings &s, const QList<QtKit::Track> &tracks);

struct RecompressionSource {
    enum class Road { None, Direct, Intermediate };
    Road road = Road::None;
    QString readPath;     // plain path the pictures and the sound are read from
    QSize frameSize;      // of the pictures read; invalid: their square-pixel size
    QSize trackSize;      // of the new track; invalid: the pictures' size
    double frameRate = 0; // of the new track, frames per second
    QString intermediate; // plain path of "movietemp.mov", empty on the direct road
    std::shared_ptr<PremuxFile> premux; // the pre-muxed stream, when one was made
    bool stopped = false; // the user stopped the pre-mux or ffmpeg
    QString reason;       // why there is nothing to read, in French

    bool ok() const { return road != Road::None; }
    // Deletes the pre-muxed stream, then the intermediate.
    void RemoveWorkFiles();
};

// The intermediate's path: "movietemp.mov" in the program's own work folder.
QString IntermediatePath();

// The stored picture of a source the intermediate is made from.
struct SourcePicture {
    int width = 0;
    int height = 0;
    double pixelAspect = 0;
    bool quarterTurn = false; // stored on its side, shown turned a quarter (phones)
};

// mediainfo's width, height and rotation (ask gives the number it answers
// for a template) with the pixel aspect already asked; where mediainfo gives
// no size, the movie layer's view (as shown), its pixel aspect included. A
// size of 0 when neither knows.
SourcePicture SourcePictureOf(const std::function<double(const char *)> &ask, double pixelAspect,
                              const QtKit::Movie *movie);

// The first phase of a row's recompression (GUI thread: the pre-mux and
// ffmpeg run in the modal run console). destinationBase: the output's plain
// path without ".mov", which names the console. An intermediate counts only
// when ffmpeg ended well and the movie layer reads it; otherwise the row has
// nothing to read (never the source in its place).
RecompressionSource PrepareRecompressionSource(const QuicktimeSettings &s, const RowJob &row,
                                               const QString &destinationBase, QWidget *parent = nullptr,
                                               const MediaQuery &query = {});

} // namespace Module1
