// The exporter kit: identities, defaults, settings text, the settings file
// and the ffmpeg arguments of an export.

#include "qtkit/exporters.h"
#include "support/temphome.h"

#include <QFile>
#include <gtest/gtest.h>

using QtKit::ExportMovie;
using QtKit::ExportSource;

namespace {

// The tests reach an exporter by the kit's own road: a subtype gives a component, the component
// gives an ExportMovie, and its settings are changed in place before the text, the arguments or
// the file is checked. Texts and argument strings are compared whole, so a moved blank or a
// changed order of options fails a test.
class ExportersTest : public TestSupport::TempHomeTest {
protected:
    static std::shared_ptr<ExportMovie> make(const char *subtype) {
        auto e = ExportMovie::create(QtKit::exporterComponent(QString::fromLatin1(subtype)));
        EXPECT_TRUE(e) << subtype;
        return e;
    }
    QString file(const char *name) { return home().path(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ExportersTest, FourComponentsWithTheirIdentitiesAndDefaults) {
    struct Case {
        const char *subtype, *extension, *video, *audio, *text;
    } cases[] = {
        {"Moov", ".mov", "avc1", "aac",
         "Vidéo : H.264, qualité 80, taille de la source, fréquence de la source\nAudio : AAC 160 kbit/s, 48 kHz"},
        {"mpg4", ".mp4", "avc1", "aac",
         "Vidéo : H.264, qualité 80, taille de la source, fréquence de la source\nAudio : AAC 160 kbit/s, 48 kHz"},
        {"VfW ", ".avi", "mjpa", "pcm16",
         "Vidéo : MJPEG, qualité 80, taille de la source, fréquence de la source\nAudio : PCM 16 bits, 48 kHz"},
        {"dvc!", ".dv", "dvcp", "pcm16", "Vidéo : DV PAL, 720x576, 25 i/s\nAudio : PCM 16 bits, 48 kHz"},
    };
    const auto list = QtKit::componentsList();
    ASSERT_EQ(list.size(), 4);
    for (const Case &c : cases) {
        // The upper-case form must still find the component, while the subtype it reports keeps
        // its own spelling: "VFW " comes back as "VfW ".
        const QtKit::ExporterComponent comp = QtKit::exporterComponent(QString::fromLatin1(c.subtype).toUpper());
        ASSERT_TRUE(comp.isValid()) << c.subtype;
        EXPECT_EQ(comp.type, QStringLiteral("spit"));
        EXPECT_EQ(comp.manufacturer, QStringLiteral("appl"));
        EXPECT_EQ(comp.subtype, QString::fromLatin1(c.subtype)); // "VfW " keeps its blank
        EXPECT_EQ(comp.extension, QString::fromLatin1(c.extension));
        EXPECT_FALSE(comp.name.isEmpty());
        auto e = make(c.subtype);
        EXPECT_EQ(e->settings.videoCodec, QString::fromLatin1(c.video)) << c.subtype;
        EXPECT_EQ(e->settings.audioCodec, QString::fromLatin1(c.audio)) << c.subtype;
        EXPECT_EQ(e->settingsAsString(), QString::fromUtf8(c.text)) << c.subtype;
    }
    // Only the case is forgiven: without its fourth character, the blank, the subtype matches
    // nothing. An unknown subtype then gives a null exporter instead of one with defaults.
    EXPECT_FALSE(QtKit::exporterComponent(QStringLiteral("VfW")).isValid());
    EXPECT_EQ(ExportMovie::create(QtKit::exporterComponent(QStringLiteral("xxxx"))), nullptr);
}

TEST_F(ExportersTest, SettingsTextFollowsTheChoices) {
    auto e = make("Moov");
    // The codec names belong to the exporter: "mjpa" reads "Motion JPEG A" here but "MJPEG" in the
    // AVI exporter's default text.
    e->settings.videoCodec = QStringLiteral("mjpa");
    e->settings.quality = 55;
    e->settings.size = QSize(640, 360);
    e->settings.rate = QStringLiteral("25");
    e->settings.audioCodec = QStringLiteral("pcm16");
    e->settings.sampleRate = 44100;
    EXPECT_EQ(e->settingsAsString(),
              QStringLiteral("Vidéo : Motion JPEG A, qualité 55, 640x360, 25 i/s\nAudio : PCM 16 bits, 44,1 kHz"));
    auto dv = make("dvc!");
    // For DV the codec alone decides frame and rate. Changing it moves the text from 720x576 at 25
    // to 720x480 at 29,97, with size and rate left untouched.
    dv->settings.videoCodec = QStringLiteral("dvc ");
    EXPECT_EQ(dv->settingsAsString(), QStringLiteral("Vidéo : DV NTSC, 720x480, 29,97 i/s\nAudio : PCM 16 bits, 48 kHz"));
}

TEST_F(ExportersTest, OutputArgumentsPerExporter) {
    const ExportSource wide{QSize(640, 360), 1.0, true};
    // Both sides are odd, and the chroma-subsampled pixel formats need even ones, so the export
    // below has to scale 641x361 down to 640x360 although no size was chosen.
    const ExportSource silent{QSize(641, 361), 1.0, false};
    auto mov = make("Moov");
    EXPECT_EQ(mov->outputArguments(wide),
              QStringLiteral(" -map 0:v:0 -map 0:a:0 -c:v libx264 -pix_fmt yuv420p -crf 25 -c:a aac -b:a 160k -ar 48000 -f mov"));
    mov->settings.videoCodec = QStringLiteral("apcn");
    mov->settings.quality = 100;
    // The rate is a fraction in text and reaches -r unchanged, so 30000/1001 is not rounded to
    // 29.97.
    mov->settings.rate = QStringLiteral("30000/1001");
    EXPECT_EQ(mov->outputArguments(silent),
              QStringLiteral(" -map 0:v:0 -vf \"scale=640:360\" -r 30000/1001 -c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le"
                             " -q:v 1 -tag:v apcn -f mov"));
    // A movie may go without sound: there is no silent input, and the arguments above hold no
    // audio map or audio codec.
    EXPECT_EQ(mov->silenceInput(silent), QString());

    auto avi = make("VfW ");
    // 640x360 already fills the width of 640x480, so the picture keeps its size and gets
    // (480-360)/2 = 60 black lines above and below.
    avi->settings.size = QSize(640, 480);
    avi->settings.audioCodec = QStringLiteral("mp3");
    EXPECT_EQ(avi->outputArguments(wide),
              QStringLiteral(" -map 0:v:0 -map 0:a:0 -vf \"scale=640:360,pad=640:480:(ow-iw)/2:(oh-ih)/2:black,setsar=1\""
                             " -c:v mjpeg -pix_fmt yuvj420p -q:v 7 -c:a libmp3lame -b:a 160k -ac 2 -ar 48000 -f avi"));

    // DV: 16:9 square pixels fit 4:3 PAL with bars; silence for no sound.
    auto dv = make("dvc!");
    // The silence is a second ffmpeg input, which is why the arguments below map 1:a:0. It never
    // ends by itself, so -shortest has to stop the export with the picture.
    EXPECT_EQ(dv->silenceInput(silent), QStringLiteral(" -f lavfi -i anullsrc=r=48000:cl=stereo"));
    // PAL pixels are 16/15 wide, so 720 stored columns show as 768. A 16:9 picture of that width
    // is 432 lines high, which leaves 72 black lines above and below.
    EXPECT_EQ(dv->outputArguments(ExportSource{QSize(640, 360), 1.0, false}),
              QStringLiteral(" -map 0:v:0 -map 1:a:0 -shortest -vf \"fps=25/1,scale=720:432,"
                             "pad=720:576:(ow-iw)/2:(oh-ih)/2:black,setsar=16/15\" -c:v dvvideo -pix_fmt yuv420p"
                             " -c:a pcm_s16le -ar 48000 -ac 2 -f dv"));
    dv->settings.videoCodec = QStringLiteral("dvc ");
    // NTSC pixels are 8/9 wide, so a square picture 480 lines high needs 480 / (8/9) = 540 stored
    // columns. The other 180 become bars of 90 on each side.
    EXPECT_EQ(dv->outputArguments(ExportSource{QSize(480, 480), 1.0, true}),
              QStringLiteral(" -map 0:v:0 -map 0:a:0 -vf \"fps=30000/1001,scale=540:480,"
                             "pad=720:480:(ow-iw)/2:(oh-ih)/2:black,setsar=8/9\" -c:v dvvideo -pix_fmt yuv411p"
                             " -c:a pcm_s16le -ar 48000 -ac 2 -f dv"));
}

TEST_F(ExportersTest, SettingsFileRoundTripAndRefusals) {
    auto avi = make("VfW ");
    avi->settings.videoCodec = QStringLiteral("mp4v");
    avi->settings.quality = 42;
    avi->settings.size = QSize(1280, 720);
    avi->settings.rate = QStringLiteral("25");
    avi->settings.audioCodec = QStringLiteral("mp3");
    avi->settings.audioBitrate = 256;
    avi->settings.sampleRate = 44100;
    const QString path = file("Vantrelo.qt");
    ASSERT_TRUE(avi->Write(path));
    auto back = make("vfw ");
    QString why;
    ASSERT_TRUE(back->Read(path, &why)) << why.toStdString();
    EXPECT_EQ(back->settingsAsString(), avi->settingsAsString());

    // Another exporter's file, another version, a damaged or odd one: defaults.
    const QByteArray written = TestSupport::readFile(path);
    // Each damaged copy starts from the same good bytes. QByteArray detaches on replace, so the
    // written content stays whole for the later rows. If the file's spelling changed, replace
    // would find nothing, the file would load and the refusal check would fail.
    QByteArray otherVersion = written;
    otherVersion.replace("version=\"1\"", "version=\"7\"");
    QByteArray badQuality = written;
    badQuality.replace("quality=\"42\"", "quality=\"420\"");
    QByteArray unknownCodec = written;
    unknownCodec.replace("codec=\"mp4v\"", "codec=\"avc1\"");
    const struct {
        const char *name;
        // The garbage row gives its length, 9, because its first byte is zero and a plain C string
        // would end there.
        QByteArray content;
        const char *reason;
    } bad[] = {
        {"other version", otherVersion, "version"},
        {"truncated", written.left(written.size() / 2), "endommagé"},
        {"garbage", QByteArray("\x00\x01garbage", 9), "fichier"},
        {"quality out of range", badQuality, "qualité"},
        {"codec of another exporter", unknownCodec, "inconnus"},
    };
    for (const auto &b : bad) {
        TestSupport::writeFile(path, b.content);
        auto e = make("VfW ");
        // A value that is neither the default nor the file's. After a refusal the text must equal
        // a new exporter's, so Read has to reset the settings, not merely leave them alone.
        e->settings.quality = 5;
        QString reason;
        EXPECT_FALSE(e->Read(path, &reason)) << b.name;
        EXPECT_TRUE(reason.contains(QString::fromUtf8(b.reason))) << b.name << ": " << reason.toStdString();
        EXPECT_EQ(e->settingsAsString(), make("VfW ")->settingsAsString()) << b.name;
    }
    // With the good bytes back, the only thing left to refuse is the exporter they were written
    // for.
    TestSupport::writeFile(path, written);
    auto mov = make("Moov");
    QString reason;
    EXPECT_FALSE(mov->Read(path, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("autre exportateur"))) << reason.toStdString();
    // The reason is optional: a missing file is refused without a string to receive it.
    EXPECT_FALSE(mov->Read(file("absent.qt")));
}
