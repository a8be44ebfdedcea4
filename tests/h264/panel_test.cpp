// The "AVC H.264" tab driven headless: the fields each size and mode show,
// the number filters, the device presets, the bitrate calculator and the
// restore at start-up.

#include "app/window1.h"
#include "app/linklabel.h"
#include "core/settings.h"
#include "framework/quoting.h"
#include "h264/calc_debit.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "medialist/mediasummary.h"
#include "support/appfixture.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

using namespace Module1;

namespace {

class H264PanelTest : public AppTest {
protected:
    // The base set-up runs before the window is opened, and each test then works on its own
    // freshly opened window.
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
    }
    // Asks for isHidden(), not isVisible(): a widget inside a window that was never shown, or on a
    // tab that is not in front, is not visible even when nothing hid it. isHidden() is true only
    // for a widget that was itself hidden, which is what the panel's show and hide code controls.
    bool shown(QWidget *c) const { return !c->isHidden(); }

    Window1 *w = nullptr;
};

} // namespace

TEST_F(H264PanelTest, SizesShowTheirFieldsAndModesTheirGroup) {
    for (int size = 0; size < 9; ++size) {
        w->x264_dimension->setCurrentIndex(size);
        // Indexes 2 and 3 are the sizes the user types, so the width box and the height label show
        // for these two and stay hidden for the other seven.
        const bool free = size == 2 || size == 3;
        EXPECT_EQ(shown(w->x264_dimension_W), free) << size;
        EXPECT_EQ(shown(w->x264_dimension_h_lbl), free) << size;
    }
    EXPECT_EQ(w->x264_dimension_W->text(), QStringLiteral("640"));
    // Set before the modes change, so that both quality modes have a known number to show beside
    // the slider.
    w->x264_modeQP->setValue(23);
    // Starts at 1 because a combo box signals nothing when it is set to the index it already has;
    // going from 1 to 0 makes mode 0 a real change that has to swap the groups.
    for (int mode : {1, 0, 2, 3, 4}) {
        w->x264_mode->setCurrentIndex(mode);
        const bool quality = mode == 1 || mode == 2;
        EXPECT_EQ(shown(w->x264_modeQP), quality) << mode;
        EXPECT_EQ(shown(w->x264_VideoBitrate), !quality) << mode;
        EXPECT_EQ(shown(w->x264_Profile), !quality) << mode;
        if (quality) {
            EXPECT_EQ(w->x264_modeQP_value->text(), QStringLiteral("23"));
        }
    }
    // The loop ended on mode 4, where the slider is hidden, and the label must still follow the
    // slider's value.
    w->x264_modeQP->setValue(51);
    EXPECT_EQ(w->x264_modeQP_value->text(), QStringLiteral("51"));
}

TEST_F(H264PanelTest, SizeAndBitrateFieldsTakeDigitsOnly) {
    // A handler's true means the key is swallowed, false that the box may have it. Backspace
    // arrives as character 8 and has to pass, or the user could not correct a number.
    for (auto handler : {&Window1::x264_dimension_W_KeyDown, &Window1::x264_dimension_h_KeyDown,
                         &Window1::x264_VideoBitrate_KeyDown}) {
        EXPECT_TRUE(std::invoke(handler, w, QStringLiteral("a")));
        EXPECT_TRUE(std::invoke(handler, w, QStringLiteral("-")));
        EXPECT_TRUE(std::invoke(handler, w, QStringLiteral(";")));
        EXPECT_FALSE(std::invoke(handler, w, QStringLiteral("7")));
        EXPECT_FALSE(std::invoke(handler, w, QString(QChar(8)))); // backspace
    }
    // Keys typed into the bitrate box, and a paste, as the box receives them.
    w->x264_VideoBitrate->setEditText(QString());
    // Of the seven keys typed only 1, 5, 0 and 0 get through, which leaves 1500.
    QTest::keyClicks(w->x264_VideoBitrate, QStringLiteral("1a5;0-0"));
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("1500"));
    QTest::keyClick(w->x264_VideoBitrate, Qt::Key_Backspace);
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("150"));
    QApplication::clipboard()->setText(QStringLiteral("2k"));
    // A paste holding any other character is refused whole: "2k" does not leave its 2 behind. The
    // plain "2" pasted next lands at the cursor after 150 and gives 1502.
    w->x264_VideoBitrate->lineEdit()->paste();
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("150"));
    QApplication::clipboard()->setText(QStringLiteral("2"));
    w->x264_VideoBitrate->lineEdit()->paste();
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("1502"));
    struct Case {
        const char *typed, *width, *height;
    };
    // The typed number is brought down to one the size accepts: 645 gives 644 and 3 gives 0, as
    // rounding down to a multiple of 4 does. Text without a number falls back to the field's own
    // default, 640 for the width and 480 for the height.
    for (const Case &c : {Case{"645", "644", "644"}, Case{"3", "0", "0"}, Case{"", "640", "480"}, Case{"abc", "640", "480"}}) {
        w->x264_dimension_W->setText(QString::fromLatin1(c.typed));
        // Called directly, as setText() moves no focus; it also goes round the key filter, which
        // is how "abc" can reach the handler.
        w->x264_dimension_W_LostFocus();
        EXPECT_EQ(w->x264_dimension_W->text(), QString::fromLatin1(c.width)) << c.typed;
        w->x264_dimension_h->setText(QString::fromLatin1(c.typed));
        w->x264_dimension_h_LostFocus();
        EXPECT_EQ(w->x264_dimension_h->text(), QString::fromLatin1(c.height)) << c.typed;
    }
}

TEST_F(H264PanelTest, DevicePresetsFillThePanel) {
    FileListRow r;
    r.SourcePath = QStringLiteral("/v/src.mov");
    r.DestinationPath = QStringLiteral("/o/clip.avi");
    // The row is there to show that a preset's container also renames the destinations already
    // listed: clip.avi becomes clip.MP4.
    w->ListBox1->Rows()->AddRow(r);

    w->x264_Profile->setCurrentIndex(2);
    w->x264_device->setCurrentIndex(1); // Apple iPod keeps "Main"
    EXPECT_EQ(w->x264_Profile->currentIndex(), 2);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MP4"));
    EXPECT_EQ(w->ListBox1->Rows()->DestinationPath(0), QStringLiteral("/o/clip.MP4"));
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("1200"));
    EXPECT_EQ(w->x264_mode->currentIndex(), 0);
    EXPECT_EQ(w->x264_AudioCodec->currentText(), QStringLiteral("AAC"));
    EXPECT_EQ(w->x264_AudioBitrate->currentText(), QStringLiteral("160"));
    EXPECT_EQ(w->x264_dimension->currentIndex(), 1);
    // Index 1 is a fixed size, so the preset fills in the width while the box stays hidden.
    EXPECT_EQ(w->x264_dimension_W->text(), QStringLiteral("480"));
    EXPECT_FALSE(shown(w->x264_dimension_W));
    EXPECT_TRUE(shown(w->x264_VideoBitrate));

    w->x264_Profile->setCurrentIndex(0);
    w->x264_device->setCurrentIndex(2); // Apple iPhone: "Automatique" becomes "Baseline"
    EXPECT_EQ(w->x264_Profile->currentIndex(), 1);

    w->x264_device->setCurrentIndex(7); // Tablette Android: free size, shown
    EXPECT_EQ(w->x264_dimension->currentIndex(), 2);
    EXPECT_EQ(w->x264_dimension_h->text(), QStringLiteral("800"));
    EXPECT_TRUE(shown(w->x264_dimension_W));

    // Values no earlier preset left behind, so a preset that wrote the bitrate or the mode would
    // be noticed.
    w->x264_mode->setCurrentIndex(2);
    w->x264_VideoBitrate->setEditText(QStringLiteral("777"));
    w->x264_device->setCurrentIndex(8); // Matroska: bitrate and mode stay
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MKV"));
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("777"));
    EXPECT_EQ(w->x264_mode->currentIndex(), 2);

    w->x264_device->setCurrentIndex(9); // Blu Ray
    EXPECT_EQ(w->x264_AudioBitrate->currentText(), QStringLiteral("192"));
    EXPECT_EQ(w->x264_Framerate->currentText(), QStringLiteral("48000"));

    w->x264_device->setCurrentIndex(10); // Youtube changes nothing
    EXPECT_EQ(w->x264_AudioBitrate->currentText(), QStringLiteral("192"));
    // The container was MKV after the Matroska preset, so it is the Blu Ray one that brought it
    // back to MP4; this entry only has to leave it alone.
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MP4"));
}

TEST_F(H264PanelTest, ARestoredQualityModeShowsItsSliderAndValue) {
    w->x264_mode->setCurrentIndex(2);
    w->x264_modeQP->setValue(23); // the layout's own value: restoring it signals nothing
    w->x264_dimension->setCurrentIndex(3);
    // The settings are written before the window goes, because the next window restores from them.
    // An assertion, since without a save the checks below would mean nothing.
    ASSERT_TRUE(Save_ALLSETTINGS());
    // From here until the next openWindow() w points to a deleted window and must not be used.
    delete w;

    w = openWindow();
    EXPECT_EQ(w->x264_mode->currentIndex(), 2);
    EXPECT_EQ(w->x264_modeQP_value->text(), QStringLiteral("23"));
    EXPECT_TRUE(shown(w->x264_modeQP_value));
    EXPECT_FALSE(shown(w->x264_VideoBitrate));
    EXPECT_FALSE(shown(w->x264_Profile));
    EXPECT_TRUE(shown(w->x264_dimension_W));
}

// "Débit vidéo" opens the calculator on the ticked rows together: a row's cut
// ranges where it has some, else its whole source from the summary. OK puts
// the bitrate into the tab, Annuler and the close box change nothing.
TEST_F(H264PanelTest, TheBitrateLinkOpensTheCalculatorOnTheTickedRows) {
    FileListModel *rows = w->ListBox1->Rows();
    auto add = [rows](const QString &name, const QString &frames, const QString &ms, bool ticked) {
        FileListRow r;
        r.Ticked = ticked;
        r.SourcePath = QStringLiteral("/v/") + name + QStringLiteral(".mov");
        r.DestinationPath = QStringLiteral("/o/") + name + QStringLiteral(".mp4");
        // The summary is 26 fields joined by '*'. The field constants count from 1, hence the
        // minus 1 when they index the list.
        QStringList fields(26);
        fields[MediaSummary::DurationMs - 1] = ms;
        fields[MediaSummary::FrameCount - 1] = frames;
        r.MediaSummary = fields.join(QLatin1Char('*'));
        r.Info.FrameRate = 25;
        return rows->AddRow(r);
    };
    // The summary's own length and frame count are deliberately far off: if they were used in
    // place of the cuts, the totals below would be wrong.
    const int cut = add(QStringLiteral("coupe"), QStringLiteral("9999"), QStringLiteral("999999"), true);
    // A range is start, length and units per second: 10 / 1 is 10 s and 12300 / 600 is 20.5 s. The
    // start of the second range adds nothing to its length.
    rows->SetCutRanges(cut, {QTPlgTimeRange64(0, 10, 1), QTPlgTimeRange64(600, 20.5 * 600, 600)}); // 30.5 s
    add(QStringLiteral("entier"), QStringLiteral("1500"), QStringLiteral("60000"), true);
    add(QStringLiteral("rapide"), QString(), QString(), true); // a quick import's summary adds nothing
    add(QStringLiteral("ignore"), QStringLiteral("100000"), QStringLiteral("4000000"), false);
    w->x264_VideoBitrate->setEditText(QStringLiteral("1800"));
    w->x264_AudioBitrate->setCurrentIndex(2); // 128

    // Holds what the calculator showed while it was open, copied out before the button closes it.
    struct Opened {
        int times = 0;
        QString video;
        int32_t audio = 0, frames = 0;
        int64_t duration = 0;
    };
    // Clicks the link and answers the calculator with a typed bitrate and a
    // button (nullptr: the close box).
    auto click = [this](const QString &typed, QPushButton *calc_debit::*button) {
        Opened seen;
        // The answer is set up before the link is clicked, because the modal calculator holds up
        // that call until it is closed.
        TestSupport::WhenModal([&](QWidget *modal) {
            auto *calc = qobject_cast<calc_debit *>(modal);
            if (!calc)
                return false;
            ++seen.times;
            seen.video = calc->Debit->text();
            seen.audio = calc_debit::Debit_audio;
            seen.frames = calc_debit::framecount;
            seen.duration = calc_debit::duree_en_ms;
            calc->Debit->setText(typed);
            if (button)
                (calc->*button)->click();
            else
                calc->close();
            return true;
        });
        w->x264_VideoBitrate_lbl_SingleClick(QString());
        QApplication::processEvents();
        return seen;
    };

    const Opened first = click(QStringLiteral("2345"), &calc_debit::BevelButton1);
    EXPECT_EQ(first.times, 1);
    EXPECT_EQ(first.video, QStringLiteral("1800"));
    EXPECT_EQ(first.audio, 128);
    EXPECT_EQ(first.duration, 30500 + 60000);
    // The cuts' 30.5 s at 25 frames per second make 762.5, of which 762 count; the whole source
    // adds its 1500 frames.
    EXPECT_EQ(first.frames, 762 + 1500);
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("2345"));

    // Opening with 2345 shows that the calculator starts from the bitrate now in the tab; the 99
    // typed before Annuler is dropped.
    EXPECT_EQ(click(QStringLiteral("99"), &calc_debit::BevelButton2).video, QStringLiteral("2345"));
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("2345"));
    EXPECT_EQ(click(QStringLiteral("99"), nullptr).times, 1);
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("2345"));

    // Nothing ticked with a length: no calculator at all.
    rows->SetTicked(0, false);
    // Row 2 is still ticked, but its summary has neither length nor frames, and row 3 never was
    // ticked.
    rows->SetTicked(1, false);
    TestSupport::ScriptedDialogs dialogs;
    int shown = 0;
    // Should a modal open after all, it is closed and counted, so a failure shows as a number and
    // does not leave the test waiting.
    TestSupport::WhenModal([&shown](QWidget *modal) { return modal->close() && ++shown; }, 1000);
    w->x264_VideoBitrate_lbl_SingleClick(QString());
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(w->x264_VideoBitrate->currentText(), QStringLiteral("2345"));
}
