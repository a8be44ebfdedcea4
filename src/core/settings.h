#pragma once
// The settings file "Vantrelo.settings" in the Preferences folder: the state
// of the main window from one run to the next. Root "Preferences", one
// element per key, in the order of SettingsKeys(). The window closing writes
// it whole; its opening reads it back one key at a time, each read parsing
// the file again, so a file deleted or rewritten between two reads is seen.

#include <QString>
#include <vector>

class QWidget;
class Window1;

namespace Module1 {

// How a key's value stands in the main window.
enum class SettingForm {
    Text,        // a text field's text, or an editable combo box's
    Boolean,     // a check box: "True" or "False"
    Index,       // a popup's selected row, "-1" when none is selected
    Slider,      // a slider's value
    FontName,    // the text of the selected row of a font popup
    ColorRed,    // one byte of the colour swatch's buttoncolor
    ColorGreen,
    ColorBlue,
    ModePreview, // Module1::mode_preview
    // One of the three codes (type, subtype, manufacturer) of the exporter
    // chosen in PopMenu_QTEncoder; the exporter list reads them back itself.
    ExporterType,
    ExporterSubtype,
    ExporterManufacturer,
};

struct SettingKey {
    QString key;
    SettingForm form;
    // The control that holds the value; nullptr for ModePreview.
    QWidget *(*control)(const Window1 &);
    // Written only when a QuickTime exporter is chosen.
    bool exporterOnly = false;
};

// Every key in the order of the file.
const std::vector<SettingKey> &SettingsKeys();
// The key of that exact name; nullptr when there is none.
const SettingKey *FindSettingKey(const QString &key);

// "Vantrelo.settings" in the Preferences folder.
QString SettingsPath();

// The value's text as the file stores it, read from the window now.
QString SettingText(const SettingKey &key, const Window1 &window);
// Puts a stored text back into the key's control: a text as it is (blanks
// included), a Boolean ticked only for "True", a number read from the start
// of the text (0 when there is none). A popup row beyond the popup's rows
// selects row 0, "-1" selects none; a slider keeps within its range; a font
// popup selects the row of that name, or of "Arial" for an empty text.
void ApplySetting(const SettingKey &key, Window1 &window, const QString &text);

// Writes the whole file from the open main window, replacing the former one
// only once the new one is complete (the Preferences folder is created when
// missing). False when it could not be written: the former file is then left
// as it was, a trace line says why, and `error` (when given) receives the
// reason.
bool Save_ALLSETTINGS(QString *error = nullptr);

// The text stored under a key (letter case ignored, the first element of
// that name wins): "" when the file, the key or its text is missing, or when
// the file is not well-formed XML. Traces the value found, an element
// without text, or a damaged file; nothing for a missing file or key.
QString Open_PrefsSettings(const QString &key);

} // namespace Module1
