// The main window's opening and closing, its automatic conversion mode and
// its buttons.

#include "openedwindow.h"
#include "support/dialogs.h"

#include "app/tabpanel.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "medialist/cameraimport.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

namespace {

QString settingsFile() {
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Vantrelo/Vantrelo.settings"));
}

QString traceLog() {
    QFile f(Module1::TracePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList rows(const QComboBox *popup) {
    QStringList out;
    for (int i = 0; i < popup->count(); ++i)
        out << popup->itemText(i);
    return out;
}

QList<QComboBox *> conversionPopups(Window1 *w) {
    return {w->Codec_video, w->Resolution,  w->Bitrate_video, w->Framerate,
            w->Aspect_ratio, w->Codec_audio, w->Sample_rate,   w->Bitrate_audio};
}

QStringList shown(const QList<QComboBox *> &popups) {
    QStringList out;
    for (const QComboBox *p : popups)
        out << p->currentText();
    return out;
}

// Runs the event loop until the application quits; a loop that does not end
// on its own ends after a few seconds with code 99.
int runUntilQuit() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    return QApplication::exec();
}

} // namespace

class LifecycleTest : public OpenedWindowTest {};

// The codec popup lists what the installed ffmpeg encodes, in a fixed order.
TEST_F(LifecycleTest, VideoCodecRowsFollowTheEncoders) {
    struct Case {
        QStringList encoders;
        QStringList rows;
    };
    const QString a = QStringLiteral("Automatique");
    const Case cases[] = {
        {{}, {a}},
        {{"", "mpeg2video", "mpeg4", "libx264"}, {a, "MPEG-2", "DVD", "x264", "XviD", "MPEG-4"}},
        {{"mpeg4", "libxvid"}, {a, "XviD", "MPEG-4"}},
        {{"prores", "wmv2", "huffyuv", "dnxhd", "mjpeg", "mpeg4", "msmpeg4v2", "libxvid", "libx264", "h264", "flv",
          "dvvideo", "mpeg2video", "mpeg1video", "libx265"},
         {a, "MPEG-1", "MPEG-2", "DVD", "DV", "Flash", "H.264", "x264", "XviD", "DivX", "MPEG-4", "MJPEG", "DNxHD",
          "HuffYUV", "Windows Media", "Apple ProRes"}},
        {{"MPEG4", "h264_nvenc"}, {a}}, // names are ffmpeg's own, exactly
    };
    for (const Case &c : cases)
        EXPECT_EQ(Window1::VideoCodecRows(c.encoders), c.rows) << c.encoders.join(',').toStdString();
}

// The opening, in its order, with the ffmpeg beside the executable.
TEST_F(LifecycleTest, OpeningTracesItsStepsAndListsTheInstalledCodecs) {
    // The trace log of an earlier run goes; a "file.log" above the
    // executable's folder is not the program's and stays (that folder may be
    // the user's home when the program lives in ~/bin).
    Module1::trace(QStringLiteral("ligne d'une session précédente"));
    const QString above = QFileInfo(Framework::SpecialFolder::ExecutableFolder()).absolutePath();
    const QString stranger = above + QStringLiteral("/file.log");
    const bool strangerWasThere = QFile::exists(stranger);
    TestSupport::writeFile(stranger, "x");
    Window1 *w = openWindow();
    EXPECT_TRUE(QFile::exists(stranger));
    if (!strangerWasThere)
        QFile::remove(stranger);

    const QStringList codecs = rows(w->Codec_video);
    ASSERT_FALSE(codecs.isEmpty());
    EXPECT_EQ(codecs.first(), QStringLiteral("Automatique"));
    for (const char *name : {"x264", "H.264", "XviD", "Flash", "MPEG-4", "MPEG-2", "DVD"})
        EXPECT_TRUE(codecs.contains(QString::fromUtf8(name))) << name;
    QStringList lines = traceLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (QString &line : lines)
        line = line.section(QStringLiteral(" :: "), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("TargetLinux"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Version ") + QStringLiteral(VANTRELO_VERSION));
    // ffmpeg's answer comes after the opening, and the codec popup is
    // filled then.
    const qsizetype end = lines.indexOf(QStringLiteral("fin de fonction Open()"));
    const qsizetype update = lines.indexOf(QStringLiteral("Mise à jour des codecs vidéos"));
    const qsizetype mode = lines.indexOf(QStringLiteral("Mode auto True"));
    EXPECT_GT(end, 1);
    EXPECT_GT(update, end);
    EXPECT_GT(mode, update);
    EXPECT_EQ(lines.last(), QStringLiteral("Mode auto True"));
    EXPECT_FALSE(traceLog().contains(QStringLiteral("session précédente")));
    EXPECT_EQ(codecs, Window1::VideoCodecRows(Module1::get_ffmpeg_format("EV").value_or(QStringList())));

    // The list's headings and columns, the hidden tool items, the join sizes.
    FileListModel *list = w->ListBox1->Rows();
    EXPECT_EQ(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Image"));
    EXPECT_EQ(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Source"));
    EXPECT_EQ(list->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Destination"));
    EXPECT_EQ(w->ListBox1->columnWidth(0), 180);
    EXPECT_EQ(w->ListBox1->columnWidth(1), 230);
    EXPECT_EQ(w->ListBox1->columnWidth(2), w->ListBox1->maximumViewportSize().width() - 410);
    EXPECT_GE(w->ListBox1->columnWidth(2), 280);
    EXPECT_FALSE(w->BevelButton10->isHidden());
    EXPECT_FALSE(w->Modele->isEnabled());
    EXPECT_EQ(w->Modele->count(), 0);
    QStringList sizes;
    for (const QString &entry : Module1::resolutions)
        sizes << entry.section(QLatin1Char('*'), 0, 0);
    EXPECT_EQ(rows(w->PopupMenu4), sizes);
    EXPECT_TRUE(w->acceptDrops());
}

// Ctrl held as the window opens: both settings files go, the user is told,
// and the window starts as on a first run.
TEST_F(LifecycleTest, CtrlHeldAtOpeningResetsBothFiles) {
    for (bool present : {true, false}) {
        if (present) {
            TestSupport::writeFile(settingsFile(), "<Preferences><Mask>%S_old</Mask>"
                                                   "<PathIsSource>True</PathIsSource></Preferences>");
            TestSupport::writeFile(Module1::PrefsPath(), "<Preferences><compresseur>1</compresseur></Preferences>");
        }
        TestSupport::ScriptedDialogs script;
        script.modifiers = Qt::ControlModifier;
        Window1 *w = openWindow();
        EXPECT_FALSE(QFile::exists(settingsFile())) << present;
        EXPECT_FALSE(QFile::exists(Module1::PrefsPath())) << present;
        EXPECT_EQ(script.messages, QStringList{QStringLiteral("Options par défaut")}) << present;
        EXPECT_EQ(w->Change_name->text(), QStringLiteral("%S")) << present;
        EXPECT_FALSE(w->CheckBox1->isChecked()) << present;
        EXPECT_TRUE(w->BevelButton2->isEnabled()) << present;
        delete w;
    }
    // Without Ctrl the files stay and no message is shown.
    TestSupport::writeFile(settingsFile(), "<Preferences><Mask>%S_keep</Mask></Preferences>");
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    EXPECT_EQ(w->Change_name->text(), QStringLiteral("%S_keep"));
    EXPECT_TRUE(script.messages.isEmpty());
}

// Closing the window saves the settings and ends the application with code 0.
TEST_F(LifecycleTest, ClosingSavesAndQuits) {
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    w->show();
    w->Change_name->setText(QStringLiteral("%S_fin"));
    QTimer::singleShot(0, w, &QWidget::close);
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_EQ(Module1::Open_PrefsSettings(QStringLiteral("Mask")), QStringLiteral("%S_fin"));
}

// When the settings cannot be written the user is told once, in French, and
// the application still quits.
TEST_F(LifecycleTest, ClosingWithAnUnwritablePreferencesFolderStillQuits) {
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    w->show();
    // The Preferences folder's name taken by a file: nothing can go in it.
    const QString prefs = QFileInfo(settingsFile()).absolutePath();
    QDir(prefs).removeRecursively();
    TestSupport::writeFile(prefs, "pas un dossier");
    QTimer::singleShot(0, w, &QWidget::close);
    EXPECT_EQ(runUntilQuit(), 0);
    ASSERT_EQ(script.messages.size(), 1);
    // The message names the cause: here the folder that cannot be made.
    EXPECT_TRUE(script.messages.first().startsWith(
        QStringLiteral("Les réglages de la fenêtre n'ont pas pu être enregistrés (")));
    EXPECT_TRUE(script.messages.first().contains(prefs)) << script.messages.first().toStdString();
    EXPECT_TRUE(QFileInfo(prefs).isFile());
}

// The automatic mode: only when all eight popups are on "Automatique".
TEST_F(LifecycleTest, AutomaticModeCases) {
    struct Case {
        const char *what;
        const char *file;         // nullptr: no settings file
        int changedPopup;         // index into the eight popups set first, -1 none
        int changedRow;
        bool result;
        QStringList shows;        // the eight popups' texts afterwards
    };
    const QString a = QStringLiteral("Automatique");
    const Case cases[] = {
        {"no file", nullptr, -1, 0, true, {"MPEG-4", "VGA", "1000", a, a, "AAC", a, "128"}},
        {"rows of the last close",
         "<Preferences><Default_Codec_video>2</Default_Codec_video><Default_Resolution>6</Default_Resolution>"
         "</Preferences>",
         -1, 0, true, {"#2", "VGA", a, a, a, a, a, a}},
        {"stored rows all Automatique",
         "<Preferences><Default_Codec_video>0</Default_Codec_video><Default_Bitrate_audio>0</Default_Bitrate_audio>"
         "</Preferences>",
         -1, 0, true, {"MPEG-4", "VGA", "1000", a, a, "AAC", a, "128"}},
        {"a row beyond the popup",
         "<Preferences><Default_Codec_video>999</Default_Codec_video><Default_Sample_rate>8</Default_Sample_rate>"
         "</Preferences>",
         -1, 0, true, {a, a, a, a, a, a, "48000", a}},
        {"one popup chosen", "<Preferences><Default_Codec_video>2</Default_Codec_video></Preferences>", 7, 10, false,
         {a, a, a, a, a, a, a, "192"}},
    };
    Window1 *w = openWindow();
    const QList<QComboBox *> popups = conversionPopups(w);
    for (const Case &c : cases) {
        QFile::remove(settingsFile());
        if (c.file)
            TestSupport::writeFile(settingsFile(), c.file);
        for (QComboBox *p : popups)
            p->setCurrentIndex(0);
        if (c.changedPopup >= 0)
            popups.at(c.changedPopup)->setCurrentIndex(c.changedRow);
        EXPECT_EQ(w->ismodeauto(), c.result) << c.what;
        QStringList expected = c.shows;
        expected.replace(0, expected.at(0) == QLatin1String("#2") ? w->Codec_video->itemText(2) : expected.at(0));
        EXPECT_EQ(shown(popups), expected) << c.what;
    }
    // Without an "mpeg4" encoder, "MPEG-4" is nowhere: the codec stays automatic.
    QFile::remove(settingsFile());
    w->Codec_video->clear();
    w->Codec_video->addItems(Window1::VideoCodecRows({"libx264"}));
    for (QComboBox *p : popups)
        p->setCurrentIndex(0);
    EXPECT_TRUE(w->ismodeauto());
    EXPECT_EQ(shown(popups), (QStringList{a, "VGA", "1000", a, a, "AAC", a, "128"}));
}

// A ticked row whose source is gone: the conversion says so at its end.
static void addMissingSourceRow(Window1 *w) {
    FileListRow row;
    row.SourcePath = QStringLiteral("/nonexistent/a.mov");
    row.DestinationPath = QStringLiteral("/nonexistent/a.mp4");
    w->ListBox1->Rows()->AddRow(row);
}

// What a job shows: the conversion's summary, or the note of a job to come.
static bool isJobMessage(const QString &text) {
    return text == QStringLiteral("Cette fonction n'est pas encore disponible.") ||
           text.startsWith(QStringLiteral("Conversion : 0 fichier sur 1 réussi."));
}

// A script in which a job's first contact with the user (a message, the
// open or folder dialog, cancelled) or the camera import's look at the
// mounted volumes (none) runs `during`, which must outlive the script.
static Framework::Script scriptedJob(const std::function<void()> &during) {
    Framework::Script script;
    script.msgBox = [&during](const QString &text) {
        EXPECT_TRUE(isJobMessage(text)) << text.toStdString();
        during();
    };
    script.openFiles = [&during](const QString &, const QString &) {
        during();
        return QStringList();
    };
    script.folder = [&during](const QString &) {
        during();
        return QString();
    };
    Module1::SetVolumeSource([&during] {
        during();
        return QList<Module1::MountedVolume>();
    });
    return script;
}

// Each job button makes the window busy around its job and idle again after,
// also when the job fails.
TEST_F(LifecycleTest, ButtonsRunTheirJobWithTheWindowBusy) {
    struct Case {
        const char *button;
        void (Window1::*action)();
        bool menuBarBusy;
    };
    const Case cases[] = {
        {"BevelButton5", &Window1::BevelButton5_Action, false},
        {"BevelButton7", &Window1::BevelButton7_Action, false},
        {"BevelButton8", &Window1::BevelButton8_Action, false},
        {"BevelButton1", &Window1::BevelButton1_Action, true},
        {"BevelButton6", &Window1::BevelButton6_Action, true},
    };
    Window1 *w = openWindow();
    w->show();
    addMissingSourceRow(w);
    for (const Case &c : cases) {
        // While the job runs (its first question to the user, or its look
        // for camera volumes): what its button disables, disabled.
        bool ran = false;
        std::function<void()> during = [&] {
            ran = true;
            EXPECT_FALSE(w->BevelButton1->isEnabled()) << c.button;
            EXPECT_FALSE(w->Codec_video->isEnabled()) << c.button;
            EXPECT_EQ(App()->MenuBar()->isEnabled(), !c.menuBarBusy) << c.button;
        };
        Framework::Script script = scriptedJob(during);
        Framework::SetScript(&script);
        w->findChild<QPushButton *>(QString::fromUtf8(c.button))->click();
        EXPECT_TRUE(ran) << c.button;

        // A job that fails leaves the window usable all the same.
        during = [] { throw std::runtime_error("échec"); };
        EXPECT_THROW((w->*c.action)(), std::runtime_error) << c.button;
        Framework::SetScript(nullptr);
        Module1::SetVolumeSource(nullptr);
        EXPECT_TRUE(w->BevelButton1->isEnabled()) << c.button;
        EXPECT_TRUE(w->Codec_video->isEnabled()) << c.button;
        EXPECT_TRUE(w->ListBox1->isEnabled()) << c.button;
        EXPECT_TRUE(App()->MenuBar()->isEnabled()) << c.button;
        EXPECT_NE(w->cursor().shape(), Qt::WaitCursor) << c.button;
    }
}

// The menu's "Convertir" and its three imports run the same jobs as the
// buttons, with the window and the menu bar left enabled.
TEST_F(LifecycleTest, MenuItemsRunTheButtonsJobsWithoutDisabling) {
    Window1 *w = openWindow();
    w->show();
    addMissingSourceRow(w);
    for (const char *item : {"EncodeItem", "ImportationFichier", "ImportationDossier", "ImportationAutomatique"}) {
        bool ran = false;
        const std::function<void()> during = [&] {
            ran = true;
            EXPECT_TRUE(w->BevelButton1->isEnabled()) << item;
            EXPECT_TRUE(w->Codec_video->isEnabled()) << item;
            EXPECT_TRUE(App()->MenuBar()->isEnabled()) << item;
        };
        Framework::Script script = scriptedJob(during);
        Framework::SetScript(&script);
        App()->MenuBar()->FindItem(QString::fromUtf8(item))->trigger();
        Framework::SetScript(nullptr);
        Module1::SetVolumeSource(nullptr);
        EXPECT_TRUE(ran) << item;
    }
}

// After an import button every control is as it was: those that were off
// stay off, the others are on again.
TEST_F(LifecycleTest, ImportButtonsGiveEveryControlItsStateBack) {
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    w->CheckBox1->setChecked(true);
    ASSERT_FALSE(w->BevelButton2->isEnabled()); // "Dossier source" ticked
    ASSERT_FALSE(w->EditField2->isEnabled());
    ASSERT_FALSE(w->Modele->isEnabled());
    ASSERT_FALSE(w->x264_OtherOptions->isEnabled());
    w->BevelButton8->click();
    for (QWidget *c : {static_cast<QWidget *>(w->Modele), static_cast<QWidget *>(w->x264_OtherOptions),
                       static_cast<QWidget *>(w->BevelButton2), static_cast<QWidget *>(w->EditField2)})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w->Codec_video->isEnabled());
    EXPECT_TRUE(w->BevelButton8->isEnabled());
}

// "Convertir" applies the automatic mode only for the category "Manuel".
TEST_F(LifecycleTest, ConvertAppliesTheAutomaticModeForManualSettingsOnly) {
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    addMissingSourceRow(w);
    const QList<QComboBox *> popups = conversionPopups(w);
    const QString a = QStringLiteral("Automatique");

    w->Categorie->setCurrentIndex(2);
    for (QComboBox *p : popups)
        p->setCurrentIndex(0);
    QFile::remove(Module1::TracePath());
    w->BevelButton1->click();
    EXPECT_EQ(shown(popups), (QStringList{a, a, a, a, a, a, a, a}));
    EXPECT_FALSE(traceLog().contains(QStringLiteral("Mode auto ?")));

    // Back to "Manuel", the popups show at once what "Convertir" will take.
    const QStringList automatic{"MPEG-4", "VGA", "1000", a, a, "AAC", a, "128"};
    w->Categorie->setCurrentIndex(0);
    EXPECT_EQ(shown(popups), automatic);
    // Every popup put back on "Automatique" by hand: "Convertir" fills them.
    for (QComboBox *p : popups)
        p->setCurrentIndex(0);
    w->BevelButton1->click();
    EXPECT_EQ(shown(popups), automatic);
    EXPECT_TRUE(traceLog().contains(QStringLiteral(":: Mode auto ? True\n")));
    w->BevelButton1->click();
    EXPECT_TRUE(traceLog().contains(QStringLiteral(":: Mode auto ? False\n")));
    EXPECT_EQ(script.messages.size(), 3);
}

// "Choisir" moves the ticked rows' outputs into the chosen folder.
TEST_F(LifecycleTest, ChooseMovesTheTickedRowsOutputs) {
    TestSupport::ScriptedDialogs script;
    Window1 *w = openWindow();
    FileListModel *list = w->ListBox1->Rows();
    for (const char *name : {"/films/a b's.mov", "/films/c.mov"}) {
        FileListRow row;
        row.SourcePath = Framework::ShellPath(QString::fromUtf8(name));
        row.DestinationPath = Framework::ShellPath(QStringLiteral("/sorties/") + QFileInfo(name).fileName());
        list->AddRow(row);
    }
    list->SetTicked(0, true);
    list->SetTicked(1, false);
    const QString c = list->DestinationPath(1);

    script.folders << QStringLiteral("/nouveau dossier/$x");
    w->BevelButton2->click();
    EXPECT_EQ(w->EditField2->text(), QStringLiteral("/nouveau\\ dossier/\\$x"));
    EXPECT_EQ(Framework::FromShellPath(list->DestinationPath(0)), QStringLiteral("/nouveau dossier/$x/a b's.mov"));
    EXPECT_EQ(list->DestinationPath(1), c);

    // Cancelled: nothing changes.
    const QString before = list->DestinationPath(0);
    w->BevelButton2->click();
    EXPECT_EQ(list->DestinationPath(0), before);
    EXPECT_EQ(w->EditField2->text(), QStringLiteral("/nouveau\\ dossier/\\$x"));
    EXPECT_TRUE(script.messages.isEmpty());
}

// Showing the H.264 page chooses the MP4 container; leaving it gives the
// other pages theirs back, unless another was chosen meanwhile.
TEST_F(LifecycleTest, TheH264PageChoosesMP4) {
    Window1 *w = openWindow();
    w->Extension->setCurrentText(QStringLiteral("AVI"));
    w->TabPanel1->setCurrentIndex(6);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MP4"));
    w->TabPanel1->setCurrentIndex(0);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("AVI"));
    w->Extension->setCurrentText(QStringLiteral("MKV"));
    w->TabPanel1->setCurrentIndex(5);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MKV"));
    w->TabPanel1->setCurrentIndex(6);
    w->Extension->setCurrentText(QStringLiteral("MOV"));
    w->TabPanel1->setCurrentIndex(0);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));
}

// The window takes drags of media files of the accepted types, and folders;
// nothing else. What a drop then does belongs to the import.
TEST_F(LifecycleTest, TheWindowAcceptsDragsOfMediaFilesAndFolders) {
    const QString dir = home().path(QStringLiteral("glisser/x"));
    QDir().mkpath(dir);
    const QString movie = TestSupport::writeFile(home().path(QStringLiteral("glisser/clip.MOV")), "m");
    const QString text = TestSupport::writeFile(home().path(QStringLiteral("glisser/notes.txt")), "t");
    Window1 *w = openWindow();
    w->show();
    struct Case {
        QList<QUrl> urls;
        bool accepted;
    };
    const Case cases[] = {
        {{QUrl::fromLocalFile(movie)}, true},
        {{QUrl::fromLocalFile(dir)}, true},
        {{QUrl::fromLocalFile(text)}, false},
        {{QUrl::fromLocalFile(text), QUrl::fromLocalFile(movie)}, true},
        {{QUrl(QStringLiteral("https://vantrelo.org/clip.mov"))}, false},
    };
    for (const Case &c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.urls.first().toString().toStdString();
    }
}
