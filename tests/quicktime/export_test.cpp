// The "Quicktime Direct" tab: the exporter popup, its dialog and its
// remembered settings, and the export of rows of generated clips through
// its button.

#include "core/prefs.h"
#include "core/settings.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "qtkit/exporterdialog.h"
#include "qtkit/exporters.h"
#include "qtkit/framereader.h"
#include "quicktime/export.h"
#include "quicktime/exporterchoice.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/importedrows.h"
#include "support/menus.h"
#include "soundandpicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using TestSupport::ClipSpec;
using TestSupport::probe;

namespace {

// Drives the direct export through the main window as a user would: choose an exporter, add rows,
// press the button, then probe the files written. The first export in a window opens the
// exporter's dialog, a modal one, so a test either sets up an answer beforehand or sets
// QTPlg_isConfig to pass it by. Messages are collected by ScriptedDialogs, which stands before the
// button is pressed. Other tests cover the saved settings, the ffmpeg command for the intermediate
// movie, and failures, Escape and the chosen sound track.
class ExportTest : public BatchRigTest {
protected:
    // A trace that cannot be opened reads as empty text.
    static QString readTrace() {
        QFile f(Module1::TracePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static ClipSpec small(const QString &name, double seconds = 1.0) {
        ClipSpec s;
        s.width = 320;
        s.height = 240;
        s.duration = seconds;
        s.container = QStringLiteral("mp4");
        s.name = name;
        return s;
    }
    // The row is found by its four-character code, blanks included, as in "VfW ". Choosing the row
    // that is already current sends no change signal, so the exporter made at opening then stays.
    // A failed ASSERT leaves this helper alone and the calling test goes on.
    void choose(const char *subtype) {
        const int row = w->PopMenu_QTEncoder->findData(QString::fromLatin1(subtype));
        ASSERT_GE(row, 0) << subtype;
        w->PopMenu_QTEncoder->setCurrentIndex(row);
        ASSERT_TRUE(w->pExporter);
        ASSERT_EQ(w->pExporter->fileType(), QString::fromLatin1(subtype));
    }
    // Answers the exporter dialog once with change (may be empty: OK as it is).
    static void answerDialog(int *shown, std::function<void(QtKit::ExporterDialog *)> change) {
        // Must be set up before the button is pressed, since the press blocks until the dialog
        // closes. The handler runs after this function has returned, so it takes its own copy of
        // change; the counter behind shown has to outlive the dialog.
        TestSupport::WhenModal([shown, change](QWidget *widget) {
            auto *d = qobject_cast<QtKit::ExporterDialog *>(widget);
            if (!d)
                return false;
            ++*shown;
            // Calling an empty std::function throws, so the "OK as it is" case has to be tested
            // for.
            if (change)
                change(d);
            d->accept();
            return true;
        });
    }
    static void pick(QComboBox *box, const QVariant &value) {
        // findData gives -1 for an entry that is missing. Setting that index would clear the popup
        // without a word, hence the check first.
        const int row = box->findData(value);
        ASSERT_GE(row, 0) << value.toString().toStdString();
        box->setCurrentIndex(row);
    }
    // The intermediate movie has one fixed name in the work folder, so a test can check that none
    // was left behind.
    QString intermediate() const { return Framework::SpecialFolder::WorkFolder() + QStringLiteral("/movietemp.mov"); }
};

} // namespace

TEST_F(ExportTest, ThePopupListsFourExportersAndRow0IsLive) {
    ASSERT_EQ(w->PopMenu_QTEncoder->count(), 4);
    EXPECT_EQ(w->PopMenu_QTEncoder->currentIndex(), 0);
    ASSERT_TRUE(w->pExporter);
    EXPECT_EQ(w->pExporter->fileType(), QStringLiteral("Moov"));
    EXPECT_EQ(w->StaticText44->text(), w->pExporter->settingsAsString());
    EXPECT_FALSE(w->QTPlg_isConfig);
    EXPECT_GT(w->PopupMenu12->count(), 0);
    EXPECT_FALSE(w->PopupMenu12->isVisible());
}

// Each exporter converts with its defaults (the dialog shows once, before
// the first export), then with settings changed through "Options".
TEST_F(ExportTest, EachExporterConvertsWithDefaultsAndWithChangedSettings) {
    const QString clip = TestSupport::makeClip(small(QStringLiteral("exsmall")));
    // What the probe must find in a finished file. The rate is kept as a fraction, so 30000/1001
    // is compared exactly and not as a rounded 29.97.
    struct Expect {
        const char *format, *video, *audio;
        int width, height;
        const char *rate;
    };
    struct Case {
        const char *subtype, *extension;
        Expect defaults;
        // Runs while the dialog is open, just before it is accepted, and leads from the values in
        // defaults to those in changed.
        std::function<void(QtKit::ExporterDialog *)> change;
        Expect changed;
    } cases[] = {
        {"Moov", ".mov", {"mov", "h264", "aac", 320, 240, "25/1"},
         [](QtKit::ExporterDialog *d) {
             pick(d->VideoCodec, QStringLiteral("mjpa"));
             pick(d->Size, QStringLiteral("640x360"));
             pick(d->Rate, QStringLiteral("30000/1001"));
             pick(d->AudioCodec, QStringLiteral("pcm16"));
         },
         {"mov", "mjpeg", "pcm_s16le", 640, 360, "30000/1001"}},
        {"mpg4", ".mp4", {"mp4", "h264", "aac", 320, 240, "25/1"},
         [](QtKit::ExporterDialog *d) {
             pick(d->VideoCodec, QStringLiteral("mp4v"));
             d->Quality->setValue(30);
             pick(d->Size, QStringLiteral("640x480"));
         },
         {"mp4", "mpeg4", "aac", 640, 480, "25/1"}},
        {"VfW ", ".avi", {"avi", "mjpeg", "pcm_s16le", 320, 240, "25/1"},
         [](QtKit::ExporterDialog *d) {
             pick(d->VideoCodec, QStringLiteral("mp4v"));
             pick(d->AudioCodec, QStringLiteral("mp3"));
             pick(d->Rate, QStringLiteral("30000/1001"));
         },
         {"avi", "mpeg4", "mp3", 320, 240, "30000/1001"}},
        {"dvc!", ".dv", {"dv", "dvvideo", "pcm_s16le", 720, 576, "25/1"},
         [](QtKit::ExporterDialog *d) { pick(d->VideoCodec, QStringLiteral("dvc ")); },
         {"dv", "dvvideo", "pcm_s16le", 720, 480, "30000/1001"}},
    };
    // A lambda that returns nothing, so a failed ASSERT ends this check and the loop over the
    // exporters goes on.
    const auto check = [](const QString &file, const Expect &e, const char *what) {
        const auto info = probe(file);
        ASSERT_TRUE(info.ok) << what << file.toStdString();
        // FFmpeg names the reader of MOV and MP4 files with one comma-separated list. The name is
        // therefore looked up among the parts, not compared with the whole.
        EXPECT_TRUE(info.formatName.split(QLatin1Char(',')).contains(QString::fromLatin1(e.format)))
            << what << info.formatName.toStdString();
        ASSERT_EQ(info.count(QStringLiteral("video")), 1) << what;
        ASSERT_EQ(info.count(QStringLiteral("audio")), 1) << what;
        EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QString::fromLatin1(e.video)) << what;
        EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QString::fromLatin1(e.audio)) << what;
        EXPECT_EQ(info.first(QStringLiteral("video"))->width, e.width) << what;
        EXPECT_EQ(info.first(QStringLiteral("video"))->height, e.height) << what;
        EXPECT_EQ(info.first(QStringLiteral("video"))->rate, QString::fromLatin1(e.rate)) << what;
        // The tolerance is three pictures at 25 a second, 3 * 0.04 = 0.12, since codecs may pad
        // the ends of a clip.
        EXPECT_NEAR(info.duration, 1.0, 0.12) << what;
    };
    // The flag that the dialog was shown belongs to the window, not to the exporter. Switching
    // from "Moov" to the next exporter therefore does not bring the dialog up again.
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subtype);
        TestSupport::ScriptedDialogs dialogs;
        // Clears the previous exporter's row, so that the new one is row 0 and the button converts
        // nothing else.
        rows->DeleteAllRows();
        choose(c.subtype);
        const QString name = QStringLiteral("défaut");
        // The destination ends in .mkv on purpose. The exporter must put its own extension in its
        // place, so "défaut.mkv" is written as "défaut.mov" by "Moov" and as "défaut.dv" by
        // "dvc!".
        addRow(source(QStringLiteral("source.mp4"), clip), out + QLatin1Char('/') + name + QStringLiteral(".mkv"));
        int shown = 0;
        if (first)
            answerDialog(&shown, {});
        w->BevelButton13_Action();
        TestSupport::Pause(50);
        EXPECT_EQ(shown, first ? 1 : 0) << "the dialog shows before the first export only";
        first = false;
        EXPECT_TRUE(w->QTPlg_isConfig);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        check(out + QLatin1Char('/') + name + QString::fromLatin1(c.extension), c.defaults, "defaults");

        // "Options" on the selected row changes the settings, and its text.
        w->ListBox1->SetListIndex(0);
        shown = 0;
        answerDialog(&shown, c.change);
        w->BevelButton14_Action();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(w->StaticText44->text(), w->pExporter->settingsAsString());
        // A new name keeps the second export from being mistaken for the first one's file. The row
        // takes its destination in the form that ShellPath gives.
        rows->SetDestinationPath(0, Framework::ShellPath(out + QStringLiteral("/changé.mkv")));
        w->BevelButton13_Action();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        check(out + QStringLiteral("/changé") + QString::fromLatin1(c.extension), c.changed, "changed");
    }
    EXPECT_FALSE(QFileInfo::exists(intermediate()));
    // ffmpeg commands go to the trace, so a missing "movietemp" shows that no intermediate movie
    // was asked for, not merely that it was deleted afterwards.
    EXPECT_FALSE(readTrace().contains(QStringLiteral("movietemp"))) << "every clip took the direct road";
}

// The dialog that the first export shows sets the exporter up: the text
// under the popup says what it was set to, as after "Options".
TEST_F(ExportTest, TheFirstExportsDialogRefreshesTheSettingsText) {
    choose("Moov");
    const QString before = w->StaticText44->text();
    // Makes sure that the text starts out with the source's size. Otherwise the comparison with
    // the changed text below would prove nothing.
    ASSERT_TRUE(before.contains(QStringLiteral("taille de la source"))) << before.toStdString();
    addRow(source(QStringLiteral("premier.mp4"), TestSupport::makeClip(small(QStringLiteral("exfirst")))),
           out + QStringLiteral("/premier.mkv"));
    TestSupport::ScriptedDialogs dialogs;
    int shown = 0;
    answerDialog(&shown, [](QtKit::ExporterDialog *d) { pick(d->Size, QStringLiteral("640x360")); });
    w->BevelButton13_Action();
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->StaticText44->text(), w->pExporter->settingsAsString());
    EXPECT_NE(w->StaticText44->text(), before);
    EXPECT_TRUE(w->StaticText44->text().contains(QStringLiteral("640"))) << w->StaticText44->text().toStdString();
    const auto info = probe(out + QStringLiteral("/premier.mov"));
    ASSERT_TRUE(info.ok);
    // The size chosen in the dialog must already apply to the export that opened it, not just to
    // the next one.
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 640);
}

// 640x360 at 29.97 into DV PAL: 720x576 at 25, the picture between black bars.
TEST_F(ExportTest, DvFitsTheSourceBetweenBarsAtItsOwnRate) {
    ClipSpec s = small(QStringLiteral("exntsc"), 1.0);
    s.width = 640;
    s.height = 360;
    s.rate = QStringLiteral("30000/1001");
    s.audioStreams = 0; // DV needs sound: silence is added
    addRow(source(QStringLiteral("muet.mp4"), TestSupport::makeClip(s)), out + QStringLiteral("/muet.avi"));
    choose("dvc!");
    // Passes by the dialog of the first export. No answer is set up here, so an open dialog would
    // hold up the test.
    w->QTPlg_isConfig = true;
    TestSupport::ScriptedDialogs dialogs;

    w->BevelButton13_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const QString dv = out + QStringLiteral("/muet.dv");
    const auto info = probe(dv);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 720);
    EXPECT_EQ(info.first(QStringLiteral("video"))->height, 576);
    EXPECT_EQ(info.first(QStringLiteral("video"))->rate, QStringLiteral("25/1"));
    ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
    EXPECT_NEAR(info.duration, 1.0, 0.1);
    auto reader = QtKit::FrameReader::open(dv);
    // next() has to succeed once before picture() holds a decoded picture.
    ASSERT_TRUE(reader && reader->next());
    // Shown at square pixels: 720x540.
    const QImage picture = reader->picture().convertToFormat(QImage::Format_RGB32);
    const int h = picture.height();
    // Averages the grey of every eighth pixel in a row; below 30 of 255 counts as black, which
    // allows for compression noise. A 640x360 picture scaled to 720 wide is 405 high, so in 540
    // rows the bars take about 67 each. The rows tested, 21 and 518, lie well inside them.
    const auto dark = [&](int y) {
        int sum = 0;
        for (int x = 0; x < picture.width(); x += 8)
            sum += qGray(picture.pixel(x, y));
        return sum / (picture.width() / 8) < 30;
    };
    // The picture fills the middle three quarters of the height.
    EXPECT_TRUE(dark(h * 4 / 100));  // the bar above
    EXPECT_TRUE(dark(h * 96 / 100)); // the bar below
    EXPECT_FALSE(dark(h / 2));       // the picture
}

// The choice and its settings survive a restart.
TEST_F(ExportTest, TheExporterAndItsSettingsSurviveARestart) {
    // An exporter other than the one in row 0, so that the reopened window cannot pass just by
    // falling back to its default.
    choose("VfW ");
    int shown = 0;
    answerDialog(&shown, [](QtKit::ExporterDialog *d) {
        pick(d->VideoCodec, QStringLiteral("mp4v"));
        d->Quality->setValue(37);
        pick(d->AudioCodec, QStringLiteral("mp3"));
        pick(d->AudioBitrate, 256);
    });
    w->BevelButton14_Action();
    ASSERT_EQ(shown, 1);
    const QString text = w->StaticText44->text();
    EXPECT_EQ(text, QStringLiteral("Vidéo : MPEG-4, qualité 37, taille de la source, fréquence de la source\n"
                                   "Audio : MP3 256 kbit/s, 48 kHz"));
    QString why;
    // Saved while the changed window is still open. The window opened later has the files alone to
    // go by.
    ASSERT_TRUE(Module1::Save_ALLSETTINGS(&why)) << why.toStdString();

    // The settings file: 63 keys, "VfW " with its blank, between the
    // default popups and the H.264 tab.
    QFile f(Module1::SettingsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QStringList keys;
    QString subtype;
    // Enters the root element; the loop then goes from one child to the next. readElementText
    // reads up to the end tag, which leaves the reader in place for the next key.
    xml.readNextStartElement();
    while (xml.readNextStartElement()) {
        keys << xml.name().toString();
        const QString value = xml.readElementText();
        if (keys.last() == QLatin1String("Qt_subtype"))
            subtype = value;
    }
    EXPECT_EQ(keys.size(), 63);
    // The blank at the end is part of the code. If the file lost it, no exporter would match "VfW
    // " at the next start.
    EXPECT_EQ(subtype, QStringLiteral("VfW "));
    const qsizetype at = keys.indexOf(QStringLiteral("Qt_type"));
    // indexOf gives -1 for a missing key and 0 for the first one. Both have to be ruled out before
    // the key in front of it is read.
    ASSERT_GT(at, 0);
    EXPECT_EQ(keys[at - 1], QStringLiteral("Default_Bitrate_audio"));
    // Seven keys, starting with Qt_type, stand together in front of the H.264 tab's first key. A
    // key added to the group or moved out of it changes this distance as well as the count of 63.
    EXPECT_EQ(keys[at + 7], QStringLiteral("x264_mode"));
    EXPECT_TRUE(QFileInfo::exists(Module1::ExporterSettingsPath()));

    // The first window has to be gone before the second opens, so that nothing but the saved files
    // carries the choice over.
    delete w;
    w = openWindow();
    ASSERT_TRUE(w->pExporter);
    EXPECT_EQ(w->pExporter->fileType(), QStringLiteral("VfW "));
    EXPECT_EQ(w->PopMenu_QTEncoder->currentData().toString(), QStringLiteral("VfW "));
    EXPECT_EQ(w->StaticText44->text(), text);
    EXPECT_FALSE(w->QTPlg_isConfig) << "the first export still shows the dialog";
}

// A damaged "Vantrelo.qt", one of another exporter, and keys naming an
// exporter that does not exist: defaults, and a trace line for the file.
TEST_F(ExportTest, ADamagedOrForeignSettingsFileGivesTheDefaults) {
    choose("mpg4");
    ASSERT_TRUE(Module1::Save_ALLSETTINGS());
    // The settings text of a new "mpg4" exporter, used as the measure for a window that had to
    // fall back to the defaults.
    const QString defaults = QtKit::ExportMovie::create(QtKit::exporterComponent(QStringLiteral("mpg4")))->settingsAsString();
    auto foreign = QtKit::ExportMovie::create(QtKit::exporterComponent(QStringLiteral("Moov")));
    // A value unlike the default, so that settings taken over from the foreign file would show in
    // the text.
    foreign->settings.quality = 3;
    const struct {
        const char *name;
        // Damages the files after the save and before the window is opened again. Each case adds
        // to the state the one before it left.
        std::function<void()> spoil;
        const char *expected;
    } cases[] = {
        {"damaged", [] { TestSupport::writeFile(Module1::ExporterSettingsPath(), "<VantreloExporter subtype=\"mpg4\""); },
         "mpg4"},
        {"foreign", [&] { ASSERT_TRUE(foreign->Write(Module1::ExporterSettingsPath())); }, "mpg4"},
        {"unknown exporter",
         [] {
             // Edits the saved bytes directly, because the popup offers no way to choose an
             // exporter that does not exist. The text to replace must match what was saved for
             // "mpg4".
             QByteArray s = TestSupport::readFile(Module1::SettingsPath());
             s.replace("<Qt_subtype>mpg4<", "<Qt_subtype>zzzz<");
             TestSupport::writeFile(Module1::SettingsPath(), s);
         },
         "Moov"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        const QString line = QStringLiteral("Vantrelo.qt :: réglages par défaut");
        delete w;
        w = openWindow();
        TestSupport::Pause(50);
        ASSERT_TRUE(w->pExporter);
        EXPECT_EQ(w->pExporter->fileType(), QString::fromLatin1(c.expected));
        // With an unknown exporter the window falls back to "Moov", and its type alone is checked.
        // The settings file still there from the case before was written by a "Moov" exporter, so
        // it need not give the default text.
        if (QString::fromLatin1(c.expected) == QLatin1String("mpg4")) {
            EXPECT_EQ(w->StaticText44->text(), defaults);
            EXPECT_EQ(readTrace().count(line), 1); // the opening starts a new log
        }
    }
}

TEST(ExportIntermediate, TheTwoCommandForms) {
    // Left at its defaults, this asks for a re-encoded picture at the source's size, which is why
    // the first command has both -s 1920x1080 and mjpeg.
    Module1::QuicktimeSettings s;
    s.audioCodec = QStringLiteral("pcm 16 bits");
    s.deinterlace = true;
    EXPECT_EQ(Module1::ExportIntermediateCommand(s, QStringLiteral("ffmpeg"), QStringLiteral("/a/b c.mts"),
                                                 QStringLiteral("/t/movietemp.mov"), QSize(1920, 1080)),
              QStringLiteral("ffmpeg -y -i \"/a/b c.mts\" -s 1920x1080 -vcodec mjpeg -deinterlace -qscale 1"
                             " -acodec pcm_s16le \"/t/movietemp.mov\""));
    // Switches to copying the video stream. deinterlace is still true and a size is still passed,
    // yet neither may appear in the command, because a copied stream is not decoded and cannot be
    // altered.
    s.premuxPreference = 1;
    s.audioCodec = QStringLiteral("AAC");
    // Inside double quotes a shell still expands $, so the one in the file name must come out with
    // a backslash before it.
    EXPECT_EQ(Module1::ExportIntermediateCommand(s, QStringLiteral("ffmpeg"), QStringLiteral("/a/$b.mts"),
                                                 QStringLiteral("/t/movietemp.mov"), QSize(1920, 1080)),
              QStringLiteral("ffmpeg -y -i \"/a/\\$b.mts\" -vcodec copy -acodec aac \"/t/movietemp.mov\""));
    // No size known: no size option; a chosen size is the popup's text.
    s.premuxPreference = 0;
    s.deinterlace = false;
    EXPECT_EQ(Module1::ExportIntermediateCommand(s, QStringLiteral("ffmpeg"), QStringLiteral("/i"), QStringLiteral("/o"), QSize()),
              QStringLiteral("ffmpeg -y -i \"/i\" -vcodec mjpeg -qscale 1 -acodec aac \"/o\""));
    // With a size chosen, the source's 1920x1080 is ignored and the popup's text goes into the
    // command as it stands.
    s.sizeIsSource = false;
    s.size = QStringLiteral("1280x720");
    EXPECT_EQ(Module1::ExportIntermediateCommand(s, QStringLiteral("ffmpeg"), QStringLiteral("/i"), QStringLiteral("/o"),
                                                 QSize(1920, 1080)),
              QStringLiteral("ffmpeg -y -i \"/i\" -s 1280x720 -vcodec mjpeg -qscale 1 -acodec aac \"/o\""));
}

// "Préparer source Quicktime" sends every source through ffmpeg's
// intermediate first; a picture wider than the layer reads fails clearly
// unless "Résolution" shrinks it.
TEST_F(ExportTest, TheIntermediateRoadAndAPictureTooWide) {
    const QString good = TestSupport::makeClip(small(QStringLiteral("exsmall")));
    ClipSpec wide = small(QStringLiteral("exwide"), 0.4);
    // 8200 pixels is wider than the layer reads, while 64 rows and 0.4 seconds keep the clip
    // small. ffmpeg can still write the intermediate, so the failure comes at the step after it.
    wide.width = 8200;
    wide.height = 64;
    wide.container = QStringLiteral("mkv");
    wide.videoCodec = QStringLiteral("mjpeg");
    const QString huge = TestSupport::makeClip(wide);
    choose("mpg4");
    w->QTPlg_isConfig = true;
    // The box that sends every row through the intermediate movie, including the small clip that
    // the direct road could take.
    w->CheckBox6->setChecked(true);
    w->PopupMenu10->setCurrentIndex(0); // "Source"
    addRow(source(QStringLiteral("prêt.mp4"), good), out + QStringLiteral("/prêt.mov"));
    addRow(source(QStringLiteral("large.mkv"), huge), out + QStringLiteral("/large.mov"));
    {
        TestSupport::ScriptedDialogs dialogs;
        w->BevelButton13_Action();
        // One message for the whole batch, naming row 2 alone: the first row succeeded and is not
        // mentioned.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("ligne 2, large.mkv"))) << dialogs.messages[0].toStdString();
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("intermédiaire"))) << dialogs.messages[0].toStdString();
    }
    const QString trace = readTrace();
    // Two commands, one for each row. The wide clip too got as far as ffmpeg, so its failure is
    // not a refusal up front.
    EXPECT_EQ(trace.count(QStringLiteral("-vcodec mjpeg -qscale 1 -acodec pcm_s16le")), 2) << trace.right(3000).toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("-s 320x240 -vcodec mjpeg")));
    const auto info = probe(out + QStringLiteral("/prêt.mp4"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QStringLiteral("aac"));
    // The failed row must leave no file behind, not even an unfinished one.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("prêt.mp4")});
    EXPECT_FALSE(QFileInfo::exists(intermediate()));

    // "Résolution" at 640x480 brings it within reach.
    rows->DeleteAllRows();
    addRow(source(QStringLiteral("large.mkv"), huge), out + QStringLiteral("/large.mov"));
    // ffmpeg now shrinks the picture while it writes the intermediate, so the layer reads one 640
    // wide instead of 8200.
    w->PopupMenu10->setCurrentIndex(w->PopupMenu10->findText(QStringLiteral("640x480")));
    TestSupport::ScriptedDialogs dialogs;
    w->BevelButton13_Action();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(probe(out + QStringLiteral("/large.mp4")).first(QStringLiteral("video"))->width, 640);
}

// A row ffmpeg cannot export fails alone, named once at the end, and leaves
// nothing; colliding outputs, a source as output, a name without extension
// and a hostile name are handled.
TEST_F(ExportTest, FailuresCollisionsAndHostileNames) {
    const QString good = TestSupport::makeClip(small(QStringLiteral("exsmall")));
    choose("Moov");
    w->QTPlg_isConfig = true;
    // The movie layer reads the source; ffmpeg cannot create the file: its
    // name is longer than a file system allows.
    const QString marker = QDir::current().filePath(QStringLiteral("x"));
    // Were the row's name handed to a shell unquoted, its $(touch x) would create this file in the
    // current folder. A file left by an earlier run is removed first, so that it cannot fail the
    // check at the end.
    QFile::remove(marker);
    addRow(source(QStringLiteral("a\"$(touch x)`b.mp4"), good), out + QStringLiteral("/a\"$(touch x)`b.avi"));
    addRow(source(QStringLiteral("long.mp4"), good), out + QLatin1Char('/') + QString(300, QLatin1Char('n')) + QStringLiteral(".avi"));
    // With their extensions replaced, this row and the next both lead to "clip.mov". The first one
    // gets the name and the second must fail without overwriting it.
    addRow(source(QStringLiteral("c.mp4"), good), out + QStringLiteral("/clip.mp4"));
    addRow(source(QStringLiteral("d.mp4"), good), out + QStringLiteral("/clip.avi"));
    // The destination "moi.mp4" becomes "moi.mov", which is the source itself. The row must be
    // refused, and the bytes read here show afterwards that the file was not touched.
    const QString self = TestSupport::copyClipTo(good, out + QStringLiteral("/moi.mov"));
    const QByteArray before = TestSupport::readFile(self);
    addRow(self, out + QStringLiteral("/moi.mp4"));
    // There is no extension to replace, so ".mov" is added to the whole name, blank included.
    addRow(source(QStringLiteral("e.mp4"), good), out + QStringLiteral("/sans extension"));
    // An older file of the output's name is replaced once the export succeeded.
    TestSupport::writeFile(out + QStringLiteral("/sans extension.mov"), "ancien");
    // Set on the exporter directly, without the dialog. The tag "apcn" in the output later proves
    // that the old text file was replaced by this export.
    w->pExporter->settings.videoCodec = QStringLiteral("apcn");
    TestSupport::ScriptedDialogs dialogs;

    w->BevelButton13_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages.first();
    // Rows 1, 3 and 6 succeed. Row 2 fails on its name, row 4 on the collision and row 5 on being
    // its own source.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Exportation Quicktime direct : 3 fichiers sur 6 réussis."))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 2, long.mp4 : Impossible de convertir le fichier - Essayez un autre mode de pre-muxage")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 4, d.mp4"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 5, moi.mov"))) << m.toStdString();
    EXPECT_TRUE(readTrace().contains(QStringLiteral("Exception lors de la conversion Quicktime direct du fichier ")));
    EXPECT_EQ(TestSupport::readFile(self), before);
    // The complete content of the output folder: three exports and the source copied there.
    // Whatever ffmpeg had begun for a failed row would show up as an extra name.
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("a\"$(touch x)`b.mov"), QStringLiteral("clip.mov"),
                                        QStringLiteral("moi.mov"), QStringLiteral("sans extension.mov")}));
    EXPECT_EQ(probe(out + QStringLiteral("/sans extension.mov")).first(QStringLiteral("video"))->tag, QStringLiteral("apcn"));
    EXPECT_FALSE(QFileInfo::exists(marker));
    // The bar counts rows that are done with, failed ones included, so it ends at 6 and not at 3.
    EXPECT_EQ(w->ProgressDVD->value(), 6);
    EXPECT_TRUE(w->BevelButton13->isEnabled());
}

TEST_F(ExportTest, EscapeStopsTheExportOfOneRow) {
    // Eight seconds at 1920x1080 take long enough to encode that the export is still running when
    // Escape comes after 400 ms.
    ClipSpec big = small(QStringLiteral("exbig"), 8);
    big.width = 1920;
    big.height = 1080;
    big.container = QStringLiteral("mkv");
    addRow(source(QStringLiteral("long.mkv"), TestSupport::makeClip(big)), out + QStringLiteral("/long.avi"));
    addRow(source(QStringLiteral("court.mp4"), TestSupport::makeClip(small(QStringLiteral("exsmall")))),
           out + QStringLiteral("/court.avi"));
    choose("Moov");
    w->QTPlg_isConfig = true;
    TestSupport::ScriptedDialogs dialogs;
    Escapes escapes;
    // Scheduled before the button is pressed, because the press does not return until the whole
    // batch is over.
    pressEscapeAfter(400, &escapes);

    w->BevelButton13_Action();

    EXPECT_EQ(escapes.presses, 1);
    // The key reached the export of the first row, which is shown under its output name with the
    // extension already replaced.
    EXPECT_EQ(escapes.titles, QStringList{QStringLiteral("long.mov")});
    // Escape ends one row, not the batch: the unfinished "long.mov" is removed and the second row
    // is still exported.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("court.mov")});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, long.mkv")))
        << dialogs.messages[0].toStdString();
}

// The row's Audio menu decides the sound exported: its second track
// (880 Hz) on the direct road and through the intermediate; no track at all
// gives a file without sound.
TEST_F(ExportTest, TheRowsChosenSoundTrackIsExported) {
    ClipSpec two = small(QStringLiteral("exdeuxpistes"));
    // Two sound tracks, so that exporting the first one by mistake gives a file that looks right
    // and differs in pitch alone.
    two.audioStreams = 2;
    const QString twoTracks = TestSupport::makeClip(two);
    choose("mpg4");
    w->QTPlg_isConfig = true;
    struct Case {
        // Picking a track that is already chosen turns it off. That is how the last case, which
        // picks Astream#000 on a fresh row, ends up without sound.
        QStringList picks; // the row's Audio menu, in order
        bool intermediate;
        double pitch;      // of the exported sound; -1: none
    } cases[] = {
        {{QStringLiteral("Astream#001")}, false, 880},
        {{QStringLiteral("Astream#001")}, true, 880},
        {{QStringLiteral("Astream#000")}, false, -1}, // the chosen track picked again: none
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picks.join(QLatin1Char(' ')).toStdString() + (c.intermediate ? " intermediate" : " direct"));
        rows->DeleteAllRows();
        // The row is imported and its tracks picked through the Audio menu, so the choice reaches
        // the export in the way a user makes it.
        ASSERT_TRUE(TestSupport::importWithSoundPicks(twoTracks, home().path(QStringLiteral("sources/deux pistes.mp4")), 2,
                                                      c.picks));
        // A new name for each case, so that a file left by the case before cannot pass for this
        // one's result.
        const QString name = QStringLiteral("piste%1").arg(++n);
        rows->SetDestinationPath(0, Framework::ShellPath(out + QLatin1Char('/') + name + QStringLiteral(".mkv")));
        w->CheckBox6->setChecked(c.intermediate);
        TestSupport::ScriptedDialogs dialogs;

        w->BevelButton13_Action();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const QString made = out + QLatin1Char('/') + name + QStringLiteral(".mp4");
        const auto info = probe(made);
        ASSERT_TRUE(info.ok);
        // A negative pitch stands for no sound. The file must then have no audio stream at all,
        // not a silent one, and there is nothing to measure.
        if (c.pitch < 0) {
            EXPECT_EQ(info.count(QStringLiteral("audio")), 0);
            continue;
        }
        ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
        const QVector<int16_t> sound = SoundAndPicture::Sound(made);
        // Codec and length are alike for both tracks, so the pitch is what tells which one was
        // exported. 30 Hz either way allows for the measurement.
        EXPECT_NEAR(SoundAndPicture::Pitch(sound, 0.2, 0.8), c.pitch, 30);
    }
}

// No exporter: the button does nothing; the 64-bit-only compressor setting
// refuses the batch before the dialog.
TEST_F(ExportTest, RefusedBeforeAnythingRuns) {
    addRow(source(QStringLiteral("un.mp4"), TestSupport::makeClip(small(QStringLiteral("exsmall")))),
           out + QStringLiteral("/un.avi"));
    {
        TestSupport::ScriptedDialogs dialogs;
        // Leaves the window without an exporter although the popup still shows a row. Both buttons
        // must then return before they open a dialog or show a message.
        w->pExporter.reset();
        w->BevelButton13_Action();
        w->BevelButton14_Action();
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_FALSE(w->QTPlg_isConfig);
    }
    {
        TestSupport::ScriptedDialogs dialogs;
        // Called directly, because setting the popup to the row it already shows would send no
        // signal and make no exporter.
        w->PopMenu_QTEncoder_Change(); // the selected row's exporter again
        ASSERT_TRUE(w->pExporter);
        ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("compresseur"), QStringLiteral("2")}}));
        w->BevelButton13_Action();
        // The list must hold this one message and no more. With the flag still false below, the
        // refusal came before the exporter's dialog and before any row was tried.
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Utilisez le compresseur INTEL")});
        EXPECT_FALSE(w->QTPlg_isConfig);
    }
    EXPECT_TRUE(leftovers().isEmpty());
    // An early refusal must leave the button usable, or the user could not try again after
    // changing the setting.
    EXPECT_TRUE(w->BevelButton13->isEnabled());
}
