// Real H.264 batches through the "AVC H.264" tab: rows of generated clips,
// the tab's settings, "Convertir", and the outputs probed.

#include "app/window1.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "h264/h264encode.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/numbered.h"
#include "support/importedrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

using namespace Module1;
using TestSupport::ClipSpec;
using TestSupport::probe;

namespace {

// ffprobe's view of the first video stream and the whole file.
struct VideoFacts {
    QString profile;
    int level = 0;
    int width = 0, height = 0;
    QString rate;
    QString sar; // of the first video stream
    qint64 bitRate = 0; // of the whole file, bit/s
    QString audioCodec;
    int audioStreams = 0;
};

VideoFacts facts(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_type,codec_name,profile,level,width,height,avg_frame_rate,sample_aspect_ratio:format=bit_rate"),
             QStringLiteral("-of"), QStringLiteral("json"), path});
    p.waitForFinished(30000);
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    VideoFacts f;
    f.bitRate = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("bit_rate")).toString().toLongLong();
    bool video = false;
    for (const QJsonValue &v : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject st = v.toObject();
        const QString type = st.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("audio")) {
            ++f.audioStreams;
            if (f.audioCodec.isEmpty())
                f.audioCodec = st.value(QStringLiteral("codec_name")).toString();
        } else if (type == QLatin1String("video") && !video) {
            video = true;
            f.profile = st.value(QStringLiteral("profile")).toString();
            f.level = st.value(QStringLiteral("level")).toInt();
            f.width = st.value(QStringLiteral("width")).toInt();
            f.height = st.value(QStringLiteral("height")).toInt();
            f.rate = st.value(QStringLiteral("avg_frame_rate")).toString();
            f.sar = st.value(QStringLiteral("sample_aspect_ratio")).toString();
        }
    }
    return f;
}

class H264RunTest : public BatchRigTest {
protected:
    static QString readTrace() {
        QFile f(TracePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString clip(ClipSpec s) { return TestSupport::makeClip(s); }
    static ClipSpec small(const QString &name, double seconds = 1) {
        ClipSpec s;
        s.width = 160;
        s.height = 120;
        s.duration = seconds;
        s.name = name;
        return s;
    }
    // A camcorder's 1080i clip, in an MPEG transport stream of the given kind.
    static ClipSpec camcorder1080i(const QString &name, const QString &container) {
        ClipSpec s = small(name);
        s.width = 1920;
        s.height = 1080;
        s.interlaced = true;
        s.container = container;
        return s;
    }
    void tab(int mode, int size, int device = 0) {
        w->Extension->setCurrentIndex(w->Extension->findText(QStringLiteral("AVI"))); // outputs end in .mp4
        w->x264_AudioCodec->setCurrentIndex(1);
        w->x264_device->setCurrentIndex(device);
        w->x264_mode->setCurrentIndex(mode);
        w->x264_dimension->setCurrentIndex(size);
        w->x264_Preset->setCurrentIndex(0); // ultrafast keeps the suite quick
    }
};

} // namespace

TEST_F(H264RunTest, MultiPassModesHitTheBitrateAndLeaveNoPassLog) {
    struct Case {
        int mode;
        int passes;
        int profile;
        QString expectedProfile;
        QString bitrate;
    };
    const std::vector<Case> cases = {
        {3, 2, 0, "High", "300"},
        {4, 3, 2, "Main", "250"},
    };
    ClipSpec s = small(QStringLiteral("h264src"), 3);
    s.width = 640;
    s.height = 360;
    const QString src = source(QStringLiteral("plusieurs passes.mov"), clip(s));
    ASSERT_FALSE(QFileInfo::exists(out)); // the run makes the destination's folder
    for (const Case &c : cases) {
        // A file of the user's under the name a pass log once had.
        const QString mine = TestSupport::writeFile(out + QStringLiteral("/%1 passes.log-0.log").arg(c.passes), "à moi");
        SCOPED_TRACE(c.mode);
        TestSupport::ScriptedDialogs dialogs;
        rows->DeleteAllRows();
        const QString name = QStringLiteral("%1 passes").arg(c.passes);
        addRow(src, out + QLatin1Char('/') + name + QStringLiteral(".avi"));
        tab(c.mode, 0);
        w->x264_Preset->setCurrentIndex(2); // "veryfast": ultrafast gives Baseline whatever the profile
        w->x264_Profile->setCurrentIndex(c.profile);
        w->x264_VideoBitrate->setEditText(c.bitrate);
        w->x264_AudioBitrate->setCurrentIndex(0); // 64k
        const QString traced = readTrace();

        w->BevelButton15_Action();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const VideoFacts f = facts(out + QLatin1Char('/') + name + QStringLiteral(".mp4"));
        EXPECT_EQ(f.width, 640);
        EXPECT_EQ(f.height, 360);
        EXPECT_EQ(f.profile, c.expectedProfile);
        EXPECT_GT(f.level, 0);
        EXPECT_LE(f.level, 30); // 640x360 at 25 images/s
        EXPECT_EQ(f.rate, QStringLiteral("25/1"));
        EXPECT_EQ(f.audioCodec, QStringLiteral("aac"));
        // The file's rate: video plus 64k of audio and the container.
        const double target = c.bitrate.toDouble() + 64;
        EXPECT_NEAR(f.bitRate / 1000.0, target, target / 10);
        EXPECT_EQ(readTrace().mid(traced.size()).count(QStringLiteral(" -pass ")), c.passes);
        EXPECT_FALSE(w->ProgressDVD->isVisible());
        EXPECT_EQ(w->ProgressDVD->value(), 1);
        EXPECT_TRUE(w->BevelButton15->isEnabled());
        EXPECT_EQ(TestSupport::readFile(mine), QByteArray("à moi"));
    }
    // The outputs and the user's files: every pass log is gone.
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("2 passes.log-0.log"), QStringLiteral("2 passes.mp4"),
                                        QStringLiteral("3 passes.log-0.log"), QStringLiteral("3 passes.mp4")}));
    EXPECT_TRUE(QDir(Framework::SpecialFolder::WorkFolder()).entryList({QStringLiteral("passes-*")}, QDir::Files).isEmpty());
}

// A camcorder's AVCHD file (1080i H.264 with AC-3 in an M2TS stream) is
// rewrapped first, then encoded from that stream, which is removed after.
TEST_F(H264RunTest, AvchdSourceIsPreMuxedFirst) {
    TestSupport::ScriptedDialogs dialogs;
    const ClipSpec cam = camcorder1080i(QStringLiteral("avchd1080i"), QStringLiteral("m2ts"));
    const QString src = source(QStringLiteral("00001.MTS"), clip(cam));
    ASSERT_EQ(probe(src).first(QStringLiteral("audio"))->codec, QStringLiteral("ac3"));
    ASSERT_EQ(probe(src).first(QStringLiteral("video"))->fieldOrder, QStringLiteral("tt"));
    addRow(src, out + QStringLiteral("/vacances.avi"));
    tab(2, 4); // CRF, 320p (Mobile)
    w->x264_modeQP->setValue(28);
    w->x264_Framerate->setCurrentIndex(7); // 48000
    w->Premux->setChecked(true);
    // Files of the user's that have the names the side files once had: a
    // note, and another ticked row's source.
    const QString note = TestSupport::writeFile(out + QStringLiteral("/vacances.avi.meta"), "mes notes");
    const QString other = TestSupport::copyClipTo(clip(small(QStringLiteral("h264other"))), out + QStringLiteral("/vacances.avi.ts"));
    const QByteArray otherBytes = TestSupport::readFile(other);
    addRow(other, out + QStringLiteral("/autre.avi"));

    w->BevelButton15_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const QString trace = readTrace();
    // The stream is written beside the destination, under a hidden name of its own.
    const QString premuxed = out + QStringLiteral("/.vantrelo.premux-");
    EXPECT_TRUE(trace.contains(QStringLiteral("tsMuxeR : écrit : ") + premuxed)) << trace.right(2000).toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral(" -i \"") + premuxed)) << trace.right(2000).toStdString();
    EXPECT_EQ(TestSupport::readFile(note), QByteArray("mes notes"));
    EXPECT_EQ(TestSupport::readFile(other), otherBytes);
    EXPECT_TRUE(probe(out + QStringLiteral("/autre.mp4")).ok);
    const VideoFacts f = facts(out + QStringLiteral("/vacances.mp4"));
    EXPECT_EQ(f.height, 320);
    EXPECT_EQ(f.width, 568);
    EXPECT_EQ(f.rate, QStringLiteral("25/1"));
    EXPECT_EQ(f.audioCodec, QStringLiteral("aac"));
    EXPECT_NEAR(probe(out + QStringLiteral("/vacances.mp4")).duration, 1.0, 0.2);
    // No stream, no control file left; the user's files are still there.
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("autre.mp4"), QStringLiteral("vacances.avi.meta"),
                                        QStringLiteral("vacances.avi.ts"), QStringLiteral("vacances.mp4")}));
}

TEST_F(H264RunTest, CamcorderShapesGiveEvenMobileSizes) {
    TestSupport::ScriptedDialogs dialogs;
    ClipSpec interlaced = camcorder1080i(QStringLiteral("cam1080i"), QStringLiteral("ts"));
    interlaced.rate = QStringLiteral("25");
    ClipSpec hdv = small(QStringLiteral("cam1440"));
    hdv.width = 1440;
    hdv.height = 1080;
    hdv.extraVideoFilter = QStringLiteral("setsar=4/3");
    hdv.rate = QStringLiteral("30000/1001");
    addRow(source(QStringLiteral("1080i.m2ts"), clip(interlaced)), out + QStringLiteral("/a.mts"));
    addRow(source(QStringLiteral("hdv.mov"), clip(hdv)), out + QStringLiteral("/b.mov"));
    tab(2, 4); // CRF, 320p (Mobile)
    w->x264_modeQP->setValue(30);

    w->BevelButton15_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const VideoFacts a = facts(out + QStringLiteral("/a.mp4"));
    EXPECT_EQ(a.height, 320);
    EXPECT_EQ(a.width, 568); // 16:9, even
    EXPECT_EQ(a.rate, QStringLiteral("25/1"));
    const VideoFacts b = facts(out + QStringLiteral("/b.mp4"));
    EXPECT_EQ(b.height, 320);
    EXPECT_EQ(b.width % 2, 0);
    EXPECT_EQ(b.rate, QStringLiteral("30000/1001"));
}

// Camcorder pixels are not square: a 16:9 HDV or DV picture must fill the
// HD frames, not lose its top and bottom and show stretched.
TEST_F(H264RunTest, AnamorphicCamcorderPicturesFillTheHdFrames) {
    struct Case {
        QString name;
        int width, height;
        QString sar;
        int size; // 7 "720 (HD)", 8 "1080 (HD)"
        int outWidth, outHeight;
    };
    const std::vector<Case> cases = {
        {"hdv", 1440, 1080, "4/3", 7, 1280, 720},
        {"dv169", 720, 576, "64/45", 7, 1280, 720},
        {"hdv1080", 1440, 1080, "4/3", 8, 1920, 1080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TestSupport::ScriptedDialogs dialogs;
        rows->DeleteAllRows();
        ClipSpec s = small(QStringLiteral("h264") + c.name);
        s.width = c.width;
        s.height = c.height;
        s.extraVideoFilter = QStringLiteral("setsar=") + c.sar;
        addRow(source(c.name + QStringLiteral(".mov"), clip(s)), out + QLatin1Char('/') + c.name + QStringLiteral(".avi"));
        tab(2, c.size);
        w->x264_modeQP->setValue(35);

        w->BevelButton15_Action();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const VideoFacts f = facts(out + QLatin1Char('/') + c.name + QStringLiteral(".mp4"));
        EXPECT_EQ(f.width, c.outWidth);
        EXPECT_EQ(f.height, c.outHeight);
        EXPECT_EQ(f.sar, QStringLiteral("1:1"));
    }
}

// Runs ffmpeg on args with no output file and reads the number its log
// gives after key (0 when the log has none).
static double measured(const QStringList &args, const QString &key) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostats")} + args +
                                          QStringList{QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    const qsizetype at = log.indexOf(key);
    return at < 0 ? 0.0 : log.mid(at + key.size()).section(QLatin1Char(' '), 0, 0).toDouble();
}

// How close the output is to the source put through `filter` (then scaled
// to the output's size), in dB of PSNR.
static double psnrAgainst(const QString &source, const QString &filter, const QString &output, int width, int height) {
    return measured({QStringLiteral("-i"), source, QStringLiteral("-i"), output, QStringLiteral("-filter_complex"),
                     QStringLiteral("[0]%1scale=%2:%3[r];[r][1]psnr").arg(filter).arg(width).arg(height)},
                    QStringLiteral("average:"));
}

// A phone clip filmed upright (stored wide, with a quarter turn) fills the
// "720 (HD)" frame's height, whole, between two black columns; a wide 4:3
// picture keeps the frame's crop of its top and bottom.
TEST_F(H264RunTest, PortraitClipsAreFittedAndLandscapeOnesCropped) {
    ClipSpec flat = small(QStringLiteral("h264phone"));
    flat.width = 320;
    flat.height = 180;
    const QString phone =
        TestSupport::turnedCopy(clip(flat), 90, home().path(QStringLiteral("sources/téléphone.mp4")));
    ASSERT_FALSE(phone.isEmpty());
    ClipSpec wide = small(QStringLiteral("h264wide43"));
    wide.width = 320;
    wide.height = 240;
    const QString landscape = source(QStringLiteral("paysage.mov"), clip(wide));

    // Imported as the user imports them: the record holds the upright picture.
    for (const QString &file : {phone, landscape}) {
        const int row = TestSupport::importRow(file);
        ASSERT_GE(row, 0);
        rows->SetDestinationPath(row, Framework::ShellPath(out + QLatin1Char('/') +
                                                           QFileInfo(file).completeBaseName() +
                                                           QStringLiteral(".avi")));
    }
    tab(2, 7);
    w->x264_modeQP->setValue(18);
    TestSupport::ScriptedDialogs dialogs;
    w->BevelButton15_Action();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();

    struct Case {
        QString source, output;
        QString reference; // the source made into the expected 1280x720 picture
    };
    const Case cases[] = {
        // Upright 180x320: 406x720 in the middle, 437 black columns each side.
        {phone, out + QStringLiteral("/téléphone.mp4"), QStringLiteral("scale=406:720,setsar=1,pad=1280:720:437:0,")},
        {landscape, out + QStringLiteral("/paysage.mp4"), QStringLiteral("scale=1280:960,crop=1280:720,")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const VideoFacts f = facts(c.output);
        EXPECT_EQ(f.width, 1280);
        EXPECT_EQ(f.height, 720);
        EXPECT_EQ(f.sar, QStringLiteral("1:1"));
        EXPECT_GT(psnrAgainst(c.source, c.reference, c.output, 1280, 720), 30.0);
    }
    // The old crop of the turned picture kept only a band of it.
    EXPECT_LT(psnrAgainst(phone, QStringLiteral("scale=1280:2276,crop=1280:720,"), cases[0].output, 1280, 720), 20.0);
}

// Scaling the two fields of an interlaced picture together blends them into
// stripes and double images on everything that moves: every size that scales
// deinterlaces interlaced pictures first, and leaves progressive ones alone.
TEST_F(H264RunTest, InterlacedFootageIsDeinterlacedBeforeItIsScaled) {
    ClipSpec s = small(QStringLiteral("h264fields"));
    s.width = 1024; // 16:9 in square pixels: every size below scales it whole
    s.height = 576;
    s.rate = QStringLiteral("50");
    s.extraVideoFilter = QStringLiteral("tinterlace=4"); // two moments per frame, 25 frames/s
    s.interlaced = true;
    s.container = QStringLiteral("ts");
    const QString interlaced = source(QStringLiteral("entrelacé.m2ts"), clip(s));
    ClipSpec p = small(QStringLiteral("h264progressive"));
    p.width = 1024;
    p.height = 576;
    const QString progressive = source(QStringLiteral("progressif.mov"), clip(p));
    struct Case {
        QString source;
        QString reference; // what the source should go through before scaling
        int size;          // 3 "Libre sans marge", 4 "320p (Mobile)", 7 "720 (HD)"
        int height;
    };
    const QString yadif = QStringLiteral("yadif=0:-1:0,");
    const std::vector<Case> cases = {
        {interlaced, yadif, 4, 320},
        {interlaced, yadif, 3, 360},
        {interlaced, yadif, 7, 720},
        {progressive, QString(), 7, 720},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        TestSupport::ScriptedDialogs dialogs;
        rows->DeleteAllRows();
        addRow(c.source, out + QStringLiteral("/sortie.avi"));
        tab(2, c.size);
        w->x264_modeQP->setValue(10);

        w->BevelButton15_Action();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const QString output = out + QStringLiteral("/sortie.mp4");
        const VideoFacts f = facts(output);
        ASSERT_EQ(f.height, c.height);
        EXPECT_GT(psnrAgainst(c.source, c.reference, output, f.width, f.height), 42);
    }
}

TEST_F(H264RunTest, DevicePresetsPlayOnTheirDevice) {
    struct Case {
        int device;
        int profileIndex;
        QString profile;
        int maxLevel;
        int width, height; // "Source personnalisée" keeps the row's own size
        QString rate;
        QString file;
    };
    const std::vector<Case> cases = {
        {1, 0, "Constrained Baseline", 13, 320, 180, "25/1", "ipod.MP4"},
        {2, 0, "Constrained Baseline", 30, 320, 180, "25/1", "iphone.MP4"},
        {3, 0, "Constrained Baseline", 30, 320, 180, "25/1", "ipad.MP4"},
        {4, 0, "High", 30, 320, 180, "25/1", "appletv.MP4"},
        {5, 1, "High", 99, 320, 180, "30000/1001", "psp.MP4"}, // the preset drops the profile
        {6, 2, "Main", 30, 320, 180, "25/1", "android.MP4"},
        {7, 0, "High", 32, 1280, 800, "25/1", "tablette.MP4"},
        {8, 3, "High", 99, 320, 180, "25/1", "mkv.MKV"},
        {9, 3, "High", 41, 320, 180, "25/1", "bluray.MP4"},
        {10, 0, "High", 99, 320, 180, "25/1", "youtube.mp4"},
    };
    ClipSpec s = small(QStringLiteral("h264dev"));
    s.width = 320;
    s.height = 180;
    const QString src = source(QStringLiteral("dev.mov"), clip(s));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        TestSupport::ScriptedDialogs dialogs;
        rows->DeleteAllRows();
        const QString base = c.file.section(QLatin1Char('.'), 0, 0);
        addRow(src, out + QLatin1Char('/') + base + QStringLiteral(".avi"));
        w->x264_Profile->setCurrentIndex(c.profileIndex);
        tab(0, 0, c.device);
        if (c.device != 10) // the preset's own size, Youtube the source's
            w->x264_dimension->setCurrentIndex(c.device == 7 ? 2 : 1);
        w->x264_VideoBitrate->setEditText(QStringLiteral("400"));
        w->x264_Preset->setCurrentIndex(4); // "fast" uses every High feature
        w->BevelButton15_Action();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const VideoFacts f = facts(out + QLatin1Char('/') + c.file);
        EXPECT_EQ(f.profile, c.profile) << f.level;
        EXPECT_LE(f.level, c.maxLevel);
        // 1280x800 is beyond the tablet preset's 3.0: the file says 3.2,
        // which holds it, and x264 found nothing beyond the level declared.
        if (c.device == 7) {
            EXPECT_EQ(f.level, 32);
        }
        const QString trace = readTrace();
        for (const char *beyond : {"frame MB size (", "MB rate (", "DPB size ("})
            EXPECT_FALSE(trace.contains(QString::fromLatin1(beyond))) << c.file.toStdString() << " " << beyond;
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.rate, c.rate);
        EXPECT_EQ(f.audioCodec, QStringLiteral("aac"));
    }
}

// How much a steep high-pass at 660 Hz lowers the first audio stream's mean
// volume, in dB: little for the 880 Hz tone, much for the 440 Hz one.
static double dropAbove660(const QString &path) {
    auto mean = [&path](const QString &filter) {
        return measured({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
                         filter + QStringLiteral("volumedetect")},
                        QStringLiteral("mean_volume: "));
    };
    return mean(QString()) - mean(QStringLiteral("highpass=f=660,highpass=f=660,highpass=f=660,"));
}

// Matroska numbers its tracks from 1 where ffmpeg counts from 0: the stream
// the row chose is the one encoded.
TEST_F(H264RunTest, TheChosenAudioStreamIsTheOneEncoded) {
    ClipSpec s = small(QStringLiteral("h264twoaudio"));
    s.container = QStringLiteral("mkv");
    s.audioStreams = 2;
    const QString src = source(QStringLiteral("deux pistes.mkv"), clip(s));
    struct Case {
        int chosen;
        bool high; // the 880 Hz tone
    };
    for (const Case &c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.chosen);
        TestSupport::ScriptedDialogs dialogs;
        rows->DeleteAllRows();
        const QString name = QStringLiteral("piste%1").arg(c.chosen + 1);
        const int row = addRow(src, out + QLatin1Char('/') + name + QStringLiteral(".avi"));
        // As mediainfo names them: video track 1, audio tracks 2 and 3.
        Infofile info = rows->Info(row);
        info.VideoStreamID = 1;
        info.AudioStreamID = 2 + c.chosen;
        info.AudioStream = c.chosen;
        info.AudioLastIndex = 1;
        rows->SetInfo(row, info);
        tab(2, 4);
        w->x264_modeQP->setValue(30);
        w->x264_Framerate->setCurrentIndex(7); // 48000

        w->BevelButton15_Action();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const QString output = out + QLatin1Char('/') + name + QStringLiteral(".mp4");
        EXPECT_EQ(facts(output).audioStreams, 1);
        const double drop = dropAbove660(output);
        if (c.high) {
            EXPECT_LT(drop, 6) << "the 440 Hz stream was encoded";
        } else {
            EXPECT_GT(drop, 12) << "the 880 Hz stream was encoded";
        }
    }
}

TEST_F(H264RunTest, AFailingRowBetweenTwoGoodOnesIsNamedAlone) {
    TestSupport::ScriptedDialogs dialogs;
    const QString c = clip(small(QStringLiteral("h264ok")));
    addRow(source(QStringLiteral("un.mov"), c), out + QStringLiteral("/un.avi"));
    const QString broken = home().path(QStringLiteral("sources/deux.mov"));
    TestSupport::writeFile(broken, "pas une vidéo");
    addRow(broken, out + QStringLiteral("/deux.avi"));
    addRow(source(QStringLiteral("trois.mov"), c), out + QStringLiteral("/trois.avi"));
    tab(3, 4);
    w->x264_VideoBitrate->setEditText(QStringLiteral("200"));

    w->BevelButton15_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages.first();
    EXPECT_TRUE(m.startsWith(QStringLiteral("Conversion H.264 : 2 fichiers sur 3 réussis."))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 2, deux.mov : ffmpeg a échoué"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("ligne 1"))) << m.toStdString();
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("trois.mp4"), QStringLiteral("un.mp4")}));
    EXPECT_EQ(w->ProgressDVD->value(), 3);
}

// The H.264 batch judges its results as the others do: a cut beyond the
// end of a source since replaced by a shorter one gives no frame and fails;
// nothing is left of it.
TEST_F(H264RunTest, ACutBeyondTheSourcesEndFailsForWantOfAFrame) {
    TestSupport::ScriptedDialogs dialogs;
    const int row = addRow(source(QStringLiteral("remplacé.mov"), clip(small(QStringLiteral("h264ok")))), out + QStringLiteral("/remplacé.avi"));
    rows->SetCutRanges(row, {QTPlgTimeRange64(5000, 2000, 1000)});
    tab(2, 4); // CRF: one run

    w->BevelButton15_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages.first();
    EXPECT_TRUE(m.startsWith(QStringLiteral("Conversion H.264 : 0 fichier sur 1 réussi."))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 1, remplacé.mov : le fichier écrit ne contient aucune image"))) << m.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

// A row cut in two ranges, the later one first in its list, through two
// passes: both ranges are encoded, in the list's order, and joined; nothing
// of the parts or their passes is left.
TEST_F(H264RunTest, EveryCutRangeIsEncodedInTheOrderOfItsList) {
    TestSupport::ScriptedDialogs dialogs;
    const int row = addRow(source(QStringLiteral("plages.mov"), TestSupport::numberedClip(6)), out + QStringLiteral("/plages.avi"));
    rows->SetCutRanges(row, {QTPlgTimeRange64(4000, 1000, 1000), QTPlgTimeRange64(1000, 1000, 1000)});
    tab(3, 0); // two passes
    w->x264_VideoBitrate->setEditText(QStringLiteral("800"));
    const QString traced = readTrace();

    w->BevelButton15_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const QString output = out + QStringLiteral("/plages.mp4");
    const TestSupport::ProbeInfo info = TestSupport::probe(output);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    EXPECT_NEAR(info.duration, 2.0, 0.15);
    ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
    EXPECT_NEAR(info.first(QStringLiteral("audio"))->duration, 2.0, 0.15);
    for (const auto &[at, frame] : {std::pair{0.2, 105}, {0.8, 120}, {1.2, 30}, {1.8, 45}})
        EXPECT_NEAR(TestSupport::greyAt(output, at), frame, 3) << at;
    const QString runs = readTrace().mid(traced.size());
    EXPECT_EQ(runs.count(QStringLiteral(" -pass ")), 4);
    EXPECT_LT(runs.indexOf(QStringLiteral(" -ss 00:00:04.000 -t 00:00:01.000 ")),
              runs.indexOf(QStringLiteral(" -ss 00:00:01.000 -t 00:00:01.000 ")));
    EXPECT_TRUE(runs.contains(QStringLiteral(" -y -f concat -safe 0 -i "))) << runs.toStdString();
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("plages.mp4")});
    EXPECT_TRUE(QDir(Framework::SpecialFolder::WorkFolder())
                    .entryList({QStringLiteral("coupe-*"), QStringLiteral("passes-*")}, QDir::Files)
                    .isEmpty());
}

TEST_F(H264RunTest, ABitrateThatIsNoWholeNumberConvertsNothing) {
    TestSupport::ScriptedDialogs dialogs;
    const QString marker = home().path(QStringLiteral("pwned"));
    addRow(source(QStringLiteral("un.mov"), clip(small(QStringLiteral("h264ok")))), out + QStringLiteral("/un.avi"));
    tab(0, 4);
    w->x264_VideoBitrate->setEditText(QStringLiteral("500k; touch ") + marker);

    w->BevelButton15_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("Le débit vidéo « 500k; touch ")));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(w->BevelButton15->isEnabled());
}

TEST_F(H264RunTest, DemuxSplitsTheOutputAndKeepsTheSourceDate) {
    TestSupport::ScriptedDialogs dialogs;
    ASSERT_TRUE(Write_Prefs({{QStringLiteral("Keepdate"), QStringLiteral("True")}}));
    const QString src = source(QStringLiteral("vieux \"$(touch x)`b.mov"), clip(small(QStringLiteral("h264ok"))));
    const QDateTime old = QDateTime::currentDateTime().addYears(-3);
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();
    addRow(src, out + QStringLiteral("/sortie.avi"));
    tab(1, 4);
    w->x264_Demuxer->setChecked(true);
    w->x264_AudioCodec->setCurrentIndex(0);
    w->x264_Framerate->setCurrentIndex(1); // 12000: MP3 takes 16000 at least

    w->BevelButton15_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("sortie.h264"), QStringLiteral("sortie.mp3"), QStringLiteral("sortie.mp4")}));
    EXPECT_EQ(facts(out + QStringLiteral("/sortie.mp3")).audioCodec, QStringLiteral("mp3"));
    EXPECT_EQ(facts(out + QStringLiteral("/sortie.h264")).height, 320);
    EXPECT_LT(QFileInfo(out + QStringLiteral("/sortie.mp4")).lastModified().secsTo(old), 5);
    EXPECT_EQ(w->x264_Framerate->currentText(), QStringLiteral("16000"));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("x"))));
}

TEST_F(H264RunTest, EscapeDuringTheFirstPassEndsThatRowOnly) {
    TestSupport::ScriptedDialogs dialogs;
    // Paced at real time, so the first pass is still running when Escape comes.
    w->otherparam->setText(QStringLiteral("-vf realtime"));
    addRow(source(QStringLiteral("long.mov"), clip(small(QStringLiteral("h264long"), 3))), out + QStringLiteral("/long.avi"));
    addRow(source(QStringLiteral("court.mov"), clip(small(QStringLiteral("h264ok")))), out + QStringLiteral("/court.avi"));
    tab(3, 0);
    w->x264_VideoBitrate->setEditText(QStringLiteral("200"));
    Escapes escapes;
    pressEscapeAfter(1500, &escapes);

    w->BevelButton15_Action();

    EXPECT_EQ(escapes.presses, 1);
    EXPECT_EQ(escapes.titles, QStringList{QStringLiteral("long.mp4 (pass 1)")});
    // No second pass, no partial output, no pass log; the next row converts.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("court.mp4")});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, long.mov")))
        << dialogs.messages[0].toStdString();
}
