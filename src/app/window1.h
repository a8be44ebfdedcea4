#pragma once
// The main window: the job list, the import and conversion settings groups,
// the seven-page tab panel, the media-information list and the movie player.
// Its controls are the shared settings model of the application: other code
// reads and sets them directly by name (Window1::instance()->Codec_video).
// Every control also carries its name as its objectName.
//
// Geometry is fixed: the content area is 942 by 702 pixels and every control
// stands where the layout table (window1_layout.h) puts it, in content
// coordinates, whatever group or page holds it.

#include "medialist/refresh.h"
#include "qtkit/movieplayer.h"

#include <QList>

#include <QMainWindow>
#include <memory>
#include <QString>

class CustomButton;
class JobListView;
class LinkLabel;
class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPainter;
class QProgressBar;
class QPushButton;
class QSlider;
class QStyleOptionViewItem;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TabPanel;
class WindowThread;
namespace QtKit { class ExportMovie; }
namespace Module1 {
class CodecsRequest;
}

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Window1(QWidget *parent = nullptr);
    ~Window1() override;

    // The open main window; when none is open, a new one is built, opened
    // and shown.
    static Window1 *instance();
    // The open main window, or nullptr (never creates one).
    static Window1 *current();

    // Raises the opening events of the controls that have one, in the order
    // the controls were built, then the window's own Event_Open.
    void Open();

    // The content area the controls are placed on (942 x 702).
    QWidget *Content() const { return m_content; }
    // The font the window's texts use, and the smaller one of the scale labels.
    static QFont WindowFont();
    static QFont SmallFont();

    // ---- Controls -------------------------------------------------------
    // Import group
    QGroupBox *GroupBox3 = nullptr;
    QPushButton *BevelButton5 = nullptr, *BevelButton7 = nullptr, *BevelButton8 = nullptr;
    QLabel *StaticText10 = nullptr;
    QComboBox *PopupMenu1 = nullptr;
    // Job list
    JobListView *ListBox1 = nullptr;
    // Conversion settings group
    QGroupBox *GroupBox4 = nullptr, *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox6 = nullptr;
    QLabel *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText3 = nullptr,
           *StaticText4 = nullptr, *StaticText5 = nullptr, *StaticText7 = nullptr,
           *StaticText8 = nullptr, *StaticText9 = nullptr, *StaticText11 = nullptr,
           *StaticText12 = nullptr;
    QComboBox *Codec_video = nullptr, *Resolution = nullptr, *Bitrate_video = nullptr,
              *Framerate = nullptr, *Aspect_ratio = nullptr, *Codec_audio = nullptr,
              *Sample_rate = nullptr, *Bitrate_audio = nullptr, *Categorie = nullptr,
              *Modele = nullptr, *Extension = nullptr;
    // Tab panel
    TabPanel *TabPanel1 = nullptr;
    // Page "Conversion par lot"
    QPushButton *BevelButton1 = nullptr, *BevelButton2 = nullptr, *BevelButton9 = nullptr,
                *BevelButton12 = nullptr, *Btn_Copy = nullptr;
    QLabel *StaticText13 = nullptr, *StaticText19 = nullptr, *StaticText20 = nullptr;
    QLineEdit *EditField2 = nullptr, *Change_name = nullptr, *otherparam = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    // Page "Quicktime"
    QPushButton *BevelButton10 = nullptr;
    QLabel *StaticText23 = nullptr, *StaticText24 = nullptr, *StaticText25 = nullptr,
           *StaticText26 = nullptr, *StaticText39 = nullptr, *StaticText40 = nullptr;
    QComboBox *PopupMenu3 = nullptr, *PopupMenu8 = nullptr, *PopupMenu9 = nullptr;
    QSlider *Slider1 = nullptr;
    QCheckBox *CheckBox2 = nullptr, *CheckBox4 = nullptr, *CheckBox5 = nullptr;
    // Page "Quicktime Direct"
    QLabel *StaticText44 = nullptr, *StaticText41 = nullptr, *StaticText42 = nullptr,
           *StaticText45 = nullptr;
    QPushButton *BevelButton13 = nullptr, *BevelButton14 = nullptr;
    QComboBox *PopMenu_QTEncoder = nullptr, *PopupMenu10 = nullptr, *PopupMenu11 = nullptr,
              *PopupMenu12 = nullptr;
    QGroupBox *GroupBox8 = nullptr;
    QCheckBox *CheckBox6 = nullptr, *CheckBox7 = nullptr;
    // Page "Joindre et convertir"
    QPushButton *BevelButton11 = nullptr;
    QLabel *StaticText27 = nullptr, *StaticText28 = nullptr, *StaticText30 = nullptr,
           *StaticText31 = nullptr, *StaticText32 = nullptr, *StaticText33 = nullptr,
           *StaticText34 = nullptr, *StaticText35 = nullptr, *StaticText36 = nullptr,
           *StaticText37 = nullptr, *StaticText38 = nullptr;
    QComboBox *PopupMenu4 = nullptr, *PopupMenu5 = nullptr, *PopupMenu6 = nullptr,
              *PopupMenu7 = nullptr;
    QLineEdit *video_width = nullptr, *video_height = nullptr, *Quicktitle = nullptr;
    QSlider *Slider2 = nullptr, *Title_size = nullptr, *Title_PosVl = nullptr,
            *Title_PosHz = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    CustomButton *CustomButton1 = nullptr;
    // Page "Création DVD-Video"
    QPushButton *BevelButton6 = nullptr;
    QLabel *StaticText14 = nullptr, *StaticText15 = nullptr, *StaticText16 = nullptr,
           *StaticText17 = nullptr, *StaticText18 = nullptr;
    QComboBox *FormatDVD = nullptr, *ARDVD = nullptr, *BitrateVideoDVD = nullptr,
              *CodecaudioDVD = nullptr, *BitrateaudioDVD = nullptr;
    QCheckBox *Make_ISO = nullptr;
    QLineEdit *ISO_Name = nullptr;
    // Page "Options"
    QCheckBox *mode2pass = nullptr, *Deinterlace = nullptr, *CopyOnly = nullptr,
              *Premux = nullptr;
    QLabel *StaticText21 = nullptr, *StaticText22 = nullptr;
    QComboBox *ResizeMethod = nullptr, *PopupMenu2 = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    // Page "AVC H.264"
    QComboBox *x264_tune = nullptr, *x264_Preset = nullptr, *x264_dimension = nullptr,
              *x264_mode = nullptr, *x264_Profile = nullptr, *x264_device = nullptr,
              *x264_AudioCodec = nullptr, *x264_Framerate = nullptr,
              *x264_AudioBitrate = nullptr;
    QComboBox *x264_VideoBitrate = nullptr; // editable: its text is the bitrate in kbit/s
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label6 = nullptr,
           *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr,
           *Label12 = nullptr, *x264_dimension_w_lbl = nullptr, *x264_dimension_h_lbl = nullptr,
           *x264_Profile_lbl = nullptr, *x264_modeQP_lbl = nullptr,
           *x264_modeQP_value = nullptr;
    LinkLabel *x264_VideoBitrate_lbl = nullptr;
    QLineEdit *x264_dimension_W = nullptr, *x264_dimension_h = nullptr,
              *x264_OtherOptions = nullptr;
    QSlider *x264_modeQP = nullptr;
    QPushButton *BevelButton15 = nullptr;
    QCheckBox *x264_Demuxer = nullptr, *x264_Quicktime = nullptr;
    // Outside the tabs, right column and bottom strip
    QTreeWidget *Listbox2 = nullptr;
    MoviePlayer *MoviePlayer1 = nullptr;
    QProgressBar *ProgressDVD = nullptr;
    // Non-visual
    QTimer *Timer1 = nullptr;
    WindowThread *Thread1 = nullptr;
    WindowThread *RefreshPicThread = nullptr;

    // Set once the QuickTime export's options dialog has been shown.
    bool QTPlg_isConfig = false;
    // The exporter of the "Quicktime Direct" tab, with the settings its
    // dialog edits; null when no exporter is chosen.
    std::shared_ptr<QtKit::ExportMovie> pExporter;

    // ---- Window events ---------------------------------------------------
    // Prepares the window and restores the settings of the last close.
    void Event_Open();
    // Saves the settings and quits the application, even when the settings
    // could not be saved (the user is told so).
    void Event_Close();
    void Event_DropObject(QDropEvent *event);

    // When the eight conversion popups all stand on "Automatique", gives
    // them the rows of the last close, or the built-in choices when those
    // are all "Automatique" too, and returns true; otherwise changes nothing
    // and returns false.
    bool ismodeauto();

    // Fills the media-information tree for the job list's selected row.
    void View_infomedia();
    // "Rafraichir": starts the refresh thread on the ticked rows; false (and
    // nothing started) while a refresh is still under way.
    bool StartThread1();
    // The selected row's own video bitrate, through the bitrate calculator.
    void DefineRowBitrate(int row);

    // The rows of the video codec popup for a list of ffmpeg's video
    // encoders: "Automatique", then the codec names those encoders provide.
    static QStringList VideoCodecRows(const QStringList &encoders);

    // The opening asks ffmpeg for its encoders without waiting for them; the
    // codec popup holds "Automatique" alone, disabled, until they come. This
    // waits for them (at most limitMs, after which the list counts as empty)
    // and fills the popup; it returns at once when they are there already.
    static constexpr int kCodecListWaitMs = 20 * 1000;
    void WaitForCodecList(int limitMs = kCodecListWaitMs);
    bool CodecListPending() const;

    // Files of these types (FileTypes1 filter text) may be dropped on the
    // window; folders always reach the drop handler, which refuses them.
    void AcceptFileDrop(const QString &types);

    // ---- Control events ----------------------------------------------------
    // Key handlers get the key as text (Backspace is "\b", Return "\r",
    // arrows "\x1c".."\x1f") and return true when they consumed it.
    // Contextual menus: Construct fills the menu offered at (x, y) and returns
    // true when it added anything; Action gets the chosen entry.
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton5_Action();
    void BevelButton6_Action();
    void BevelButton7_Action();
    void BevelButton8_Action();
    void BevelButton9_Action();
    void BevelButton10_Action();
    void BevelButton11_Action();
    void BevelButton12_Action();
    void BevelButton13_Action();
    void BevelButton14_Action();
    void BevelButton15_Action();
    void Btn_Copy_Action();
    void Categorie_Change();
    void Modele_Change();
    void Codec_video_Change();
    void Extension_Change();
    void Codec_video_MouseExit();
    void Resolution_MouseExit();
    void Bitrate_video_MouseExit();
    void Framerate_MouseExit();
    void Aspect_ratio_MouseExit();
    void Codec_audio_MouseExit();
    void Sample_rate_MouseExit();
    void Bitrate_audio_MouseExit();
    void Timer1_Action();
    void ListBox1_DoubleClick();
    bool ListBox1_CellTextPaint(QPainter *g, const QStyleOptionViewItem &option, const QModelIndex &cell);
    bool ListBox1_KeyDown(const QString &key);
    void ListBox1_Change();
    bool ListBox1_ConstructContextualMenu(QMenu *base, int x, int y);
    bool ListBox1_ContextualMenuAction(QAction *hitItem);
    void TabPanel1_Change();
    void Change_name_LostFocus();
    bool Change_name_ConstructContextualMenu(QMenu *base, int x, int y);
    bool Change_name_ContextualMenuAction(QAction *hitItem);
    bool otherparam_ConstructContextualMenu(QMenu *base, int x, int y);
    bool otherparam_ContextualMenuAction(QAction *hitItem);
    void Make_ISO_Action();
    void Premux_Action();
    void PopupMenu3_Open();
    void PopupMenu6_Open();
    void StaticText44_Open();
    void video_width_LostFocus();
    bool video_width_KeyDown(const QString &key);
    void video_height_LostFocus();
    bool video_height_KeyDown(const QString &key);
    void PopupMenu4_Change();
    bool Quicktitle_ConstructContextualMenu(QMenu *base, int x, int y);
    bool Quicktitle_ContextualMenuAction(QAction *hitItem);
    bool CustomButton1_MouseDown(int x, int y);
    void Title_PosVl_ValueChanged();
    void Title_PosHz_ValueChanged();
    void Title_size_ValueChanged();
    void CheckBox1_Action();
    void CheckBox1_Open();
    void PopMenu_QTEncoder_Open();
    void PopMenu_QTEncoder_Change();
    void PopupMenu12_Open();
    void x264_dimension_Change();
    void x264_dimension_W_LostFocus();
    bool x264_dimension_W_KeyDown(const QString &key);
    bool x264_dimension_h_KeyDown(const QString &key);
    void x264_dimension_h_LostFocus();
    void x264_mode_Change();
    void x264_device_Change();
    // The container that the chosen device preset decides, alone.
    void x264_device_Container();
    bool x264_VideoBitrate_KeyDown(const QString &key);
    void x264_modeQP_ValueChanged();
    void x264_VideoBitrate_lbl_SingleClick(const QString &link);
    void Listbox2_DoubleClick();
    void Listbox2_ExpandRow(QTreeWidgetItem *row);
    void Thread1_Run();
    void RefreshPicThread_Run();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void bindHandlers();
    // Fills the codec popup from ffmpeg's answer and restores the codec
    // choices of the last close, as the opening would have.
    void CodecList_Ready();

    Module1::CodecsRequest *m_codecs = nullptr;
    // The container the other pages had when the H.264 page, which writes
    // its own, was shown, and the one that page chose; -1 while that page is
    // not shown.
    int m_containerBeforeH264 = -1;
    int m_containerOfH264 = -1;

    QWidget *m_content = nullptr;
    // What the refresh thread works on, taken on the GUI thread at its start.
    QList<Module1::RefreshRowJob> m_refreshJobs;
    QString m_refreshFfmpeg;
    QString m_dropTypes; // empty: no file drops
    static Window1 *s_instance;
};
