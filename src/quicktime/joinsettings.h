#pragma once
// The "Joindre et convertir" tab as one value, read from the main window once
// when a join starts: the join's worker thread and its builders use this copy
// and never the window (which is disabled meanwhile).

#include "quicktime/quicktimesettings.h"

#include <QColor>
#include <QString>

class Window1;

namespace Module1 {

struct JoinSettings {
    QString codecType;        // "Codec vidéo": the selected row's four-character type; empty when none
    int quality = 100;        // "Qualité", 1 to 100
    bool useDialog = false;   // "Utiliser configuration Quicktime"
    QString widthText;        // the size fields, as typed
    QString heightText;
    bool ntsc = false;        // "NTSC" chosen in the standard popup
    QString titleTemplate;    // "Titrage"; empty: no title
    QString font = QStringLiteral("Arial");
    int titleSize = 10;       // percent of the frame width
    int titleX = 0;           // percent
    int titleY = 0;           // percent
    QColor titleColor = Qt::black;
    // The "Quicktime" tab's audio codec and "Désentrelacer", and the pre-mux
    // option: the intermediate of a source that cannot be read as it is.
    QuicktimeSettings source;

    // The frame size the fields ask for; 0 for a field that is not a whole
    // number from 1 to 8192 (JoinRefusal says why).
    int width() const;
    int height() const;
};

JoinSettings ReadJoinSettings(const Window1 &w);

// Why the join cannot start with these settings, in French; empty when it can.
QString JoinRefusal(const JoinSettings &s);

// The join's frame rate: NTSC 30000/1001, PAL 25.
struct JoinRate {
    int num;
    int den;
};
JoinRate JoinFrameRate(const JoinSettings &s);

// A size field's text as its guard leaves it when it loses the focus: "0"
// for what is not a number, else the nearest whole number without its sign.
QString NormalisedSizeText(const QString &text);

} // namespace Module1
