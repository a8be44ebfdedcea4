/*
 * Carries the main window's state to the settings file and back, driven by one table that ties
 * each key to a form and a control. Saving walks the table, turns each value into text with
 * SettingText and writes the lot in one go. Reading goes key by key: Open_PrefsSettings fetches
 * the stored text and ApplySetting puts it into the control. The two conversions switch on the
 * same form, so a change to how one writes a value has to be matched in the other. The exporter's
 * codes are the exception: they are saved here but ApplySetting leaves them alone.
 */
#include "core/settings.h"

#include "app/custombutton.h"
#include "app/modulevalues.h"
#include "app/window1.h"
#include "core/helpers.h"
#include "core/keyfile.h"
#include "core/trace.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "qtkit/exporters.h"
#include "quicktime/exporterchoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>

namespace Module1 {

namespace {

using F = SettingForm;

// Wraps a member in a captureless lambda, which converts to the plain function pointer of
// SettingKey. The member is looked up on the window passed at each call, so the table can be built
// once and before a window exists.
#define C(member) [](const Window1 &w) -> QWidget * { return w.member; }

// The form must suit the control's class, because SettingText and ApplySetting cast on the form's
// word without checking. One control may serve several keys, as CustomButton1 does for its three
// colour bytes. The trailing true marks the keys left out when no exporter is chosen.
std::vector<SettingKey> makeKeys() {
    return {
        {"Path", F::Text, C(EditField2)},
        {"Mask", F::Text, C(Change_name)},
        {"OtherParam", F::Text, C(otherparam)},
        {"PathIsSource", F::Boolean, C(CheckBox1)},
        {"Mode2Pass", F::Boolean, C(mode2pass)},
        {"DeInterlace", F::Boolean, C(Deinterlace)},
        {"CopyOnly", F::Boolean, C(CopyOnly)},
        {"Premux", F::Boolean, C(Premux)},
        {"ResizeMethod", F::Index, C(ResizeMethod)},
        {"RemuxFPS", F::Index, C(PopupMenu2)},
        {"Q_Codec", F::Index, C(PopupMenu3)},
        {"Q_Quality", F::Slider, C(Slider1)},
        {"Q_Prefs", F::Boolean, C(CheckBox2)},
        // The names are crossed over on the "Quicktime" page: "Q_Dimension"
        // holds the audio popup and "Q_CodecAudio" the size popup. Files
        // already written read back onto the right popups this way.
        {"Q_Dimension", F::Index, C(PopupMenu8)},
        {"Q_CodecAudio", F::Index, C(PopupMenu9)},
        {"Q_Deinterlace", F::Boolean, C(CheckBox4)},
        {"Q_Premux", F::Boolean, C(CheckBox5)},
        {"Join_Width", F::Text, C(video_width)},
        {"Join_Height", F::Text, C(video_height)},
        {"Join_Size", F::Index, C(PopupMenu4)},
        {"Join_Standard", F::Index, C(PopupMenu5)},
        {"Join_Codec", F::Index, C(PopupMenu6)},
        {"Join_Quality", F::Slider, C(Slider2)},
        {"Join_Prefs", F::Boolean, C(CheckBox3)},
        {"Title_Quicktitle", F::Text, C(Quicktitle)},
        {"Title_Font", F::FontName, C(PopupMenu7)},
        {"Title_Size", F::Slider, C(Title_size)},
        {"Title_PosVl", F::Slider, C(Title_PosVl)},
        {"Title_PosHz", F::Slider, C(Title_PosHz)},
        {"Title_ColorR", F::ColorRed, C(CustomButton1)},
        {"Title_ColorG", F::ColorGreen, C(CustomButton1)},
        {"Title_ColorB", F::ColorBlue, C(CustomButton1)},
        {"Default_Codec_video", F::Index, C(Codec_video)},
        {"Default_Resolution", F::Index, C(Resolution)},
        {"Default_Bitrate_video", F::Index, C(Bitrate_video)},
        {"Default_Aspect_Ratio", F::Index, C(Aspect_ratio)},
        {"Default_Framerate", F::Index, C(Framerate)},
        {"Default_Codec_audio", F::Index, C(Codec_audio)},
        {"Default_Sample_rate", F::Index, C(Sample_rate)},
        {"Default_Bitrate_audio", F::Index, C(Bitrate_audio)},
        // The chosen exporter's identity and the prepared source's settings.
        {"Qt_type", F::ExporterType, C(PopMenu_QTEncoder), true},
        {"Qt_subtype", F::ExporterSubtype, C(PopMenu_QTEncoder), true},
        {"Qt_manufacturer", F::ExporterManufacturer, C(PopMenu_QTEncoder), true},
        {"Qt_source_video", F::Index, C(PopupMenu10), true},
        {"Qt_source_audio", F::Index, C(PopupMenu11), true},
        {"Qt_source_deinterlace", F::Boolean, C(CheckBox7), true},
        {"Qt_source_samesource", F::Boolean, C(CheckBox6), true},
        {"x264_mode", F::Index, C(x264_mode)},
        {"x264_VideoBitrate", F::Text, C(x264_VideoBitrate)},
        {"x264_modeQP", F::Slider, C(x264_modeQP)},
        {"x264_dimension", F::Index, C(x264_dimension)},
        {"x264_dimension_w", F::Text, C(x264_dimension_W)},
        {"x264_dimension_h", F::Text, C(x264_dimension_h)},
        {"x264_tune", F::Index, C(x264_tune)},
        {"x264_preset", F::Index, C(x264_Preset)},
        {"x264_profile", F::Index, C(x264_Profile)},
        {"x264_device", F::Index, C(x264_device)},
        {"x264_AudioCodec", F::Index, C(x264_AudioCodec)},
        {"x264_AudioBitrate", F::Index, C(x264_AudioBitrate)},
        {"x264_Framerate", F::Index, C(x264_Framerate)},
        {"x264_OtherOptions", F::Text, C(x264_OtherOptions)},
        {"x264_Demuxer", F::Boolean, C(x264_Demuxer)},
        {"Mode_Preview", F::ModePreview, nullptr},
    };
}

#undef C

QString controlText(QWidget *control) {
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return QString();
}

void setControlText(QWidget *control, const QString &text) {
    if (auto *field = qobject_cast<QLineEdit *>(control))
        field->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable())
        combo->setEditText(text);
}

// A stored row: -1 is no selection; a row the popup does not have (a codec
// since removed, a damaged file) falls back to the first row.
void selectRow(QComboBox *popup, qint64 row) {
    // The range is checked while row still has 64 bits: 4294967298 falls back to row 0, where
    // narrowing to int first would turn it into row 2.
    if (row == -1)
        popup->setCurrentIndex(-1);
    else
        popup->setCurrentIndex(row >= 0 && row < popup->count() ? int(row) : 0);
}

// Keeps a colour byte within 0 to 255: "300" gives 255 and "-4" gives 0.
int byteOf(const QString &text) {
    return int(std::clamp<qint64>(Framework::Text::ToInteger(text), 0, 255));
}

bool exporterChosen(const Window1 &w) {
    return w.pExporter != nullptr;
}

} // namespace

const std::vector<SettingKey> &SettingsKeys() {
    // Built on the first call and not changed afterwards, so the pointers FindSettingKey returns
    // into it stay valid for the rest of the run.
    static const std::vector<SettingKey> keys = makeKeys();
    return keys;
}

const SettingKey *FindSettingKey(const QString &key) {
    for (const SettingKey &k : SettingsKeys())
        if (k.key == key)
            return &k;
    return nullptr;
}

QString SettingsPath() {
    return Framework::SpecialFolder::Preferences() + QStringLiteral("/Vantrelo.settings");
}

QString SettingText(const SettingKey &key, const Window1 &window) {
    // Mode_Preview has no control function, so control is null for it and its case must not use
    // it.
    QWidget *control = key.control ? key.control(window) : nullptr;
    const QColor colour = key.form == F::ColorRed || key.form == F::ColorGreen || key.form == F::ColorBlue
                              ? static_cast<CustomButton *>(control)->buttoncolor
                              : QColor();
    switch (key.form) {
    case F::Text:
    case F::FontName:
        return controlText(control);
    case F::Boolean:
        return Framework::Text::BoolText(static_cast<QCheckBox *>(control)->isChecked());
    case F::Index:
        return QString::number(static_cast<QComboBox *>(control)->currentIndex());
    case F::Slider:
        return QString::number(static_cast<QSlider *>(control)->value());
    case F::ColorRed:
        // rgb() packs the colour as 0xAARRGGBB. For red 255, green 128, blue 0 it is 0xFFFF8000:
        // shifted by 16 and masked it gives 255, shifted by 8 it gives 128, and unshifted 0.
        return QString::number((colour.rgb() >> 16) & 255);
    case F::ColorGreen:
        return QString::number((colour.rgb() >> 8) & 255);
    case F::ColorBlue:
        return QString::number(colour.rgb() & 255);
    case F::ModePreview:
        return QString::number(mode_preview);
    case F::ExporterType:
    case F::ExporterSubtype:
    case F::ExporterManufacturer: {
        // The component of the selected row.
        const QtKit::ExporterComponent c =
            QtKit::exporterComponent(static_cast<QComboBox *>(control)->currentData().toString());
        if (!c.isValid())
            return QString();
        return key.form == F::ExporterType ? c.type : key.form == F::ExporterSubtype ? c.subtype : c.manufacturer;
    }
    }
    return QString();
}

// An empty text does not mean the same to each form: it clears a text field, unticks a check box
// and sets a colour byte to 0, but leaves popup rows and sliders where they were. Signals are not
// blocked here, so slots connected to the controls run as the values go in.
void ApplySetting(const SettingKey &key, Window1 &window, const QString &text) {
    QWidget *control = key.control ? key.control(window) : nullptr;
    const qint64 number = Framework::Text::ToInteger(text);
    switch (key.form) {
    case F::Text:
        setControlText(control, text);
        break;
    case F::Boolean:
        static_cast<QCheckBox *>(control)->setChecked(Framework::Text::TextBool(text));
        break;
    case F::Index:
        // No stored row (a first start, a key of a later version) keeps the
        // popup's starting row: row 0 would give the H.264 page "ultrafast"
        // and 11025 Hz sound. A saved popup always stores a number.
        if (text.trimmed().isEmpty())
            break;
        selectRow(static_cast<QComboBox *>(control), number);
        break;
    case F::Slider: {
        auto *slider = static_cast<QSlider *>(control);
        // No stored value keeps the slider's starting value too: 0 would put
        // the title size and the qualities at the bottom of their ranges.
        if (text.trimmed().isEmpty())
            break;
        // Clamped before narrowing to int, so a huge number ends at the slider's maximum instead
        // of wrapping round: on a 0 to 100 slider, "5000000000" gives 100.
        slider->setValue(int(std::clamp<qint64>(number, slider->minimum(), slider->maximum())));
        break;
    }
    case F::FontName: {
        auto *popup = static_cast<QComboBox *>(control);
        // "Arial", or where it is not installed the face the system puts in
        // its place (Liberation Sans), not whatever font sorts first.
        QString wanted = text.isEmpty() ? QFontInfo(QFont(QStringLiteral("Arial"))).family() : text;
        // A stored font no longer installed: the face the system puts in its place.
        if (popup->findText(wanted, Qt::MatchFixedString) < 0)
            wanted = QFontInfo(QFont(wanted)).family();
        popup->setCurrentIndex(get_index(popup, wanted));
        break;
    }
    case F::ColorRed:
    case F::ColorGreen:
    case F::ColorBlue: {
        auto *swatch = static_cast<CustomButton *>(control);
        // Starts from the swatch's present colour and replaces one byte, so the three keys can be
        // applied in any order: from black, "255", "128" and "0" for red, green and blue end at
        // (255, 128, 0).
        QColor colour = swatch->buttoncolor;
        if (key.form == F::ColorRed)
            colour.setRed(byteOf(text));
        else if (key.form == F::ColorGreen)
            colour.setGreen(byteOf(text));
        else
            colour.setBlue(byteOf(text));
        swatch->buttoncolor = colour;
        // Assigning buttoncolor is a plain member write, so the repaint has to be asked for.
        swatch->update();
        break;
    }
    case F::ModePreview:
        // Held to 32 bits: 3000000000 ends at 2147483647 instead of wrapping to a negative number.
        mode_preview = int32_t(std::clamp<qint64>(number, INT32_MIN, INT32_MAX));
        break;
    case F::ExporterType:
    case F::ExporterSubtype:
    case F::ExporterManufacturer:
        break; // the exporter list matches all three codes at once when it opens
    }
}

bool Save_ALLSETTINGS(QString *error) {
    auto fail = [error](const QString &why) {
        trace(QStringLiteral("Save_ALLSETTINGS :: réglages non enregistrés : ") + why);
        if (error)
            *error = why;
        return false;
    };
    const Window1 *window = Window1::current();
    if (!window)
        return fail(QStringLiteral("fenêtre principale absente"));
    const QString folder = Framework::SpecialFolder::Preferences();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(QStringLiteral("dossier des préférences impossible à créer : ") + folder);

    QList<QPair<QString, QString>> values;
    // Read once, so that writing the exporter's file and keeping its keys below rest on the same
    // answer.
    const bool exporter = exporterChosen(*window);
    // The exporter's settings go first, so that the keys naming it never
    // stand beside an older exporter's file.
    QString exporterWhy;
    // A failure here is only noted: the other settings are still written, and the reason is
    // reported at the end.
    if (exporter && !window->pExporter->Write(ExporterSettingsPath(), &exporterWhy))
        exporterWhy = ExporterSettingsPath() + QStringLiteral(" : ") + exporterWhy;
    // Without an exporter its keys are skipped, and as the file is written whole, those of an
    // earlier save do not survive.
    for (const SettingKey &key : SettingsKeys())
        if (!key.exporterOnly || exporter)
            values << qMakePair(key.key, SettingText(key, *window));
    QString why;
    if (!WriteKeyFile(SettingsPath(), values, &why))
        return fail(SettingsPath() + QStringLiteral(" : ") + why);
    // The settings file has already been replaced at this point; false then means that the
    // exporter's own file could not be written.
    if (!exporterWhy.isEmpty())
        return fail(exporterWhy);
    return true;
}

QString Open_PrefsSettings(const QString &key) {
    const QString head = QStringLiteral("Open_PrefsSettings(") + key + QStringLiteral(") = ");
    const KeyValue read = ReadKeyValue(SettingsPath(), key);
    // Each way of not finding a text ends in an empty one, which ApplySetting takes as no stored
    // value for popups and sliders, so they keep their starting state.
    switch (read.status) {
    case KeyValue::Absent:
        return QString();
    case KeyValue::NotRegular:
    case KeyValue::Unreadable:
        // The opening must go on with every other key: an unreadable file
        // reads as an absent one.
        trace(head + QStringLiteral("fichier illisible ") + read.error);
        return QString();
    case KeyValue::Malformed:
        trace(head + QStringLiteral("exception XML "));
        return QString();
    case KeyValue::Found:
        break;
    }
    // The element is there but holds nothing: the caller gets the same empty text as for a missing
    // key, and the trace line tells them apart.
    if (!read.hasChild) {
        trace(head + QStringLiteral("null "));
        return QString();
    }
    trace(head + read.value);
    return read.value;
}

} // namespace Module1
