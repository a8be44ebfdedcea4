// The preview window driven headless on generated clips: loading and storing
// the row, the size and crop controls, the preview modes and the frame viewer.
#include "app/modulevalues.h"
#include "app/vantrelo.h"
#include "app/window1.h"
#include "app/tabpanel.h"
#include "preview/previewframes.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "framework/seams.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "medialist/rowwindows.h"
#include "preview/preview.h"
#include "preview/previewfolder.h"
#include "preview/updownarrows.h"
#include "qtkit/movie.h"
#include "qtkit/videoplay.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/importedrows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QAction>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

class PreviewWindowTest : public AppTest {
protected:
    Window1 *w = nullptr;
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
    }
    // A clip imported as a user imports it, selected; given settings replace
    // the imported ones, the row keeping its own Guid and what the import
    // measured where the settings leave it out.
    int addRow(const QString &clip, Module1::Infofile settings = {}) {
        const int index = TestSupport::importRow(clip);
        FileListModel *rows = w->ListBox1->Rows();
        if (!(settings == Module1::Infofile{})) {
            const Module1::Infofile imported = rows->Info(index);
            settings.Guid = imported.Guid;
            if (settings.SourceWidth == 0) {
                settings.SourceWidth = imported.SourceWidth;
                settings.SourceHeight = imported.SourceHeight;
            }
            if (settings.DurationMs == 0)
                settings.DurationMs = imported.DurationMs;
            if (settings.PixelAspect == 0)
                settings.PixelAspect = imported.PixelAspect;
            rows->SetInfo(index, settings);
        }
        w->ListBox1->SetListIndex(index);
        return index;
    }
    Module1::Infofile info(int row) const { return w->ListBox1->Rows()->Info(row); }
    static QString clip() {
        TestSupport::ClipSpec spec;
        spec.duration = 2;
        spec.audioStreams = 0;
        spec.name = QStringLiteral("preview_src");
        return TestSupport::makeClip(spec);
    }
};

Module1::Infofile everyField() {
    Module1::Infofile i;
    i.SourceWidth = 320;
    i.SourceHeight = 240;
    i.TargetWidth = 640;
    i.TargetHeight = 352;
    i.SizeMode = 1;
    i.KeepAspect = true;
    i.FlipVertical = true;
    i.FlipHorizontal = false;
    i.Deinterlace = true;
    i.Unsharp = true;
    i.DenoiseMode = 2;
    i.DenoiseStrength = 450;
    i.CropLeft = 16;
    i.CropRight = 32;
    i.CropBottom = 8;
    i.CropTop = 48;
    i.PadMode = true;
    i.SizePreset = 3;
    i.FrameRate = 25;
    i.VideoBitrate = 1234;
    i.AudioStream = 1;
    i.DurationMs = 2000;
    i.PixelAspect = 1.0;
    return i;
}

} // namespace

TEST_F(PreviewWindowTest, OpeningAndModifierStoreWhatWasThere) {
    const int row = addRow(clip(), everyField());
    const Module1::Infofile before = info(row);
    {
        preview p(w->ListBox1);
        // Loading never changes the row, and the preset did not overwrite the stored size.
        EXPECT_EQ(info(row), before);
        EXPECT_EQ(p.width_tf->text(), QStringLiteral("640"));
        EXPECT_EQ(p.Height_TF->text(), QStringLiteral("352"));
        EXPECT_EQ(p.Modele->currentIndex(), 3);
        EXPECT_TRUE(p.unsharp->isChecked());
        EXPECT_EQ(p.crop_top->text(), QStringLiteral("48"));
        EXPECT_EQ(p.denoise_nr->value(), 450);
        EXPECT_FALSE(p.TextField1->isVisible());
        EXPECT_EQ(p.height(), 428);
        EXPECT_FALSE(p.LiveMode->isChecked());
        // The main window is blocked while the preview exists.
        EXPECT_FALSE(w->ListBox1->isEnabled());
        p.BevelButton2->click();
        EXPECT_EQ(p.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(w->ListBox1->isEnabled());
    EXPECT_EQ(info(row), before);
}

TEST_F(PreviewWindowTest, ModifierStoresTheSixteenFieldsOnlyAndAnnulerNothing) {
    const int row = addRow(clip());
    const Module1::Infofile before = info(row);
    const auto change = [](preview &p) {
        p.Mode_size->setCurrentIndex(1);
        p.width_tf->setText(QStringLiteral("480"));
        p.Height_TF->setText(QStringLiteral("272"));
        p.AR_Lock->setChecked(true);
        p.vFlip->setChecked(true);
        p.hFlip->setChecked(true);
        p.Deinterlace->setChecked(true);
        p.unsharp->setChecked(true);
        p.denoise->setCurrentIndex(2);
        p.denoise_nr->setValue(77);
        p.crop_left->setText(QStringLiteral("16"));
        p.crop_right->setText(QStringLiteral("8"));
        p.crop_bottom->setText(QStringLiteral("4"));
        p.crop_top->setText(QStringLiteral("2"));
        p.PADMode->setChecked(true);
        p.Modele->blockSignals(true);
        p.Modele->setCurrentIndex(2);
        p.Modele->blockSignals(false);
    };
    {
        preview p(w->ListBox1);
        change(p);
        p.BevelButton3->click();
    }
    EXPECT_EQ(info(row), before);
    {
        preview p(w->ListBox1);
        change(p);
        // Another row selected meanwhile: the record still goes to its own row.
        addRow(clip());
        p.BevelButton2->click();
    }
    Module1::Infofile expected = before;
    expected.TargetWidth = 480;
    expected.TargetHeight = 272;
    expected.SizeMode = 1;
    expected.KeepAspect = expected.FlipVertical = expected.FlipHorizontal = true;
    expected.Deinterlace = expected.Unsharp = true;
    expected.DenoiseMode = 2;
    expected.DenoiseStrength = 77;
    expected.CropLeft = 16;
    expected.CropRight = 8;
    expected.CropBottom = 4;
    expected.CropTop = 2;
    expected.PadMode = true;
    expected.SizePreset = 2;
    EXPECT_EQ(info(row), expected);
    EXPECT_EQ(info(row).Guid, before.Guid);
}

TEST_F(PreviewWindowTest, ModifierIsDisabledWhenLoadingFailed) {
    Module1::Infofile bad = everyField();
    bad.SizeMode = 9; // no such item
    const int row = addRow(clip(), bad);
    const Module1::Infofile before = info(row);
    preview p(w->ListBox1);
    EXPECT_FALSE(p.BevelButton2->isEnabled());
    p.BevelButton2_Action();
    EXPECT_EQ(info(row), before);

    w->ListBox1->SetListIndex(-1);
    preview none(w->ListBox1);
    EXPECT_FALSE(none.BevelButton2->isEnabled());
}

TEST_F(PreviewWindowTest, SizeAndCropArrowsKeepTheirBounds) {
    addRow(clip(), everyField());
    preview p(w->ListBox1);
    ASSERT_TRUE(p.Sequence);
    p.AR_Lock->setChecked(false);
    const struct {
        const char *from;
        bool up;
        const char *to;
    } sizes[] = {{"720", true, "736"}, {"725", true, "736"}, {"720", false, "704"},
                 {"725", false, "704"}, {"32", false, "16"}, {"16", false, "16"}, {"0", false, "16"}};
    for (const auto &s : sizes) {
        p.width_tf->setText(QString::fromUtf8(s.from));
        p.width_UD_Step(s.up);
        EXPECT_EQ(p.width_tf->text(), QString::fromUtf8(s.to)) << s.from << (s.up ? " up" : " down");
    }
    // Aspect lock in "libre": the 4:3 preview sets the height from the width.
    p.AR_Lock->setChecked(true);
    p.width_tf->setText(QStringLiteral("640"));
    p.width_UD->clickUp();
    EXPECT_EQ(p.width_tf->text(), QStringLiteral("656"));
    EXPECT_EQ(p.Height_TF->text(), QStringLiteral("480")); // 492 snapped
    EXPECT_TRUE(p.TextField1->text().contains(QStringLiteral("scale=656:480")));

    // Crops: down never below 0; up leaves one step of picture on the axis.
    p.crop_left->setText(QStringLiteral("17"));
    p.crop_left_ud->clickDown();
    EXPECT_EQ(p.crop_left->text(), QStringLiteral("16"));
    p.crop_left->setText(QStringLiteral("0"));
    p.crop_left_ud->clickDown();
    EXPECT_EQ(p.crop_left->text(), QStringLiteral("0"));
    p.crop_right->setText(QStringLiteral("0"));
    p.crop_left->setText(QStringLiteral("288"));
    p.crop_left_ud->clickUp();
    EXPECT_EQ(p.crop_left->text(), QStringLiteral("304"));
    p.crop_left_ud->clickUp();
    EXPECT_EQ(p.crop_left->text(), QStringLiteral("304"));
    p.crop_bottom->setText(QStringLiteral("200"));
    p.crop_top->setText(QStringLiteral("16"));
    p.crop_top_ud->clickUp();
    EXPECT_EQ(p.crop_top->text(), QStringLiteral("16")); // 32 + 200 > 240 - 16
    EXPECT_TRUE(p.TextField1->text().contains(QStringLiteral("crop=in_w-")));

    // A Command-click sets a crop to 0.
    Framework::Script script;
    script.modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    Framework::SetScript(&script);
    p.crop_MouseDown(p.crop_bottom);
    Framework::SetScript(nullptr);
    EXPECT_EQ(p.crop_bottom->text(), QStringLiteral("0"));

    // Size keys: digits and control keys pass, others are swallowed.
    EXPECT_FALSE(p.SizeField_KeyDown(p.width_tf, QStringLiteral("7")));
    EXPECT_FALSE(p.SizeField_KeyDown(p.width_tf, QStringLiteral("\b")));
    EXPECT_TRUE(p.SizeField_KeyDown(p.width_tf, QStringLiteral("a")));
    EXPECT_TRUE(p.SizeField_KeyDown(p.width_tf, QString(QChar(127))));
}

TEST_F(PreviewWindowTest, PresetsAndSizeModes) {
    addRow(clip());
    preview p(w->ListBox1);
    ASSERT_TRUE(p.Sequence);
    p.Mode_size->setCurrentIndex(4);
    EXPECT_FALSE(p.Modele->isHidden());
    EXPECT_TRUE(p.width_tf->isHidden());
    p.Modele->setCurrentIndex(2); // 576 on a 4:3 preview
    EXPECT_EQ(p.Height_TF->text(), QStringLiteral("576"));
    EXPECT_EQ(p.width_tf->text(), QStringLiteral("768"));
    EXPECT_TRUE(p.Deinterlace->isChecked());
    // The main window's saved mode is the whole source, more than ten frames.
    EXPECT_EQ(p.TextField1->text(), QStringLiteral("-vf yadif=0:-1:0,scale=-2:576"));
    p.Deinterlace->setChecked(false);
    p.Modele->setCurrentIndex(4);
    EXPECT_FALSE(p.Deinterlace->isChecked());
    EXPECT_EQ(p.width_tf->text(), QStringLiteral("1440"));
    p.Mode_size->setCurrentIndex(1);
    EXPECT_TRUE(p.Modele->isHidden());
    EXPECT_FALSE(p.AR_Lock->isHidden());
    p.denoise->setCurrentIndex(1);
    EXPECT_FALSE(p.denoise_nr->isHidden());
    p.denoise->setCurrentIndex(2);
    EXPECT_TRUE(p.denoise_nr->isHidden());
}

TEST_F(PreviewWindowTest, EachModeMakesItsClipAndTheSliderShowsTheRightFrame) {
    // Every frame carries its number as its grey level: frame n is 8 n.
    TestSupport::ClipSpec spec;
    spec.duration = 1;
    spec.audioStreams = 0;
    spec.extraVideoFilter = QStringLiteral("format=gray,geq=lum='8*N',format=yuv420p");
    spec.name = QStringLiteral("numbered");
    Module1::Infofile second;
    second.DurationMs = 1000;
    addRow(TestSupport::makeClip(spec), second);
    Module1::Write_Prefs({{QStringLiteral("quality_preview"), QStringLiteral("0")}});
    Module1::mode_preview = 1;
    preview p(w->ListBox1);
    ASSERT_TRUE(p.Sequence);
    EXPECT_EQ(p.Sequence->samplesCount(), 1);
    EXPECT_TRUE(p.Slider1->isHidden());
    const struct {
        int mode;
        qint64 frames;
    } modes[] = {{2, 2}, {3, 3}, {5, 25}, {0, 25}};
    for (const auto &m : modes) {
        Module1::mode_preview = m.mode;
        p.frames_ContextualMenuAction(-1);
        ASSERT_TRUE(p.Sequence) << m.mode;
        EXPECT_EQ(p.Sequence->samplesCount(), m.frames) << m.mode;
    }
    ASSERT_FALSE(p.Slider1->isHidden());
    EXPECT_EQ(p.Slider1->minimum(), 1);
    EXPECT_EQ(p.Slider1->maximum(), 25);
    for (int value : {1, 2, 13, 25}) {
        p.Slider1->setValue(value);
        const QImage frame = p.Sequence->movie()->posterFrame().convertToFormat(QImage::Format_Grayscale8);
        const int grey = qGray(frame.pixel(frame.width() / 2, frame.height() / 2));
        EXPECT_NEAR(grey, 8 * (value - 1), 3) << value;
    }
    // The viewer paints without failing.
    const QImage shot = p.frames->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // An unknown mode makes nothing and leaves no old clip.
    Module1::mode_preview = 4;
    p.frames_ContextualMenuAction(-1);
    EXPECT_FALSE(p.Sequence);
    EXPECT_FALSE(QFileInfo::exists(p.activefile));
}

TEST_F(PreviewWindowTest, FiltersReachTheClipAndEscapeLeavesNoBrokenClip) {
    addRow(clip());
    Module1::mode_preview = 5;
    preview p(w->ListBox1);
    ASSERT_TRUE(p.Sequence);
    p.Mode_size->setCurrentIndex(2);
    p.width_tf->setText(QStringLiteral("200"));
    p.hFlip->setChecked(true);
    p.denoise->setCurrentIndex(2);
    p.denoise_nr->setValue(200);
    p.frames_DoubleClick();
    ASSERT_TRUE(p.Sequence);
    EXPECT_EQ(p.Sequence->movie()->width(), 200);
    EXPECT_EQ(p.Sequence->movie()->height(), 150);
    // The automatic height of 127.5 is made even.
    p.width_tf->setText(QStringLiteral("170"));
    p.frames_DoubleClick();
    ASSERT_TRUE(p.Sequence);
    EXPECT_EQ(p.Sequence->movie()->height() % 2, 0);

    // Escape while the clip is being made: the run stops and nothing half-made stays.
    Module1::mode_preview = 0;
    QTimer::singleShot(0, &p, [&p] { p.reject(); });
    p.Maj_video();
    EXPECT_FALSE(p.isMaking());
    EXPECT_FALSE(QFileInfo::exists(p.activefile));
    EXPECT_EQ(p.result(), QDialog::Rejected);
}

// An anamorphic HD source (1440 x 1080 shown 16:9): the presets size it from
// what is seen, and the viewer shows each preview at 16:9 whether its pixels
// are still wide (the preset's automatic width) or already square.
TEST_F(PreviewWindowTest, AnAnamorphicSourceIsSizedAndShownAsItIsSeen) {
    TestSupport::ClipSpec spec;
    spec.width = 1440;
    spec.height = 1080;
    spec.duration = 1;
    spec.audioStreams = 0;
    spec.extraVideoFilter = QStringLiteral("setsar=4/3");
    spec.name = QStringLiteral("hdv_169");
    const int row = addRow(TestSupport::makeClip(spec));
    ASSERT_NEAR(info(row).PixelAspect, 4.0 / 3, 0.01);
    // The first row of the canvas that is not black: the top of the picture's border.
    const auto pictureTop = [](PreviewFrames *frames) {
        const QImage shot = frames->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            if (shot.pixelColor(shot.width() / 2, y) != QColor(Qt::black))
                return y;
        return -1;
    };
    for (int mode : {1, 5}) {
        SCOPED_TRACE(mode);
        Module1::mode_preview = mode;
        preview p(w->ListBox1);
        ASSERT_TRUE(p.Sequence);
        EXPECT_NEAR(p.frames->ShownRatio(), 16.0 / 9, 0.01);
        p.Mode_size->setCurrentIndex(4);
        p.Modele->setCurrentIndex(3);
        EXPECT_EQ(p.width_tf->text(), QStringLiteral("1280"));
        EXPECT_EQ(p.Height_TF->text(), QStringLiteral("720"));
        p.frames_DoubleClick();
        ASSERT_TRUE(p.Sequence);
        EXPECT_EQ(p.Sequence->movie()->height(), 720);
        EXPECT_NEAR(p.frames->ShownRatio(), 16.0 / 9, 0.01);
        EXPECT_EQ(p.width_tf->text(), QStringLiteral("1280"));

        // The same size typed in mode "libre": a square-pixel 1280 x 720 preview.
        p.Mode_size->setCurrentIndex(1);
        p.width_tf->setText(QStringLiteral("1280"));
        p.Height_TF->setText(QStringLiteral("720"));
        p.frames_DoubleClick();
        ASSERT_TRUE(p.Sequence);
        EXPECT_EQ(p.Sequence->movie()->size(), QSize(1280, 720));
        EXPECT_NEAR(p.frames->ShownRatio(), 16.0 / 9, 0.01);
        // 570 wide at 16:9 is 321 high, centred in 348: the border starts near row 11.
        p.frames->resize(570, 348);
        const int top = pictureTop(p.frames);
        EXPECT_GE(top, 8);
        EXPECT_LE(top, 16);
        // The aspect lock keeps 16:9 too.
        p.AR_Lock->setChecked(true);
        p.width_UD_Step(false);
        EXPECT_EQ(p.width_tf->text(), QStringLiteral("1264"));
        EXPECT_EQ(p.Height_TF->text(), QStringLiteral("704"));
        p.reject();
    }
}

TEST_F(PreviewWindowTest, HostileNamesAndPercentFoldersMakeTheirClip) {
    const QString folder = home().path(QStringLiteral("100%d $(x)"));
    QDir().mkpath(folder);
    Module1::Write_Prefs({{QStringLiteral("folder_preview"), QStringLiteral("2")},
                          {QStringLiteral("foldername_preview"), folder}});
    // The shell would run the command substitution in the home folder.
    QDir::setCurrent(home().home());
    const QString hostile = TestSupport::copyClipTo(clip(), home().path(QStringLiteral("a\"$(touch x)`b.mp4")));
    addRow(hostile);
    Module1::mode_preview = 2;
    preview p(w->ListBox1);
    QFile log(Module1::TracePath());
    log.open(QIODevice::ReadOnly);
    ASSERT_TRUE(p.Sequence) << log.readAll().toStdString();
    EXPECT_EQ(p.Sequence->samplesCount(), 2);
    EXPECT_TRUE(p.activefile.startsWith(folder));
    EXPECT_FALSE(QFileInfo::exists(home().path(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/x")));
}

// Pictures of the window's three pages for a person to look at, written when
// VANTRELO_SHOT_DIR names a folder (run on a real display, e.g. under xvfb-run).
TEST_F(PreviewWindowTest, PicturesOfThePages) {
    const QString dir = qEnvironmentVariable("VANTRELO_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VANTRELO_SHOT_DIR not set";
    Module1::Infofile settings = everyField();
    settings.SizePreset = 0;
    addRow(clip(), settings);
    Module1::mode_preview = 5;
    preview p(w->ListBox1);
    p.show();
    for (int page = 0; page < 3; ++page) {
        p.TabPanel1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        p.Slider1->setValue(20);
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.grab().save(QStringLiteral("%1/preview_page%2.png").arg(dir).arg(page + 1)));
    }
}

// "Editer" in the menu bar and in the row's contextual menu open the window
// modally on the selected row; with no row, nothing opens.
TEST_F(PreviewWindowTest, EditerOpensTheWindowModallyOnTheSelectedRow) {
    w->ListBox1->SetListIndex(-1);
    EXPECT_FALSE(App()->_ParamètresEditer_Action());
    addRow(clip());
    Module1::mode_preview = 1;
    int shown = 0;
    TestSupport::CloseWhenShown<preview>(&shown);
    EXPECT_TRUE(App()->_ParamètresEditer_Action());

    QMenu menu;
    w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
    QAction *editer = nullptr;
    for (QAction *a : menu.findChildren<QAction *>())
        if (a->data().toString() == QLatin1String("setup_files"))
            editer = a;
    ASSERT_TRUE(editer);
    TestSupport::CloseWhenShown<preview>(&shown);
    w->ListBox1_ContextualMenuAction(editer);
    EXPECT_EQ(shown, 2);
}

// A phone clip stored lying on its side: its fast preview is a portrait picture
// whose width (360) is no multiple of the scaler's block, painted frame after
// frame; a pad ffmpeg refuses on it then makes no clip, and the window stays.
TEST_F(PreviewWindowTest, APortraitPhoneClipPaintsAndARefusedPadMakesNoClip) {
    // Pictures on the heap, where the allocator notices a write past one when it is freed.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    TestSupport::ClipSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.duration = 1;
    spec.audioStreams = 0;
    spec.name = QStringLiteral("phone_flat");
    const QString flat = TestSupport::makeClip(spec);
    const QString phone = TestSupport::turnedCopy(flat, 90, home().path(QStringLiteral("phone.mp4")));
    ASSERT_FALSE(phone.isEmpty());
    // The import records the upright size; a record of the stored size (as
    // rows from before that kept) gives a pad smaller than the picture.
    const int row = addRow(phone);
    EXPECT_EQ(QSize(info(row).SourceWidth, info(row).SourceHeight), QSize(360, 640));
    Module1::Infofile stored = info(row);
    stored.SourceWidth = stored.TargetWidth = 640;
    stored.SourceHeight = stored.TargetHeight = 360;
    w->ListBox1->Rows()->SetInfo(row, stored);
    Module1::mode_preview = 5;
    preview p(w->ListBox1);
    ASSERT_TRUE(p.Sequence);
    EXPECT_EQ(p.Sequence->movie()->width(), 360);
    EXPECT_EQ(p.Sequence->movie()->height(), 640);
    for (int value : {1, 12, 25}) {
        p.Slider1->setValue(value);
        EXPECT_FALSE(p.frames->grab().toImage().isNull()) << value;
    }
    // The pad of the stored size (640 x 360) is smaller than the picture.
    p.crop_left->setText(QStringLiteral("16"));
    p.crop_top->setText(QStringLiteral("16"));
    p.PADMode->setChecked(true);
    p.frames_DoubleClick();
    EXPECT_FALSE(p.Sequence);
    EXPECT_FALSE(QFileInfo::exists(p.activefile));
    EXPECT_FALSE(p.frames->grab().toImage().isNull());
    p.PADMode->setChecked(false);
    p.frames_DoubleClick();
    ASSERT_TRUE(p.Sequence);
    EXPECT_EQ(p.Sequence->movie()->width(), 360 - 16);
}

// Settings tried and dropped ("Annuler", Escape) leave no clip showing them;
// the clip made at the next opening shows what the row keeps (here a flip).
TEST_F(PreviewWindowTest, DroppedSettingsLeaveNoClipAndTheNextOneShowsTheRow) {
    Module1::Infofile kept;
    kept.FlipHorizontal = true;
    const QString source = clip();
    addRow(source, kept);
    Module1::mode_preview = 5;
    // Frame 1 of the clip against the source's: its left edge is the source's right one.
    const auto flippedOfSource = [&source](preview &p) {
        QtKit::Movie original(source);
        const QImage a = original.posterFrame();
        const QImage b = p.Sequence->movie()->posterFrame();
        const int y = a.height() * 3 / 4; // below the moving line
        const auto near = [](QRgb x, QRgb y) {
            return std::abs(qRed(x) - qRed(y)) + std::abs(qGreen(x) - qGreen(y)) + std::abs(qBlue(x) - qBlue(y)) < 60;
        };
        return near(b.pixel(4, y), a.pixel(a.width() - 5, y)) && !near(b.pixel(4, y), a.pixel(4, y));
    };
    const std::function<void(preview &)> drops[] = {[](preview &p) { p.BevelButton3->click(); },
                                                    [](preview &p) { p.reject(); }};
    for (const auto &drop : drops) {
        preview p(w->ListBox1);
        ASSERT_TRUE(p.Sequence);
        EXPECT_EQ(p.TextField1->text(), QStringLiteral("-vf hflip"));
        EXPECT_TRUE(flippedOfSource(p));
        p.hFlip->setChecked(false);
        p.frames_DoubleClick();
        ASSERT_TRUE(p.Sequence);
        EXPECT_FALSE(flippedOfSource(p));
        drop(p);
        EXPECT_FALSE(QFileInfo::exists(p.activefile));
    }
}

// A row whose clip must be made at opening (the whole film in mode "Tout") gets
// it made in the shown window, bar in sight; Escape then stops it and the
// window stays closed, leaving no clip.
TEST_F(PreviewWindowTest, TheOpeningClipIsMadeInTheShownWindowAndEscapeLeavesIt) {
    addRow(clip());
    Module1::mode_preview = 0;
    int shown = 0;
    bool barSeen = false;
    QString clipPath;
    TestSupport::WhenModal([&](QWidget *window) {
        auto *p = qobject_cast<preview *>(window);
        if (!p)
            return false;
        ++shown;
        barSeen = p->Pbar->isVisible() && p->isMaking();
        clipPath = p->activefile;
        p->reject();
        return true;
    });
    EXPECT_TRUE(Module1::ShowPreviewWindow(w->ListBox1));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(barSeen);
    EXPECT_FALSE(clipPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(clipPath));
    EXPECT_TRUE(w->ListBox1->isEnabled());
}
