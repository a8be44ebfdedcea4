#include "engine/conversionsettings.h"

#include "app/window1.h"
#include "app/window1_layout.h"
#include "core/helpers.h"
#include "core/prefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace Module1 {

QString PopupChoice::text() const {
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

void PopupChoice::select(const QString &text) {
    index = get_index(items, text);
}

static PopupChoice fromLayout(const char *name) {
    const Window1Layout::Control *c = Window1Layout::Find(QLatin1String(name));
    return PopupChoice{c ? c->items : QStringList(), 0};
}

ConversionSettings ConversionSettings::Defaults() {
    ConversionSettings s;
    s.Codec_video.items = Window1::VideoCodecRows(
        {QStringLiteral("mpeg1video"), QStringLiteral("mpeg2video"), QStringLiteral("dvvideo"),
         QStringLiteral("flv"), QStringLiteral("h264"), QStringLiteral("libx264"),
         QStringLiteral("libxvid"), QStringLiteral("msmpeg4v2"), QStringLiteral("mpeg4"),
         QStringLiteral("mjpeg"), QStringLiteral("dnxhd"), QStringLiteral("huffyuv"),
         QStringLiteral("wmv2"), QStringLiteral("prores")});
    s.Bitrate_video = fromLayout("Bitrate_video");
    s.Framerate = fromLayout("Framerate");
    s.Resolution = fromLayout("Resolution");
    s.Aspect_ratio = fromLayout("Aspect_ratio");
    s.Codec_audio = fromLayout("Codec_audio");
    s.Bitrate_audio = fromLayout("Bitrate_audio");
    s.Sample_rate = fromLayout("Sample_rate");
    s.ResizeMethod = fromLayout("ResizeMethod");
    s.VideoEncoders = QStringList{QString(), QStringLiteral("mpeg1video"), QStringLiteral("mpeg2video"),
                                  QStringLiteral("dvvideo"), QStringLiteral("flv"), QStringLiteral("libx264"),
                                  QStringLiteral("libxvid"), QStringLiteral("msmpeg4v2"), QStringLiteral("mpeg4"),
                                  QStringLiteral("mjpeg"), QStringLiteral("dnxhd"), QStringLiteral("huffyuv"),
                                  QStringLiteral("wmv2"), QStringLiteral("prores")};
    s.AudioEncoders = QStringList{QString(), QStringLiteral("aac"), QStringLiteral("ac3"), QStringLiteral("mp2"),
                                  QStringLiteral("libmp3lame"), QStringLiteral("libvorbis"),
                                  QStringLiteral("pcm_s16le")};
    return s;
}

static PopupChoice read(const QComboBox *popup) {
    PopupChoice p;
    if (!popup)
        return p;
    for (int i = 0; i < popup->count(); ++i)
        p.items << popup->itemText(i);
    p.index = popup->currentIndex();
    return p;
}

ConversionSettings ReadConversionSettings(const Window1 &w) {
    ConversionSettings s;
    s.Codec_video = read(w.Codec_video);
    s.Bitrate_video = read(w.Bitrate_video);
    s.Framerate = read(w.Framerate);
    s.Resolution = read(w.Resolution);
    s.Aspect_ratio = read(w.Aspect_ratio);
    s.Codec_audio = read(w.Codec_audio);
    s.Bitrate_audio = read(w.Bitrate_audio);
    s.Sample_rate = read(w.Sample_rate);
    s.ResizeMethod = read(w.ResizeMethod);
    s.Deinterlace = w.Deinterlace && w.Deinterlace->isChecked();
    s.Categorie = w.Categorie ? w.Categorie->currentIndex() : 0;
    s.Modele = w.Modele ? w.Modele->currentText() : QString();
    s.otherparam = w.otherparam ? w.otherparam->text() : QString();
    s.Change_name = w.Change_name ? w.Change_name->text() : QString();
    s.EditField2 = w.EditField2 ? w.EditField2->text() : QString();
    s.CheckBox1 = w.CheckBox1 && w.CheckBox1->isChecked();
    s.Extension = w.Extension ? w.Extension->currentText() : QString();
    s.Thread = Open_Prefs(QStringLiteral("Thread"));
    return s;
}

static void apply(QComboBox *popup, const PopupChoice &choice) {
    if (!popup || popup->currentIndex() == choice.index)
        return;
    const QSignalBlocker quiet(popup);
    popup->setCurrentIndex(choice.index);
}

void ApplyForcedSettings(Window1 &w, const ConversionSettings &s) {
    apply(w.Bitrate_video, s.Bitrate_video);
    apply(w.Framerate, s.Framerate);
    apply(w.Resolution, s.Resolution);
    apply(w.Aspect_ratio, s.Aspect_ratio);
    apply(w.Codec_audio, s.Codec_audio);
    apply(w.Bitrate_audio, s.Bitrate_audio);
    apply(w.Sample_rate, s.Sample_rate);
    if (w.Deinterlace && w.Deinterlace->isChecked() != s.Deinterlace) {
        const QSignalBlocker quiet(w.Deinterlace);
        w.Deinterlace->setChecked(s.Deinterlace);
    }
}

} // namespace Module1
