/*
 * Moves the conversion controls between the window and a plain value. ReadConversionSettings
 * snapshots the widgets into a ConversionSettings, which can then be changed without touching
 * them, and ApplyForcedSettings later writes part of it back. Each popup travels as a PopupChoice
 * holding its rows and an index. Only the index goes back, so the popup must still list the same
 * rows in the same order. Defaults builds a similar value from the layout tables, without reading
 * a live window.
 */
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
    // The range test covers both -1 and an index past the end, for instance index 0 with no rows,
    // which is what a missing popup gives.
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

void PopupChoice::select(const QString &text) {
    index = get_index(items, text);
}

PopupChoice PopupChoice::Read(const QComboBox *popup) {
    PopupChoice p;
    if (!popup)
        return p;
    for (int i = 0; i < popup->count(); ++i)
        p.items << popup->itemText(i);
    // Qt gives -1 here when the popup is empty or nothing is chosen, and text() then returns an
    // empty string.
    p.index = popup->currentIndex();
    return p;
}

PopupChoice PopupChoice::FromLayout(const char *name) {
    const Window1Layout::Control *c = Window1Layout::Find(QLatin1String(name));
    return c ? PopupChoice{c->items, c->value} : PopupChoice{};
}

void PopupChoice::applyTo(QComboBox *popup) const {
    // An index past the popup's rows is ignored, but -1 gets through and clears the choice: with 3
    // rows, 3 is dropped and -1 deselects.
    if (!popup || popup->currentIndex() == index || index >= popup->count())
        return;
    // Signals stay blocked until this object goes out of scope, so it must be created before the
    // index changes.
    const QSignalBlocker quiet(popup);
    popup->setCurrentIndex(index);
}

ConversionSettings ConversionSettings::Defaults() {
    ConversionSettings s;
    // The index is left at 0, so the first row that VideoCodecRows returns is the chosen one.
    s.Codec_video.items = Window1::VideoCodecRows(
        {QStringLiteral("mpeg1video"), QStringLiteral("mpeg2video"), QStringLiteral("dvvideo"),
         QStringLiteral("flv"), QStringLiteral("h264"), QStringLiteral("libx264"),
         QStringLiteral("libxvid"), QStringLiteral("msmpeg4v2"), QStringLiteral("mpeg4"),
         QStringLiteral("mjpeg"), QStringLiteral("dnxhd"), QStringLiteral("huffyuv"),
         QStringLiteral("wmv2"), QStringLiteral("prores")});
    s.Bitrate_video = PopupChoice::FromLayout("Bitrate_video");
    s.Framerate = PopupChoice::FromLayout("Framerate");
    s.Resolution = PopupChoice::FromLayout("Resolution");
    s.Aspect_ratio = PopupChoice::FromLayout("Aspect_ratio");
    s.Codec_audio = PopupChoice::FromLayout("Codec_audio");
    s.Bitrate_audio = PopupChoice::FromLayout("Bitrate_audio");
    s.Sample_rate = PopupChoice::FromLayout("Sample_rate");
    s.ResizeMethod = PopupChoice::FromLayout("ResizeMethod");
    // Apart from the empty first entry, these are the codec names passed above without h264; a
    // codec added to one list needs a look at the other.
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

ConversionSettings ReadConversionSettings(const Window1 &w) {
    ConversionSettings s;
    s.Codec_video = PopupChoice::Read(w.Codec_video);
    s.Bitrate_video = PopupChoice::Read(w.Bitrate_video);
    s.Framerate = PopupChoice::Read(w.Framerate);
    s.Resolution = PopupChoice::Read(w.Resolution);
    s.Aspect_ratio = PopupChoice::Read(w.Aspect_ratio);
    s.Codec_audio = PopupChoice::Read(w.Codec_audio);
    s.Bitrate_audio = PopupChoice::Read(w.Bitrate_audio);
    s.Sample_rate = PopupChoice::Read(w.Sample_rate);
    s.ResizeMethod = PopupChoice::Read(w.ResizeMethod);
    // From here on a null control reads as false, 0 or an empty string. A missing Change_name thus
    // yields an empty mask, not the struct's default "%S".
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

// Codec_video and ResizeMethod are not written back, so a change made to them in the settings does
// not show in the window. The popups passed here may be null, since applyTo checks for that.
void ApplyForcedSettings(Window1 &w, const ConversionSettings &s) {
    s.Bitrate_video.applyTo(w.Bitrate_video);
    s.Framerate.applyTo(w.Framerate);
    s.Resolution.applyTo(w.Resolution);
    s.Aspect_ratio.applyTo(w.Aspect_ratio);
    s.Codec_audio.applyTo(w.Codec_audio);
    s.Bitrate_audio.applyTo(w.Bitrate_audio);
    s.Sample_rate.applyTo(w.Sample_rate);
    if (w.Deinterlace && w.Deinterlace->isChecked() != s.Deinterlace) {
        const QSignalBlocker quiet(w.Deinterlace);
        w.Deinterlace->setChecked(s.Deinterlace);
    }
}

} // namespace Module1
