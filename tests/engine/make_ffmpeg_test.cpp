#include "engine/make_ffmpeg.h"
#include "framework/quoting.h"
#include "support/appfixture.h"
#include "support/temphome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using Module1::ConversionSettings;
using Module1::Infofile;
using TestSupport::TempHomeTest;

namespace {

const QString kInput = QStringLiteral(" -y -i \"/films/clip.mov\"");

Infofile row(double frameRate = 25) {
    Infofile info;
    info.FrameRate = frameRate;
    info.VideoBitrate = -1;
    return info;
}

ConversionSettings with(std::initializer_list<std::pair<const char *, const char *>> choices) {
    ConversionSettings s = ConversionSettings::Defaults();
    for (const auto &[popup, text] : choices) {
        const QString name = QLatin1String(popup);
        const QString t = QString::fromUtf8(text);
        Module1::PopupChoice *p = name == QLatin1String("Codec_video")     ? &s.Codec_video
                                  : name == QLatin1String("Bitrate_video") ? &s.Bitrate_video
                                  : name == QLatin1String("Framerate")     ? &s.Framerate
                                  : name == QLatin1String("Resolution")    ? &s.Resolution
                                  : name == QLatin1String("Aspect_ratio")  ? &s.Aspect_ratio
                                  : name == QLatin1String("Codec_audio")   ? &s.Codec_audio
                                  : name == QLatin1String("Bitrate_audio") ? &s.Bitrate_audio
                                  : name == QLatin1String("Sample_rate")   ? &s.Sample_rate
                                                                           : &s.ResizeMethod;
        p->select(t);
        EXPECT_EQ(p->text(), t) << popup;
    }
    return s;
}

class MakeFfmpeg : public TempHomeTest {
protected:
    QString destination() { return home().path(QStringLiteral("sortie")) + QStringLiteral("/clip.avi"); }
    QString output() { return QStringLiteral(" \"") + destination() + QStringLiteral("\""); }
    // The arguments for the source /films/clip.mov, whose video standard
    // mediainfo gives as standard.
    Module1::FfmpegArguments build(const ConversionSettings &s, const Infofile &info = row(),
                                   const QList<QTPlgTimeRange64> &ranges = {}, const QString &standard = {}) {
        int probes = 0;
        auto query = [&](const QString &path, const QString &templ) {
            EXPECT_EQ(path, QStringLiteral("/films/clip.mov"));
            EXPECT_EQ(templ, QStringLiteral("Video;%Standard%"));
            ++probes;
            return standard;
        };
        auto result = Module1::make_ffmpeg(s, QStringLiteral("/films/clip.mov"), destination(), info, ranges, query);
        EXPECT_LE(probes, 1);
        EXPECT_TRUE(result.arguments.startsWith(QLatin1Char(' ')));
        return result;
    }
};

TEST_F(MakeFfmpeg, EveryPopupOnAutomatiqueAddsNothing) {
    const auto r = build(ConversionSettings::Defaults());
    EXPECT_EQ(r.arguments, kInput + output());
    EXPECT_EQ(r.settings, ConversionSettings::Defaults());
    EXPECT_TRUE(QFileInfo(home().path(QStringLiteral("sortie"))).isDir());
}

TEST_F(MakeFfmpeg, WorkedExampleOfThePictureAndAudioOptions) {
    ConversionSettings s = with({{"ResizeMethod", "lanczos"},
                                 {"Bitrate_video", "1500"},
                                 {"Codec_video", "MPEG-2"},
                                 {"Resolution", "DV/D1 4/3"},
                                 {"Framerate", "PAL (25.00 fps)"},
                                 {"Codec_audio", "MP2"},
                                 {"Bitrate_audio", "224"},
                                 {"Sample_rate", "48000"}});
    s.Deinterlace = true;
    const auto r = build(s);
    EXPECT_EQ(r.arguments, kInput + QStringLiteral(" -c:v mpeg2video -deinterlace -sws_flags lanczos -b:v 1500k"
                                                   " -s 720x576 -r 25 -aspect 4:3 -c:a mp2 -b:a 224k -ar 48000") +
                               output());
    EXPECT_EQ(r.settings.Aspect_ratio.text(), QStringLiteral("4:3"));
}

} // namespace
