#include "h264/h264settings.h"

#include "app/window1.h"
#include "app/window1_layout.h"
#include "core/prefs.h"
#include "engine/premux.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace Module1 {

namespace {

PopupChoice fromLayout(const char *name) {
    const Window1Layout::Control *c = Window1Layout::Find(QLatin1String(name));
    return c ? PopupChoice{c->items, c->value} : PopupChoice{};
}

PopupChoice read(const QComboBox *popup) {
    PopupChoice p;
    if (!popup)
        return p;
    for (int i = 0; i < popup->count(); ++i)
        p.items << popup->itemText(i);
    p.index = popup->currentIndex();
    return p;
}

QString text(const QLineEdit *field) {
    return field ? field->text() : QString();
}

bool ticked(const QCheckBox *box) {
    return box && box->isChecked();
}

void apply(QComboBox *popup, const PopupChoice &choice) {
    if (!popup || popup->currentIndex() == choice.index || choice.index >= popup->count())
        return;
    const QSignalBlocker quiet(popup);
    popup->setCurrentIndex(choice.index);
}

} // namespace

H264Settings H264Settings::Defaults() {
    H264Settings s;
    s.x264_tune = fromLayout("x264_tune");
    s.x264_Preset = fromLayout("x264_Preset");
    s.x264_Profile = fromLayout("x264_Profile");
    s.x264_device = fromLayout("x264_device");
    s.x264_mode = fromLayout("x264_mode");
    s.x264_dimension = fromLayout("x264_dimension");
    s.x264_AudioCodec = fromLayout("x264_AudioCodec");
    s.x264_AudioBitrate = fromLayout("x264_AudioBitrate");
    s.x264_Framerate = fromLayout("x264_Framerate");
    s.x264_VideoBitrate = QStringLiteral("500");
    s.Extension = QStringLiteral("AVI");
    return s;
}

H264Settings ReadH264Settings(const Window1 &w) {
    H264Settings s;
    s.x264_tune = read(w.x264_tune);
    s.x264_Preset = read(w.x264_Preset);
    s.x264_Profile = read(w.x264_Profile);
    s.x264_device = read(w.x264_device);
    s.x264_mode = read(w.x264_mode);
    s.x264_dimension = read(w.x264_dimension);
    s.x264_AudioCodec = read(w.x264_AudioCodec);
    s.x264_AudioBitrate = read(w.x264_AudioBitrate);
    s.x264_Framerate = read(w.x264_Framerate);
    s.x264_VideoBitrate = w.x264_VideoBitrate ? w.x264_VideoBitrate->currentText() : QString();
    s.x264_modeQP = w.x264_modeQP ? w.x264_modeQP->value() : 23;
    s.x264_dimension_W = text(w.x264_dimension_W);
    s.x264_dimension_h = text(w.x264_dimension_h);
    s.x264_Quicktime = ticked(w.x264_Quicktime);
    s.x264_Demuxer = ticked(w.x264_Demuxer);
    s.x264_OtherOptions = text(w.x264_OtherOptions);
    s.otherparam = text(w.otherparam);
    s.Extension = w.Extension ? w.Extension->currentText() : QString();
    s.Premux = ticked(w.Premux);
    s.KeepDate = Open_PrefsBoolean(QStringLiteral("Keepdate"));
    s.RemuxFps = RemuxFpsIndex();
    return s;
}

void ApplyH264Corrections(Window1 &w, const H264Settings &s) {
    apply(w.x264_AudioBitrate, s.x264_AudioBitrate);
    apply(w.x264_Framerate, s.x264_Framerate);
}

std::optional<int> H264BitrateValue(const QString &text) {
    bool ok = false;
    const QString t = text.trimmed();
    // Digits only: a sign, a point or an exponent would reach the command as typed.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    const int value = t.toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

bool H264ModeUsesBitrate(int mode) {
    return mode == 0 || mode == 3 || mode == 4;
}

} // namespace Module1
