// The settings file: every control of the main window written, read back
// by the next opening, and damaged or partial files opened without harm.

#include "openedwindow.h"
#include "support/dialogs.h"
#include "support/hostile.h"

#include "app/custombutton.h"
#include "app/window1_layout.h"
#include "core/settings.h"
#include "qtkit/exporters.h"
#include "quicktime/exporterchoice.h"
#include "core/trace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString settingsFile() {
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Vantrelo/Vantrelo.settings"));
}

void writeSettings(const QString &xml) {
    TestSupport::writeFile(settingsFile(), xml.toUtf8());
}

QString traceLog() {
    QFile f(Module1::TracePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The file's elements under its root, in order, with their texts.
QList<QPair<QString, QString>> readElements(const QString &path) {
    QList<QPair<QString, QString>> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 2)
                out.append({xml.name().toString(), QString()});
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters && depth == 2) {
            out.last().second += xml.text();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// A control's value in the file's text form, and the same value set; the
// title colour's bytes and the preview mode are named by their key.
QString valueOf(Window1 *w, const QString &key, const QString &control) {
    if (key == QLatin1String("Mode_Preview"))
        return QString::number(Module1::mode_preview);
    QWidget *c = w->findChild<QWidget *>(control);
    if (c == w->PopMenu_QTEncoder) {
        // The exporter keys hold the codes of the selected row's component.
        const Module1::SettingKey *k = Module1::FindSettingKey(key);
        return k ? Module1::SettingText(*k, *w) : QString();
    }
    if (auto *swatch = qobject_cast<CustomButton *>(c)) {
        const QColor colour = swatch->buttoncolor;
        return QString::number(key.endsWith(QLatin1Char('R')) ? colour.red()
                               : key.endsWith(QLatin1Char('G')) ? colour.green()
                                                                : colour.blue());
    }
    if (auto *field = qobject_cast<QLineEdit *>(c))
        return field->text();
    if (auto *box = qobject_cast<QCheckBox *>(c))
        return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto *slider = qobject_cast<QSlider *>(c))
        return QString::number(slider->value());
    if (auto *popup = qobject_cast<QComboBox *>(c)) {
        if (popup->isEditable() || popup == w->PopupMenu7)
            return popup->currentText();
        return QString::number(popup->currentIndex());
    }
    ADD_FAILURE() << "no control " << control.toStdString();
    return QString();
}

void setValue(Window1 *w, const QString &key, const QString &control, const QString &text) {
    if (key == QLatin1String("Mode_Preview")) {
        Module1::mode_preview = text.toInt();
        return;
    }
    QWidget *c = w->findChild<QWidget *>(control);
    if (c == w->PopMenu_QTEncoder) {
        if (key == QLatin1String("Qt_subtype"))
            w->PopMenu_QTEncoder->setCurrentIndex(w->PopMenu_QTEncoder->findData(text));
    } else if (auto *swatch = qobject_cast<CustomButton *>(c)) {
        if (key.endsWith(QLatin1Char('R')))
            swatch->buttoncolor.setRed(text.toInt());
        else if (key.endsWith(QLatin1Char('G')))
            swatch->buttoncolor.setGreen(text.toInt());
        else
            swatch->buttoncolor.setBlue(text.toInt());
    } else if (auto *field = qobject_cast<QLineEdit *>(c)) {
        field->setText(text);
    } else if (auto *box = qobject_cast<QCheckBox *>(c)) {
        box->setChecked(text == QLatin1String("True"));
    } else if (auto *slider = qobject_cast<QSlider *>(c)) {
        slider->setValue(text.toInt());
    } else if (auto *popup = qobject_cast<QComboBox *>(c)) {
        if (popup->isEditable())
            popup->setEditText(text);
        else if (popup == w->PopupMenu7)
            popup->setCurrentText(text);
        else
            popup->setCurrentIndex(text.toInt());
    }
}

struct Stored {
    const char *key;
    const char *control;
    QString text; // the value set, as the file must hold it
};

// Every key the file holds with an exporter chosen (as one always is), in the file's
// order, each with a value other than the one the opening starts from.
std::vector<Stored> everyKey() {
    const QString font = QFontDatabase::families().value(1, QFontDatabase::families().value(0));
    return {
        {"Path", "EditField2", QStringLiteral("  /mes films/sortie  ")},
        {"Mask", "Change_name", QStringLiteral("%S_conv ")},
        {"OtherParam", "otherparam", QStringLiteral(" -metadata title=\"a & b <c>\" ")},
        {"PathIsSource", "CheckBox1", QStringLiteral("True")},
        {"Mode2Pass", "mode2pass", QStringLiteral("True")},
        {"DeInterlace", "Deinterlace", QStringLiteral("True")},
        {"CopyOnly", "CopyOnly", QStringLiteral("True")},
        {"Premux", "Premux", QStringLiteral("True")},
        {"ResizeMethod", "ResizeMethod", QStringLiteral("3")},
        {"RemuxFPS", "PopupMenu2", QStringLiteral("4")},
        {"Q_Codec", "PopupMenu3", QStringLiteral("3")},
        {"Q_Quality", "Slider1", QStringLiteral("57")},
        {"Q_Prefs", "CheckBox2", QStringLiteral("True")},
        {"Q_Dimension", "PopupMenu8", QStringLiteral("3")},  // the audio popup
        {"Q_CodecAudio", "PopupMenu9", QStringLiteral("8")}, // the size popup
        {"Q_Deinterlace", "CheckBox4", QStringLiteral("True")},
        {"Q_Premux", "CheckBox5", QStringLiteral("True")},
        {"Join_Width", "video_width", QStringLiteral("1024")},
        {"Join_Height", "video_height", QStringLiteral("600")},
        {"Join_Size", "PopupMenu4", QStringLiteral("0")}, // "libre" keeps the width and height
        {"Join_Standard", "PopupMenu5", QStringLiteral("1")},
        {"Join_Codec", "PopupMenu6", QStringLiteral("12")},
        {"Join_Quality", "Slider2", QStringLiteral("33")},
        {"Join_Prefs", "CheckBox3", QStringLiteral("True")},
        {"Title_Quicktitle", "Quicktitle", QStringLiteral("  Mon titre & <b>  ")},
        {"Title_Font", "PopupMenu7", font},
        {"Title_Size", "Title_size", QStringLiteral("15")},
        {"Title_PosVl", "Title_PosVl", QStringLiteral("80")},
        {"Title_PosHz", "Title_PosHz", QStringLiteral("25")},
        {"Title_ColorR", "CustomButton1", QStringLiteral("255")},
        {"Title_ColorG", "CustomButton1", QStringLiteral("128")},
        {"Title_ColorB", "CustomButton1", QStringLiteral("0")},
        {"Default_Codec_video", "Codec_video", QStringLiteral("2")},
        {"Default_Resolution", "Resolution", QStringLiteral("6")},
        {"Default_Bitrate_video", "Bitrate_video", QStringLiteral("8")},
        {"Default_Aspect_Ratio", "Aspect_ratio", QStringLiteral("2")},
        {"Default_Framerate", "Framerate", QStringLiteral("1")},
        {"Default_Codec_audio", "Codec_audio", QStringLiteral("4")},
        {"Default_Sample_rate", "Sample_rate", QStringLiteral("7")},
        {"Default_Bitrate_audio", "Bitrate_audio", QStringLiteral("10")},
        {"Qt_type", "PopMenu_QTEncoder", QStringLiteral("spit")},
        {"Qt_subtype", "PopMenu_QTEncoder", QStringLiteral("VfW ")}, // the blank is part of the code
        {"Qt_manufacturer", "PopMenu_QTEncoder", QStringLiteral("appl")},
        {"Qt_source_video", "PopupMenu10", QStringLiteral("5")},
        {"Qt_source_audio", "PopupMenu11", QStringLiteral("3")},
        {"Qt_source_deinterlace", "CheckBox7", QStringLiteral("True")},
        {"Qt_source_samesource", "CheckBox6", QStringLiteral("True")},
        {"x264_mode", "x264_mode", QStringLiteral("1")},
        {"x264_VideoBitrate", "x264_VideoBitrate", QStringLiteral("2500")},
        {"x264_modeQP", "x264_modeQP", QStringLiteral("18")},
        {"x264_dimension", "x264_dimension", QStringLiteral("2")},
        {"x264_dimension_w", "x264_dimension_W", QStringLiteral("1280")},
        {"x264_dimension_h", "x264_dimension_h", QStringLiteral("720")},
        {"x264_tune", "x264_tune", QStringLiteral("3")},
        {"x264_preset", "x264_Preset", QStringLiteral("8")},
        {"x264_profile", "x264_Profile", QStringLiteral("2")},
        {"x264_device", "x264_device", QStringLiteral("0")}, // a preset would rewrite the page
        {"x264_AudioCodec", "x264_AudioCodec", QStringLiteral("0")},
        {"x264_AudioBitrate", "x264_AudioBitrate", QStringLiteral("4")},
        {"x264_Framerate", "x264_Framerate", QStringLiteral("7")},
        {"x264_OtherOptions", "x264_OtherOptions", QStringLiteral("--no-fast-pskip ")},
        {"x264_Demuxer", "x264_Demuxer", QStringLiteral("True")},
        {"Mode_Preview", nullptr, QStringLiteral("30")},
    };
}

} // namespace

class SettingsTest : public OpenedWindowTest {};

// Every control set, saved, and found again by the next opening; the file
// holds each key once, in order, with the text the control had.
TEST_F(SettingsTest, SaveThenReopenRestoresEveryControl) {
    TestSupport::ScriptedDialogs script;
    const std::vector<Stored> keys = everyKey();
    Window1 *w = openWindow();
    for (const Stored &s : keys)
        setValue(w, QString::fromUtf8(s.key), QString::fromUtf8(s.control), s.text);
    for (const Stored &s : keys) // nothing set one control through another
        ASSERT_EQ(valueOf(w, QString::fromUtf8(s.key), QString::fromUtf8(s.control)), s.text) << s.key;
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());

    QList<QPair<QString, QString>> expected;
    for (const Stored &s : keys)
        expected.append({QString::fromUtf8(s.key), s.text});
    EXPECT_EQ(readElements(settingsFile()), expected);
    EXPECT_EQ(expected.size(), 63);

    delete w;
    Module1::mode_preview = 1;
    w = openWindow();
    for (const Stored &s : keys)
        EXPECT_EQ(valueOf(w, QString::fromUtf8(s.key), QString::fromUtf8(s.control)), s.text) << s.key;
    // The restored page shows what its restored choices ask for.
    EXPECT_FALSE(w->BevelButton2->isEnabled()); // "Dossier source" ticked
    EXPECT_FALSE(w->EditField2->isEnabled());
    EXPECT_TRUE(script.messages.isEmpty());
}

// A device preset and a join size other than "libre" come back by row.
TEST_F(SettingsTest, DevicePresetAndJoinSizeComeBackByRow) {
    writeSettings(QStringLiteral("<Preferences><Join_Size>7</Join_Size><x264_device>5</x264_device>"
                                 "<Title_Font>Police disparue</Title_Font></Preferences>"));
    Window1 *w = openWindow();
    EXPECT_EQ(w->PopupMenu4->currentIndex(), 7);
    EXPECT_EQ(w->x264_device->currentIndex(), 5);
    // A font no longer installed: the face the system puts in its place.
    EXPECT_EQ(w->PopupMenu7->currentText(), QFontInfo(QFont(QStringLiteral("Police disparue"))).family());
}

// Opening with no file: the first-start state.
TEST_F(SettingsTest, FirstStartWithoutAFile) {
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_EQ(w->Change_name->text(), QStringLiteral("%S"));
    EXPECT_EQ(w->EditField2->text(), QStringLiteral("%1").arg(QDir(home().home()).filePath("Documents")));
    EXPECT_TRUE(w->otherparam->text().isEmpty());
    for (QCheckBox *box : {w->CheckBox1, w->mode2pass, w->Deinterlace, w->CopyOnly, w->Premux, w->CheckBox2,
                           w->CheckBox3, w->CheckBox4, w->CheckBox5, w->CheckBox6, w->CheckBox7, w->x264_Demuxer})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // Popups start on the window's own rows ("slow", "2 passes", AAC at
    // 44100 Hz on the H.264 page), not on their first rows.
    for (QComboBox *popup : {w->ResizeMethod, w->PopupMenu2, w->PopupMenu8, w->PopupMenu9, w->PopupMenu5,
                             w->PopupMenu10, w->PopupMenu11, w->x264_mode, w->x264_dimension, w->x264_tune,
                             w->x264_Preset, w->x264_Profile, w->x264_device, w->x264_AudioCodec,
                             w->x264_AudioBitrate, w->x264_Framerate}) {
        const Window1Layout::Control *laid = Window1Layout::Find(popup->objectName());
        ASSERT_NE(laid, nullptr) << popup->objectName().toStdString();
        EXPECT_EQ(popup->currentIndex(), laid->value) << popup->objectName().toStdString();
    }
    EXPECT_EQ(w->x264_Preset->currentText(), QStringLiteral("slow"));
    EXPECT_EQ(w->x264_Framerate->currentText(), QStringLiteral("44100"));
    // Sliders start where the window puts them: quality 100, title size 10,
    // the title low in the picture, QP 23; the title's help tags stay empty
    // until the user moves them.
    for (auto [slider, start] : {std::pair{w->Slider1, 100}, {w->Slider2, 100}, {w->Title_size, 10},
                                 {w->Title_PosHz, 0}, {w->Title_PosVl, 75}, {w->x264_modeQP, 23}})
        EXPECT_EQ(slider->value(), start) << slider->objectName().toStdString();
    for (QSlider *slider : {w->Title_size, w->Title_PosHz, w->Title_PosVl})
        EXPECT_TRUE(slider->toolTip().isEmpty()) << slider->objectName().toStdString();
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("1000"));
    EXPECT_EQ(w->x264_dimension_W->text(), QStringLiteral("640"));
    EXPECT_EQ(w->x264_dimension_h->text(), QStringLiteral("480"));
    EXPECT_TRUE(w->x264_OtherOptions->text().isEmpty());
    EXPECT_TRUE(w->Quicktitle->text().isEmpty());
    EXPECT_EQ(w->CustomButton1->buttoncolor, QColor(0, 0, 0));
    EXPECT_EQ(Module1::mode_preview, 0);
    EXPECT_EQ(w->PopupMenu4->currentText(), QStringLiteral("CIF")); // the opening's choice stands
    // The title font is "Arial" when the system has it, else the face the
    // system puts in its place (Liberation Sans here), not the first font.
    const bool arial = QFontDatabase::families().contains(QStringLiteral("Arial"));
    const QString title = arial ? QStringLiteral("Arial") : QFontInfo(QFont(QStringLiteral("Arial"))).family();
    EXPECT_EQ(w->PopupMenu7->currentText(), title);
    EXPECT_FALSE(title.contains(QStringLiteral("Math")));
    EXPECT_EQ(w->PopupMenu7->count(), QFontDatabase::families().size());
    // The rate-control mode "2 passes" shows the bitrate, not the quality.
    EXPECT_FALSE(w->x264_VideoBitrate->isHidden());
    EXPECT_TRUE(w->x264_modeQP->isHidden());
    EXPECT_TRUE(w->PopupMenu2->isHidden());
    EXPECT_TRUE(script.messages.isEmpty());
    // Nothing was read, so nothing was traced as read.
    EXPECT_FALSE(traceLog().contains(QStringLiteral("Open_PrefsSettings")));

    // The first close keeps those starting values for the next start.
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    const auto stored = readElements(settingsFile());
    auto storedAt = [&stored](const char *key) {
        for (const auto &[name, text] : stored)
            if (name == QLatin1String(key))
                return text;
        return QStringLiteral("(absent)");
    };
    EXPECT_EQ(storedAt("Title_Size"), QStringLiteral("10"));
    EXPECT_EQ(storedAt("Q_Quality"), QStringLiteral("100"));
    EXPECT_EQ(storedAt("x264_modeQP"), QStringLiteral("23"));
}

// Missing, empty, out-of-range and unreadable values: the opening goes on
// with the remaining keys and every control stays within what it offers.
TEST_F(SettingsTest, OddValuesOpenWithoutHarm) {
    writeSettings(QStringLiteral(
        "<?xml version=\"1.0\"?>\n<reglages>\n"
        "  <MASK>  %S_x  </MASK>\n"            // another case, blanks kept
        "  <Path></Path>\n"                     // empty: the Documents folder stays
        "  <ResizeMethod>99</ResizeMethod>\n"   // beyond the rows: row 0 ...
        "  <RemuxFPS>3</RemuxFPS>\n"            // ... and the next key still applies
        "  <Premux>vrai</Premux>\n"             // not the true text
        "  <Q_Quality>500</Q_Quality>\n"        // beyond the slider
        "  <Title_Size>-3</Title_Size>\n"       // below it
        "  <Join_Quality> </Join_Quality>\n"    // empty: the slider keeps its start
        "  <Join_Standard>-1</Join_Standard>\n" // no selection
        "  <Join_Codec>abc</Join_Codec>\n"      // no number
        "  <x264_preset>4</x264_preset>\n"
        "  <x264_preset>9</x264_preset>\n"      // the first one wins
        "  <Title_ColorR>300</Title_ColorR>\n"  // a byte stays a byte
        "  <Title_ColorG>12.7</Title_ColorG>\n"
        "  <x264_VideoBitrate></x264_VideoBitrate>\n"
        "  <Nested><x264_tune>5</x264_tune></Nested>\n" // only direct children count
        "  <Default_Codec_video>999</Default_Codec_video>\n"
        "  <Default_Resolution>6</Default_Resolution>\n"
        "  <Mode_Preview>5</Mode_Preview>\n"
        "</reglages>\n"));
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    EXPECT_EQ(w->Change_name->text(), QStringLiteral("  %S_x  "));
    EXPECT_EQ(w->EditField2->text(), QDir(home().home()).filePath("Documents"));
    EXPECT_EQ(w->ResizeMethod->currentIndex(), 0);
    EXPECT_EQ(w->PopupMenu2->currentIndex(), 3);
    EXPECT_FALSE(w->Premux->isChecked());
    EXPECT_EQ(w->Slider1->value(), 100);
    EXPECT_EQ(w->Title_size->value(), 1);
    EXPECT_EQ(w->Slider2->value(), 100);
    EXPECT_EQ(w->PopupMenu5->currentIndex(), -1);
    EXPECT_EQ(w->PopupMenu6->currentIndex(), 0);
    EXPECT_EQ(w->x264_Preset->currentIndex(), 4);
    EXPECT_EQ(w->CustomButton1->buttoncolor, QColor(255, 12, 0));
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("1000"));
    EXPECT_EQ(w->x264_tune->currentIndex(), 0);
    EXPECT_EQ(w->Codec_video->currentIndex(), 0);
    EXPECT_EQ(w->Resolution->currentIndex(), 6);
    EXPECT_EQ(w->Bitrate_video->currentIndex(), 0); // no built-in choice once a stored row applied
    EXPECT_EQ(Module1::mode_preview, 5);
    const QString log = traceLog();
    EXPECT_TRUE(log.contains(QStringLiteral(":: Open_PrefsSettings(Mask) =   %S_x  \n")));
    EXPECT_TRUE(log.contains(QStringLiteral(":: Open_PrefsSettings(Path) = null \n")));
    EXPECT_TRUE(log.contains(QStringLiteral(":: fin de fonction Open()\n")));
    EXPECT_TRUE(script.messages.isEmpty());
}

// A file that is no XML: every key reads as absent, once traced each, and
// the next save replaces it with a sound one.
TEST_F(SettingsTest, AMalformedFileReadsAsAbsentAndIsReplaced) {
    writeSettings(QStringLiteral("<Preferences><Mask>abc</Mask><Path>/x</Pa"));
    Window1 *w = openWindow();
    EXPECT_EQ(w->Change_name->text(), QStringLiteral("%S"));
    EXPECT_EQ(w->Codec_video->currentText(), QStringLiteral("MPEG-4"));
    const QString log = traceLog();
    EXPECT_EQ(log.count(QStringLiteral(":: Open_PrefsSettings(Mask) = exception XML \n")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral(":: Open_PrefsSettings(x264_Demuxer) = exception XML \n")));
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    const auto elements = readElements(settingsFile());
    ASSERT_EQ(elements.size(), 63);
    EXPECT_EQ(elements.at(1), qMakePair(QStringLiteral("Mask"), QStringLiteral("%S")));
}

// One key read from hand-made files.
TEST_F(SettingsTest, ReadingOneKey) {
    struct Case {
        const char *file; // nullptr: no file
        const char *key;
        QString value;
        const char *traced; // the trace line's end; nullptr: no trace
    };
    const Case cases[] = {
        {nullptr, "Mask", QString(), nullptr},
        {"<Preferences><Mask>a</Mask></Preferences>", "Path", QString(), nullptr},
        {"<Preferences><Path></Path></Preferences>", "Path", QString(), "Open_PrefsSettings(Path) = null "},
        {"<Preferences><Path/></Preferences>", "Path", QString(), "Open_PrefsSettings(Path) = null "},
        {"<Autre><mask>  a b  </mask></Autre>", "Mask", QStringLiteral("  a b  "), "Open_PrefsSettings(Mask) =   a b  "},
        {"<Preferences><Qt_subtype>VfW </Qt_subtype></Preferences>", "qt_SUBTYPE", QStringLiteral("VfW "),
         "Open_PrefsSettings(qt_SUBTYPE) = VfW "},
        {"<Preferences><Quicktitle>   </Quicktitle></Preferences>", "Quicktitle", QStringLiteral("   "), nullptr},
        {"<Preferences><A>1</A><a>2</a></Preferences>", "a", QStringLiteral("1"), "Open_PrefsSettings(a) = 1"},
        {"<Preferences><X><Mask>z</Mask></X></Preferences>", "Mask", QString(), nullptr},
        {"<Preferences><O>a &amp; &lt;b&gt; &quot;q&quot;</O></Preferences>", "O", QStringLiteral("a & <b> \"q\""),
         nullptr},
        {"<Preferences><Mask>a</Mask>", "Mask", QString(), "Open_PrefsSettings(Mask) = exception XML "},
        {"", "Mask", QString(), "Open_PrefsSettings(Mask) = exception XML "},
    };
    for (const Case &c : cases) {
        QFile::remove(settingsFile());
        QFile::remove(Module1::TracePath());
        if (c.file)
            writeSettings(QString::fromUtf8(c.file));
        EXPECT_EQ(Module1::Open_PrefsSettings(QString::fromUtf8(c.key)), c.value) << c.file;
        const QString log = traceLog();
        if (c.traced) {
            EXPECT_TRUE(log.endsWith(QStringLiteral(":: ") + QString::fromUtf8(c.traced) + QLatin1Char('\n')))
                << c.file << " traced " << log.toStdString();
            EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << c.file;
        } else if (c.value.isEmpty()) {
            EXPECT_TRUE(log.isEmpty()) << c.file << " traced " << log.toStdString();
        }
    }
}

// Any text a user can type or paste survives a save and a reload, under every
// text key of the file; the fields keep what they held.
TEST_F(SettingsTest, EveryTypedTextSurvivesUnderEveryTextKey) {
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    std::vector<Stored> texts;
    for (const Stored &s : everyKey()) {
        const Module1::SettingKey *key = Module1::FindSettingKey(QString::fromUtf8(s.key));
        ASSERT_NE(key, nullptr) << s.key;
        if (key->form == Module1::SettingForm::Text)
            texts.push_back(s);
    }
    ASSERT_EQ(texts.size(), 10u);
    for (const TestSupport::HostileText &hostile : TestSupport::hostileTexts()) {
        QStringList held;
        for (const Stored &s : texts) {
            setValue(w, QString::fromUtf8(s.key), QString::fromUtf8(s.control), hostile.text);
            // A line field holds at most its maximum length; what it holds is what must survive.
            held << valueOf(w, QString::fromUtf8(s.key), QString::fromUtf8(s.control));
        }
        QString why;
        ASSERT_TRUE(Module1::Save_ALLSETTINGS(&why)) << hostile.name.toStdString() << ": " << why.toStdString();
        readElements(settingsFile()); // well-formed
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(Module1::Open_PrefsSettings(QString::fromUtf8(texts[i].key)), held[i])
                << hostile.name.toStdString() << " under " << texts[i].key;
        for (size_t i = 0; i < texts.size(); ++i) // the fields keep what was typed
            ASSERT_EQ(valueOf(w, QString::fromUtf8(texts[i].key), QString::fromUtf8(texts[i].control)), held[i]);
    }

    // The next opening puts them back into the fields.
    const QString mixed = QStringLiteral("a\vb\x01") + QChar(char16_t(0xD800)) + QStringLiteral("]]>\\u0000\r\n🎬");
    for (const Stored &s : texts)
        setValue(w, QString::fromUtf8(s.key), QString::fromUtf8(s.control), mixed);
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    delete w;
    w = openWindow();
    for (const Stored &s : texts)
        EXPECT_EQ(valueOf(w, QString::fromUtf8(s.key), QString::fromUtf8(s.control)), mixed) << s.key;
    EXPECT_TRUE(script.messages.isEmpty());
}

// A disk that fills while the file is written: the former file stays whole,
// and the reason is given.
TEST_F(SettingsTest, AFullDiskKeepsTheFormerSettings) {
    Window1 *w = openWindow();
    w->Change_name->setText(QStringLiteral("%S_avant"));
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    QFile before(settingsFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    ASSERT_GT(old.size(), 1024);

    w->Change_name->setText(QStringLiteral("%S_après"));
    QString why;
    bool saved = true;
    {
        TestSupport::FileSizeLimit full(1024);
        saved = Module1::Save_ALLSETTINGS(&why);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(why.contains(settingsFile())) << why.toStdString();
    QFile after(settingsFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(QDir(QFileInfo(settingsFile()).absolutePath())
                  .entryList(QStringList{QStringLiteral("Vantrelo.settings*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Vantrelo.settings")});
    EXPECT_EQ(w->Change_name->text(), QStringLiteral("%S_après"));
}

// The same for the exporter's settings, "Vantrelo.qt": the former file
// stays whole, never an empty one in its place.
TEST_F(SettingsTest, AFullDiskKeepsTheFormerExporterSettings) {
    Window1 *w = openWindow();
    ASSERT_TRUE(w->pExporter);
    const QString path = Module1::ExporterSettingsPath();
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    const QByteArray old = TestSupport::readFile(path);
    ASSERT_GT(old.size(), 64);

    w->pExporter->settings.quality = w->pExporter->settings.quality == 50 ? 60 : 50;
    QString why;
    bool saved = true;
    {
        TestSupport::FileSizeLimit full(64);
        saved = Module1::Save_ALLSETTINGS(&why);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(TestSupport::readFile(path), old);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath())
                  .entryList(QStringList{QStringLiteral("Vantrelo.qt*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Vantrelo.qt")});
    // Read back, they are the former settings.
    const QList<QtKit::ExporterComponent> components = QtKit::componentsList();
    const auto component = std::find_if(components.begin(), components.end(), [&](const QtKit::ExporterComponent &c) {
        return c.subtype == w->pExporter->fileType();
    });
    ASSERT_NE(component, components.end());
    auto again = QtKit::ExportMovie::create(*component);
    ASSERT_TRUE(again->Read(path));
    EXPECT_NE(again->settings.quality, w->pExporter->settings.quality);
}

// A save that cannot be done leaves nothing behind and says why.
TEST_F(SettingsTest, AFailedSaveLeavesNothingHalfWritten) {
    Window1 *w = openWindow();
    w->Change_name->setText(QStringLiteral("%S_new"));
    // The name taken by a folder: the new file cannot replace it.
    const QString prefs = QFileInfo(settingsFile()).absolutePath();
    QDir().mkpath(settingsFile() + QStringLiteral("/dedans"));
    QString why;
    EXPECT_FALSE(Module1::Save_ALLSETTINGS(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFileInfo(settingsFile()).isDir());
    EXPECT_EQ(QDir(prefs).entryList(QStringList{QStringLiteral("Vantrelo.settings*")}, QDir::Files), QStringList());
    EXPECT_TRUE(traceLog().contains(QStringLiteral("Save_ALLSETTINGS :: réglages non enregistrés")));

    // A missing Preferences folder is made anew.
    QDir(prefs).removeRecursively();
    EXPECT_TRUE(Module1::Save_ALLSETTINGS());
    EXPECT_EQ(readElements(settingsFile()).at(1).second, QStringLiteral("%S_new"));
}
