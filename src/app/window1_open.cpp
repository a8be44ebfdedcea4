// The main window's opening and closing: the settings of the last close come
// back into the controls, and go to the settings file when the window closes.

#include "app/menubar1.h"
#include "app/modulevalues.h"
#include "app/vantrelo.h"
#include "app/window1.h"
#include "core/codecsrequest.h"
#include "core/enabling.h"
#include "core/filetypes.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "medialist/joblistview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Module1;

namespace {

// Which rows the installed ffmpeg's video encoders give the codec popup, in
// the popup's order. The names are those the conversion compares.
struct CodecRow {
    const char *encoder;
    const char *row;
    const char *unlessEncoder = nullptr; // the row is left out when this one is listed
};

const CodecRow kCodecRows[] = {
    {"mpeg1video", "MPEG-1"},
    {"mpeg2video", "MPEG-2"},
    {"mpeg2video", "DVD"},
    {"dvvideo", "DV"},
    {"flv", "Flash"},
    {"h264", "H.264"},
    {"libx264", "x264"},
    {"libxvid", "XviD"},
    {"mpeg4", "XviD", "libxvid"},
    {"msmpeg4v2", "DivX"},
    {"mpeg4", "MPEG-4"},
    {"mjpeg", "MJPEG"},
    {"dnxhd", "DNxHD"},
    {"huffyuv", "HuffYUV"},
    {"wmv2", "Windows Media"},
    {"prores", "Apple ProRes"},
};

// Puts the value stored under a key back into its control.
void restore(Window1 &w, const char *name) {
    const SettingKey *key = FindSettingKey(QString::fromUtf8(name));
    Q_ASSERT(key);
    ApplySetting(*key, w, Open_PrefsSettings(key->key));
}

// The same for a control that shows or hides others: they are brought in
// step with the restored value even when it is the layout's own, for which
// no change is signalled.
void restoreShown(Window1 &w, const char *name, void (Window1::*handler)()) {
    const SettingKey *key = FindSettingKey(QString::fromUtf8(name));
    Q_ASSERT(key);
    const QString before = SettingText(*key, w);
    ApplySetting(*key, w, Open_PrefsSettings(key->key));
    if (SettingText(*key, w) == before)
        (w.*handler)();
}

// A text field that keeps what it has unless a text was stored.
void restoreIfSet(Window1 &w, const char *name) {
    const SettingKey *key = FindSettingKey(QString::fromUtf8(name));
    Q_ASSERT(key);
    const QString value = Open_PrefsSettings(key->key);
    if (!value.isEmpty())
        ApplySetting(*key, w, value);
}

// A text field that takes a fallback when nothing was stored.
void restoreOr(Window1 &w, const char *name, QLineEdit *field, const char *fallback) {
    restore(w, name);
    if (field->text().isEmpty())
        field->setText(QString::fromUtf8(fallback));
}

QString versionText() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(Vantrelo::MajorVersion())
        .arg(Vantrelo::MinorVersion())
        .arg(Vantrelo::BugVersion())
        .arg(Vantrelo::NonReleaseVersion());
}

} // namespace

QStringList Window1::VideoCodecRows(const QStringList &encoders) {
    QStringList rows{QStringLiteral("Automatique")};
    for (const CodecRow &c : kCodecRows) {
        if (!encoders.contains(QLatin1String(c.encoder)))
            continue;
        if (c.unlessEncoder && encoders.contains(QLatin1String(c.unlessEncoder)))
            continue;
        rows << QString::fromUtf8(c.row);
    }
    return rows;
}

bool Window1::ismodeauto() {
    QComboBox *const popups[] = {Codec_video, Resolution,  Bitrate_video, Aspect_ratio,
                                 Framerate,   Codec_audio, Sample_rate,   Bitrate_audio};
    static const char *const keys[] = {"Default_Codec_video", "Default_Resolution",   "Default_Bitrate_video",
                                       "Default_Aspect_Ratio", "Default_Framerate",   "Default_Codec_audio",
                                       "Default_Sample_rate",  "Default_Bitrate_audio"};
    auto allAutomatic = [&popups] {
        for (const QComboBox *p : popups)
            if (p->currentIndex() != 0)
                return false;
        return true;
    };
    if (!allAutomatic())
        return false;
    for (const char *key : keys)
        restore(*this, key);
    if (allAutomatic()) {
        Codec_video->setCurrentIndex(get_index(Codec_video, QStringLiteral("MPEG-4")));
        Resolution->setCurrentIndex(get_index(Resolution, QStringLiteral("vga")));
        Bitrate_video->setCurrentIndex(get_index(Bitrate_video, QStringLiteral("1000")));
        Codec_audio->setCurrentIndex(get_index(Codec_audio, QStringLiteral("AAC")));
        Bitrate_audio->setCurrentIndex(get_index(Bitrate_audio, QStringLiteral("128")));
    }
    return true;
}

void Window1::Event_Open() {
    AcceptFileDrop(FileTypes1::All());
    trace(QStringLiteral("Début de fonction Open()"));

    // Ctrl held while the window opens starts from the default settings.
    if (Framework::Keyboard::CommandKey()) {
        for (const QString &path : {SettingsPath(), PrefsPath()})
            if (QFile::exists(path))
                QFile::remove(path);
        Framework::MsgBox(QStringLiteral("Options par défaut"), this);
        // "Dossier source" was read before the reset: it starts over too.
        CheckBox1_Open();
    }

    // A new trace log for this run. Only the program's own log goes: the
    // folder above the executable's may be a user's own (~/bin's parent).
    if (QFile::exists(TracePath()))
        QFile::remove(TracePath());

    // The job list's headings and columns.
    FileListModel *rows = ListBox1->Rows();
    rows->SetHeading(FileListModel::TickColumn, QStringLiteral("Image"));
    rows->SetHeading(FileListModel::SourceColumn, QStringLiteral("Source"));
    rows->SetHeading(FileListModel::DestinationColumn, QStringLiteral("Destination"));
    // The destination takes the rest of the list's inner width, its frame
    // left out, so that no horizontal scroll bar shows for nothing.
    ListBox1->SetColumnWidths(QStringLiteral("180,230,") +
                              QString::number(ListBox1->maximumViewportSize().width() - 410));

    Open_Profile(Modele, QString());
    EditField2->setText(Framework::ShellPath(Framework::SpecialFolder::Documents()));
    Make_ISO->setChecked(false);
    Make_ISO_Action(); // the volume name shows only for an image

    trace(QStringLiteral("TargetLinux"));
    trace(QStringLiteral("Version ") + versionText());

    restoreIfSet(*this, "Mask");
    restoreIfSet(*this, "Path");
    restoreIfSet(*this, "OtherParam");
    restore(*this, "CopyOnly");
    restoreShown(*this, "Premux", &Window1::Premux_Action);
    restore(*this, "DeInterlace");
    restore(*this, "Mode2Pass");
    restore(*this, "ResizeMethod");
    restore(*this, "RemuxFPS");

    // The video codecs the installed ffmpeg can encode. Asking it takes a
    // few hundred milliseconds on a first start: the window shows meanwhile
    // and the popup is filled when the answer comes (at once when a report of
    // this ffmpeg was read already).
    {
        const QSignalBlocker quiet(Codec_video);
        Codec_video->clear();
        Codec_video->addItem(QStringLiteral("Automatique"));
        Codec_video->setCurrentIndex(0);
    }
    Codec_video->setEnabled(false); // until the list is there
    delete m_codecs;
    m_codecs = new CodecsRequest(this);
    connect(m_codecs, &CodecsRequest::ready, this, &Window1::CodecList_Ready);
    trace(QStringLiteral("Debut get_ffmpeg_format(EV)"));
    m_codecs->Start();

    BevelButton10->show();
    for (QAction *item : {OutilsExporterXML(), appmn_toolsTestModèle(), appmn_viewLogsView()})
        if (item)
            item->setVisible(false);

    // The join page's frame sizes, "CIF" chosen.
    {
        const QSignalBlocker quiet(PopupMenu4);
        PopupMenu4->clear();
        for (const QString &entry : resolutions)
            PopupMenu4->addItem(Framework::Text::NthField(entry, QStringLiteral("*"), 1));
        PopupMenu4->setCurrentIndex(4);
    }
    PopupMenu4_Change();
    // An absent size keeps the preset's: an empty field would refuse the join.
    restoreIfSet(*this, "Join_Width");
    restoreIfSet(*this, "Join_Height");

    for (const char *key : {"Q_Codec", "Q_Dimension", "Q_CodecAudio", "Q_Quality", "Q_Prefs", "Q_Deinterlace",
                            "Q_Premux", "Join_Size", "Join_Standard", "Join_Codec",
                            "Join_Quality", "Join_Prefs", "Title_ColorR", "Title_ColorG", "Title_ColorB",
                            "Title_Quicktitle", "Title_Size", "Title_PosHz", "Title_PosVl"})
        restore(*this, key);

    PopupMenu7->addItems(QFontDatabase::families());
    restore(*this, "Title_Font");

    for (const char *key : {"Qt_source_video", "Qt_source_audio", "Qt_source_deinterlace", "Qt_source_samesource"})
        restore(*this, key);
    restoreShown(*this, "x264_mode", &Window1::x264_mode_Change);
    restore(*this, "x264_VideoBitrate");
    if (x264_VideoBitrate->currentText().isEmpty())
        x264_VideoBitrate->setEditText(QStringLiteral("1000"));
    restoreShown(*this, "x264_modeQP", &Window1::x264_modeQP_ValueChanged);
    restoreShown(*this, "x264_dimension", &Window1::x264_dimension_Change);
    restoreOr(*this, "x264_dimension_w", x264_dimension_W, "640");
    restoreOr(*this, "x264_dimension_h", x264_dimension_h, "480");
    for (const char *key : {"x264_tune", "x264_preset", "x264_profile", "x264_device", "x264_AudioCodec",
                            "x264_AudioBitrate", "x264_Framerate", "x264_OtherOptions", "x264_Demuxer"})
        restore(*this, key);

    restore(*this, "Mode_Preview");
    trace(QStringLiteral("fin de fonction Open()"));
}

bool Window1::CodecListPending() const {
    return m_codecs && !m_codecs->IsReady();
}

void Window1::WaitForCodecList(int limitMs) {
    if (CodecListPending())
        m_codecs->Wait(limitMs); // its end fills the popup
}

void Window1::CodecList_Ready() {
    trace(QStringLiteral("ffmpeg = ") + m_codecs->Program());
    trace(QStringLiteral("result = ") + m_codecs->Report().value_or(QString()));
    trace(QStringLiteral("Fin get_ffmpeg_format(EV)"));
    // No answer (ffmpeg missing, broken or too slow) leaves "Automatique" alone.
    const QStringList encoders = m_codecs->Report() ? ParseCodecs(*m_codecs->Report(), QStringLiteral("EV"))
                                                    : QStringList();
    trace(QStringLiteral("Mise à jour des codecs vidéos"));
    {
        const QSignalBlocker quiet(Codec_video);
        Codec_video->clear();
        Codec_video->addItems(VideoCodecRows(encoders));
        Codec_video->setCurrentIndex(0);
    }
    // A busy spell under way (previews being made) keeps it off until its end.
    Module1::SetEnabled(Codec_video, true);
    // A category the user chose while the list was coming set every manual
    // popup to "Automatique" and the container to its model's: it stands.
    if (Categorie->currentIndex() > 0)
        return;
    Codec_video_Change();
    trace(QStringLiteral("Mode auto ") + Framework::Text::BoolText(ismodeauto()));
    // The opening restored the device preset after the codec step, and its
    // container came last: it stands over the codec's.
    x264_device_Container();
}

void Window1::Event_Close() {
    // The codec choice is saved by its row: the rows must be there.
    WaitForCodecList();
    // The reason goes to the trace log and into the message.
    QString why;
    if (!Save_ALLSETTINGS(&why))
        Framework::MsgBox(QStringLiteral("Les réglages de la fenêtre n'ont pas pu être enregistrés (") + why +
                              QStringLiteral("). Les réglages enregistrés auparavant sont conservés."),
                          this);
    // Closing the main window always ends the application.
    if (Vantrelo *app = App())
        app->Quit(0);
    else
        QCoreApplication::exit(0);
}
