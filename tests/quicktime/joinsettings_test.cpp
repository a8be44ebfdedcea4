// The join tab's size popup and fields, its settings value and its refusals,
// the rule that places a source in the frame, and the intermediate's command.

#include "core/helpers.h"
#include "quicktime/join.h"
#include "quicktime/joinsettings.h"
#include "quicktime/sourcemov.h"
#include "support/appfixture.h"
#include "support/temphome.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Fixture for the tests that need the real join controls, each of which opens the window itself
// with openWindow(). The plain TEST cases call the Module1 functions on bare values and run
// without a window. The scripted dialogs gather the messages raised while a test runs, and they
// are examined once its body has ended.
class JoinSettingsTest : public AppTest {
protected:
    // Opening says nothing: any message would be a fault.
    void TearDown() override {
        // Checked before the base teardown, so messages from the test's own steps count as well as
        // those from opening. The joined texts appear in the failure output.
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        AppTest::TearDown();
    }
    TestSupport::ScriptedDialogs dialogs;
};

// Call it before openWindow(), as both users do, so that the values are in place when the window
// starts. The folder is read from XDG_CONFIG_HOME at the call; were the variable unset, the path
// would be relative to the current directory.
void writeSettings(const QString &xml) {
    TestSupport::writeFile(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Vantrelo/Vantrelo.settings")),
                           xml.toUtf8());
}

} // namespace

TEST(JoinSettings, SizeFieldTexts) {
    // Text that is no number, or no text, becomes "0"; a minus sign is dropped and a fraction
    // rounded, so "720.6" gives "721". There is no upper limit at this stage: "99999" stays, and
    // refusing it is left to JoinRefusal().
    const struct {
        const char *typed, *kept;
    } cases[] = {{"abc", "0"}, {"-720", "720"}, {"720.6", "721"}, {"0", "0"}, {"99999", "99999"},
                 {"", "0"},    {"352", "352"}};
    for (const auto &c : cases)
        EXPECT_EQ(Module1::NormalisedSizeText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
}

TEST(JoinSettings, RefusalsAndRates) {
    Module1::JoinSettings s;
    s.codecType = QStringLiteral("avc1");
    // The refusal reads the raw field texts under the same reading as above: "-720" passes as 720,
    // while "abc" and "" count as 0 and are refused. The limit is inclusive, so 8192 passes and
    // 8193 does not, and one bad side is enough.
    const struct {
        const char *width, *height;
        bool refused;
    } cases[] = {{"720", "576", false}, {"0", "576", true}, {"-720", "576", false}, {"720", "99999", true},
                 {"8192", "8192", false}, {"8193", "100", true}, {"abc", "576", true}, {"", "576", true}};
    for (const auto &c : cases) {
        s.widthText = QString::fromUtf8(c.width);
        s.heightText = QString::fromUtf8(c.height);
        EXPECT_EQ(!Module1::JoinRefusal(s).isEmpty(), c.refused) << c.width << "x" << c.height;
    }
    s.widthText = s.heightText = QStringLiteral("100");
    // With a legal size of 100 x 100, the empty codec type is the only cause left for a refusal.
    s.codecType.clear();
    EXPECT_FALSE(Module1::JoinRefusal(s).isEmpty());
    EXPECT_EQ(Module1::JoinFrameRate(s).num, 25);
    s.ntsc = true;
    // The NTSC rate is kept as an exact fraction, 30000/1001 or about 29.97, rather than rounded
    // to a whole number.
    EXPECT_EQ(Module1::JoinFrameRate(s).num, 30000);
    EXPECT_EQ(Module1::JoinFrameRate(s).den, 1001);
}

TEST(JoinSettings, WhereASourceLands) {
    // The ratio is kept. In these cases a source wider than high takes the frame's width, even
    // when it then overflows: 640x480 gives 720 x 540 in a frame 404 high. A square or upright
    // source takes the frame's height: 1080x1920 gives 576 * 1080 / 1920 = 324 wide. A zero side
    // gives an invalid size instead of a division by zero.
    const struct {
        QSize source, frame, scaled;
    } cases[] = {{{1920, 1080}, {720, 576}, {720, 405}},
                 {{640, 480}, {720, 404}, {720, 540}},
                 {{1080, 1920}, {720, 576}, {324, 576}},
                 {{500, 500}, {720, 576}, {576, 576}},
                 {{0, 10}, {720, 576}, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(Module1::JoinScaledSize(c.source, c.frame), c.scaled) << c.source.width() << "x" << c.source.height();
    // 640x480 in 720x404 loses 68 rows at each edge.
    QImage picture(720, 540, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Only the rows due to be cut at the top are red: (540 - 404) / 2 = 68. Row 0 of the frame
    // must then be row 68 of the picture, the first white one; a crop starting any higher would
    // show red.
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 720; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    Module1::JoinSettings s;
    const QImage frame = Module1::JoinFrame(picture, QSize(720, 404), QString(), s);
    EXPECT_EQ(frame.size(), QSize(720, 404));
    EXPECT_EQ(QColor(frame.pixel(10, 0)), QColor(Qt::white));
    // Nothing to show: a black frame of the size.
    const QImage black = Module1::JoinFrame(QImage(), QSize(320, 180), QStringLiteral("titre"), s);
    EXPECT_EQ(black.size(), QSize(320, 180));
    EXPECT_EQ(QColor(black.pixel(0, 0)), QColor(Qt::black));
}

TEST(JoinSettings, IntermediateCommand) {
    // The path holds characters that a shell would act on: a double quote, a dollar sign and a
    // backtick. The expected text is built with Quote() too, so what is checked is that both paths
    // pass through it, not how it quotes.
    const QString hostile = QStringLiteral("/tmp/a\"$(touch x)`b.mov");
    EXPECT_EQ(Module1::SourceMovCommand(QStringLiteral("/bin/ffmpeg"), hostile, QStringLiteral("/t/movietemp.mov"),
                                        QSize(720, 404), QStringLiteral("aac"), false),
              QStringLiteral("/bin/ffmpeg -y -i ") + Module1::Quote(hostile) +
                  QStringLiteral(" -vcodec mjpeg -qscale 1 -s 720x404 -acodec aac ") + Module1::Quote(QStringLiteral("/t/movietemp.mov")));
    // Deinterlacing adds one option between the codec and the quality and leaves the rest in the
    // same order.
    EXPECT_TRUE(Module1::SourceMovCommand(QStringLiteral("ffmpeg"), QStringLiteral("/a.mov"), QStringLiteral("/b.mov"),
                                          QSize(16, 16), QStringLiteral("libmp3lame"), true)
                    .contains(QStringLiteral(" -vcodec mjpeg -deinterlace -qscale 1 -s 16x16 -acodec libmp3lame ")));
    // In these rows the direct road needs sound and no deinterlacing. Pictures do not decide it:
    // the first and fourth rows differ only there and are both direct.
    const struct {
        bool pictures, sound, deinterlace, direct;
    } roads[] = {{true, true, false, true}, {true, true, true, false}, {true, false, false, false},
                 {false, true, false, true}, {false, false, false, false}};
    for (const auto &r : roads)
        EXPECT_EQ(Module1::SourceMovIsDirect(r.pictures, r.sound, r.deinterlace), r.direct)
            << r.pictures << r.sound << r.deinterlace;
}

TEST_F(JoinSettingsTest, PresetsAndGuardsOfTheSizeFields) {
    Window1 *w = openWindow();
    // First start: "CIF" with its size.
    EXPECT_EQ(w->PopupMenu4->currentText(), QStringLiteral("CIF"));
    EXPECT_EQ(w->video_width->text(), QStringLiteral("352"));
    EXPECT_EQ(w->video_height->text(), QStringLiteral("288"));
    // Choosing a preset writes both fields at once. The steps below build on each other, each
    // starting from the popup and field values left by the one before.
    w->PopupMenu4->setCurrentIndex(w->PopupMenu4->findText(QStringLiteral("VGA")));
    EXPECT_EQ(w->video_width->text(), QStringLiteral("640"));
    EXPECT_EQ(w->video_height->text(), QStringLiteral("480"));
    w->video_width->setText(QStringLiteral("1000"));
    w->PopupMenu4->setCurrentIndex(0); // "libre" with both fields filled keeps them
    EXPECT_EQ(w->video_width->text(), QStringLiteral("1000"));
    // The popup has to leave index 0 first, because setCurrentIndex() with the index already set
    // signals no change.
    w->PopupMenu4->setCurrentIndex(1);
    w->video_height->clear();
    w->PopupMenu4->setCurrentIndex(0); // an empty field: 720 x 576
    // Only the height was empty, yet the width is replaced too: the fallback is a pair, never a
    // mix with the old preset.
    EXPECT_EQ(w->video_width->text(), QStringLiteral("720"));
    EXPECT_EQ(w->video_height->text(), QStringLiteral("576"));
    w->video_width->setText(QStringLiteral("720.6"));
    // The handler is called directly, so the test does not depend on real focus events.
    w->video_width_LostFocus();
    EXPECT_EQ(w->video_width->text(), QStringLiteral("721"));
    w->video_height->setText(QStringLiteral("abc"));
    EXPECT_FALSE(w->video_height_KeyDown(QStringLiteral("a")));
    w->video_height_LostFocus();
    EXPECT_EQ(w->video_height->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->video_height_KeyDown(QStringLiteral("\r")));
}

TEST_F(JoinSettingsTest, StoredSizesComeBack) {
    // Only the popup's index is stored, with no width or height. The fields must be filled from
    // the preset, here the same 640 x 480 that "VGA" gives.
    writeSettings(QStringLiteral("<Preferences><Join_Size>5</Join_Size></Preferences>"));
    Window1 *w = openWindow();
    EXPECT_EQ(w->video_width->text(), QStringLiteral("640"));
    EXPECT_EQ(w->video_height->text(), QStringLiteral("480"));
}

TEST_F(JoinSettingsTest, AStoredFreeSizeIsKept) {
    // Index 0 has no size of its own, so the numbers must come from the stored width and height.
    // Neither the first-start 352 x 288 nor the 720 x 576 used for empty fields may replace them.
    writeSettings(QStringLiteral("<Preferences><Join_Size>0</Join_Size><Join_Width>1000</Join_Width>"
                                 "<Join_Height>500</Join_Height></Preferences>"));
    Window1 *w = openWindow();
    EXPECT_EQ(w->PopupMenu4->currentIndex(), 0);
    EXPECT_EQ(w->video_width->text(), QStringLiteral("1000"));
    EXPECT_EQ(w->video_height->text(), QStringLiteral("500"));
}
