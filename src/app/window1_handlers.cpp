// The main window's event handlers. Each feature fills in the handlers of its
// controls; until then a handler does nothing, and one that answers reports
// that it did nothing (a key not consumed, no menu entry added, no custom
// painting).

#include "app/window1.h"

#include "app/linklabel.h"
#include "core/enabling.h"
#include "dvd/presettests.h"
#include "dvd/remux.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

void Window1::BevelButton12_Action() { Module1::PresetSimulation(*this); }
// "Copier": the remux of the ticked rows, with the window and the menu bar busy.
void Window1::Btn_Copy_Action() {
    Module1::BusyWindow busy;
    Module1::RemuxToMpeg(*this);
}
void Window1::Timer1_Action() {}
// The bitrate modes show the bitrate and the profile; the quality modes show
// the quality slider and its value in their place.
void Window1::x264_mode_Change() {
    const QString mode = x264_mode->currentText();
    auto is = [&mode](const char *name) {
        return mode.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
    };
    const bool byBitrate = is("Débit vidéo") || is("2 passes") || is("3 passes");
    const bool byQuality = is("Qualité") || is("Constant");
    if (!byBitrate && !byQuality)
        return;
    for (QWidget *w : {static_cast<QWidget *>(x264_VideoBitrate), static_cast<QWidget *>(x264_VideoBitrate_lbl),
                       static_cast<QWidget *>(x264_Profile), static_cast<QWidget *>(x264_Profile_lbl)})
        w->setVisible(byBitrate);
    for (QWidget *w : {static_cast<QWidget *>(x264_modeQP), static_cast<QWidget *>(x264_modeQP_lbl),
                       static_cast<QWidget *>(x264_modeQP_value)})
        w->setVisible(byQuality);
    if (byQuality)
        x264_modeQP_value->setText(QString::number(x264_modeQP->value()));
}
void Window1::x264_modeQP_ValueChanged() {
    x264_modeQP_value->setText(QString::number(x264_modeQP->value()));
}
void Window1::RefreshPicThread_Run() {}
