// The "AVC H.264" tab's handlers: the fields shown for the size and the
// rate-control mode, the number filters, the device presets, the bitrate
// calculator, and "Convertir".

#include "app/window1.h"
#include "core/enabling.h"
#include "core/helpers.h"
#include "h264/calc_debit.h"
#include "h264/h264encode.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "medialist/keptlength.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Module1;

namespace {

// Selects a row and runs the popup's handler even when the row was already
// chosen (Qt signals only real changes).
void choose(Window1 &w, QComboBox *popup, int index, void (Window1::*handler)() = nullptr) {
    if (popup->currentIndex() != index)
        popup->setCurrentIndex(index);
    else if (handler)
        (w.*handler)();
}

// A digit, or a control key (backspace, tab, return, the arrows).
bool numericKey(const QString &key) {
    if (key.isEmpty())
        return false;
    const QChar c = key.at(0);
    return c.unicode() < 32 || (key.size() == 1 && c.unicode() < 128 && c.isDigit());
}

// The field's number brought toward zero to a multiple of 4, or its default.
void multipleOf4(QLineEdit *field, const QString &fallback) {
    bool ok = false;
    const double v = field->text().trimmed().toDouble(&ok);
    if (!ok) {
        field->setText(fallback);
        return;
    }
    const auto n = static_cast<qint64>(v);
    field->setText(QString::number(n - n % 4));
}

struct DevicePreset {
    const char *container;
    const char *videoBitrate; // nullptr: untouched, and the mode too
    int audioBitrate;
    int sampleRate;
    int size;
    const char *width;
    const char *height;
    bool baseline;
};

// Rows 1 to 9 of the device popup.
const DevicePreset kPresets[] = {
    {"MP4", "1200", 3, 6, 1, "480", "320", true},
    {"MP4", "1200", 3, 6, 1, "640", "480", true},
    {"MP4", "1200", 3, 6, 1, "1024", "768", true},
    {"MP4", "1200", 3, 6, 1, "1280", "720", false},
    {"MP4", "512", 0, 4, 1, "320", "240", false},
    {"MP4", "1200", 3, 6, 1, "480", "320", false},
    {"MP4", "1200", 3, 6, 2, "1280", "800", false},
    {"MKV", nullptr, 3, 6, 1, "1280", "720", false},
    {"MP4", nullptr, 4, 7, 1, "1920", "1080", false},
};

} // namespace

void Window1::BevelButton15_Action() {
    BusyWindow busy(BusyWindow::Mode::EveryControl);
    H264Encode();
}

void Window1::x264_dimension_Change() {
    const int index = x264_dimension->currentIndex();
    const bool free = index == 2 || index == 3;
    for (QWidget *w : {static_cast<QWidget *>(x264_dimension_h), static_cast<QWidget *>(x264_dimension_h_lbl),
                       static_cast<QWidget *>(x264_dimension_W), static_cast<QWidget *>(x264_dimension_w_lbl)})
        w->setVisible(free);
}

void Window1::x264_dimension_W_LostFocus() {
    multipleOf4(x264_dimension_W, QStringLiteral("640"));
}

void Window1::x264_dimension_h_LostFocus() {
    multipleOf4(x264_dimension_h, QStringLiteral("480"));
}

bool Window1::x264_dimension_W_KeyDown(const QString &key) {
    return !numericKey(key);
}

bool Window1::x264_dimension_h_KeyDown(const QString &key) {
    return !numericKey(key);
}

bool Window1::x264_VideoBitrate_KeyDown(const QString &key) {
    return !numericKey(key);
}

void Window1::x264_device_Container() {
    const int index = x264_device->currentIndex();
    if (index >= 1 && index <= 9)
        choose(*this, Extension, get_index(Extension, QString::fromLatin1(kPresets[index - 1].container)));
}

void Window1::x264_device_Change() {
    const int index = x264_device->currentIndex();
    if (index < 1 || index > 9)
        return;
    const DevicePreset &p = kPresets[index - 1];
    x264_device_Container();
    if (p.videoBitrate) {
        x264_VideoBitrate->setEditText(QString::fromLatin1(p.videoBitrate));
        choose(*this, x264_mode, 0, &Window1::x264_mode_Change);
    }
    // AAC: every preset's container takes it.
    choose(*this, x264_AudioCodec, 1);
    choose(*this, x264_AudioBitrate, p.audioBitrate);
    choose(*this, x264_Framerate, p.sampleRate);
    choose(*this, x264_dimension, p.size, &Window1::x264_dimension_Change);
    x264_dimension_W->setText(QString::fromLatin1(p.width));
    x264_dimension_h->setText(QString::fromLatin1(p.height));
    if (p.baseline && x264_Profile->currentIndex() == 0)
        x264_Profile->setCurrentIndex(1);
}

// The calculator works on every ticked row together: its result is the tab's
// bitrate, not a row's.
void Window1::x264_VideoBitrate_lbl_SingleClick(const QString &) {
    const FileListModel *rows = ListBox1->Rows();
    qint64 frames = 0;
    qint64 durationMs = 0;
    for (int i = 0; i < rows->ListCount(); ++i) {
        if (!rows->Ticked(i))
            continue;
        const KeptLength length = RowKeptLength(rows->Row(i));
        frames += length.frames;
        durationMs += length.durationMs;
    }
    if (durationMs <= 0)
        return;
    calc_debit calculator(x264_VideoBitrate->currentText(), x264_AudioBitrate->currentText(),
                          QString::number(frames), QString::number(durationMs), this);
    calculator.exec();
    if (calc_debit::valider)
        x264_VideoBitrate->setEditText(QString::number(calc_debit::Debit_video));
}
