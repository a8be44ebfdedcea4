/*
 * Copies the tab's controls into a plain H264Settings and writes the audio corrections back. The
 * command builders work on that value alone, so a change made in the window during a run does not
 * affect it. Controls are read through null checks here, and a missing text field or box counts as
 * empty or unticked. The bitrate text is copied as typed; H264BitrateValue decides separately
 * whether it is usable.
 */
#include "h264/h264settings.h"

#include "app/window1.h"
#include "core/prefs.h"
#include "engine/premux.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

namespace Module1 {

namespace {

QString text(const QLineEdit *field) {
    return field ? field->text() : QString();
}

bool ticked(const QCheckBox *box) {
    return box && box->isChecked();
}

} // namespace

H264Settings H264Settings::Defaults() {
    // Members not set here keep the initial values of the struct, such as quality 23 and 640 by
    // 480.
    H264Settings s;
    s.x264_tune = PopupChoice::FromLayout("x264_tune");
    s.x264_Preset = PopupChoice::FromLayout("x264_Preset");
    s.x264_Profile = PopupChoice::FromLayout("x264_Profile");
    s.x264_device = PopupChoice::FromLayout("x264_device");
    s.x264_mode = PopupChoice::FromLayout("x264_mode");
    s.x264_dimension = PopupChoice::FromLayout("x264_dimension");
    s.x264_AudioCodec = PopupChoice::FromLayout("x264_AudioCodec");
    s.x264_AudioBitrate = PopupChoice::FromLayout("x264_AudioBitrate");
    s.x264_Framerate = PopupChoice::FromLayout("x264_Framerate");
    s.x264_VideoBitrate = QStringLiteral("500");
    s.Extension = QStringLiteral("AVI");
    return s;
}

H264Settings ReadH264Settings(const Window1 &w) {
    H264Settings s;
    s.x264_tune = PopupChoice::Read(w.x264_tune);
    s.x264_Preset = PopupChoice::Read(w.x264_Preset);
    s.x264_Profile = PopupChoice::Read(w.x264_Profile);
    s.x264_device = PopupChoice::Read(w.x264_device);
    s.x264_mode = PopupChoice::Read(w.x264_mode);
    s.x264_dimension = PopupChoice::Read(w.x264_dimension);
    s.x264_AudioCodec = PopupChoice::Read(w.x264_AudioCodec);
    s.x264_AudioBitrate = PopupChoice::Read(w.x264_AudioBitrate);
    s.x264_Framerate = PopupChoice::Read(w.x264_Framerate);
    s.x264_VideoBitrate = w.x264_VideoBitrate ? w.x264_VideoBitrate->currentText() : QString();
    // Without a slider the value is the struct's own default.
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
    // Only the two popups that a run may correct are written; the rest of the tab is left as the
    // user has it.
    s.x264_AudioBitrate.applyTo(w.x264_AudioBitrate);
    s.x264_Framerate.applyTo(w.x264_Framerate);
}

// " 500 " gives 500. "+500", "4.5" and "1e3" stop at the first character that is no digit; an
// empty text, "0" and "99999999999" (too large for an int) fail after the conversion.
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
