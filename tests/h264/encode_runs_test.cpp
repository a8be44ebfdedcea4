// Real H.264 batches through the "AVC H.264" tab: rows of generated clips,
// the tab's settings, "Convertir", and the outputs probed.

#include "app/window1.h"
#include "core/prefs.h"
#include "framework/quoting.h"
#include "h264/h264encode.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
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
    qint64 bitRate = 0; // of the whole file, bit/s
    QString audioCodec;
    int audioStreams = 0;
};

VideoFacts facts(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_type,codec_name,profile,level,width,height,avg_frame_rate:format=bit_rate"),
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
        }
    }
    return f;
}

class H264RunTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
        rows = w->ListBox1->Rows();
        rows->DeleteAllRows();
        out = home().path(QStringLiteral("sorties"));
        QDir().mkpath(out);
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
    QString source(const QString &name, const QString &clipPath) {
        return TestSupport::copyClipTo(clipPath, home().path(QStringLiteral("sources/") + name));
    }
    int addRow(const QString &src, const QString &destination, bool ticked = true) {
        FileListRow r;
        r.Ticked = ticked;
        r.SourcePath = Framework::ShellPath(src);
        r.DestinationPath = Framework::ShellPath(destination);
        const TestSupport::ProbeInfo info = probe(src);
        r.Info.Guid = QStringLiteral("%1").arg(rows->ListCount(), 36, 10, QLatin1Char('0'));
        r.RowGuid = r.Info.Guid;
        if (const auto *v = info.first(QStringLiteral("video"))) {
            r.Info.SourceWidth = r.Info.TargetWidth = v->width;
            r.Info.SourceHeight = r.Info.TargetHeight = v->height;
            r.Info.VideoStreamID = v->id;
        }
        r.Info.FrameRate = info.frameRate;
        r.Info.VideoBitrate = -1;
        r.Info.AudioLastIndex = info.count(QStringLiteral("audio")) - 1;
        r.Info.AudioStream = info.count(QStringLiteral("audio")) ? 0 : -1;
        if (const auto *a = info.first(QStringLiteral("audio")))
            r.Info.AudioStreamID = a->id;
        r.Info.SubtitleLastIndex = -1;
        r.Info.SubtitleStream = -1;
        return rows->AddRow(r);
    }
    void tab(int mode, int size, int device = 0) {
        w->Extension->setCurrentIndex(w->Extension->findText(QStringLiteral("AVI"))); // outputs end in .mp4
        w->x264_AudioCodec->setCurrentIndex(1);
        w->x264_device->setCurrentIndex(device);
        w->x264_mode->setCurrentIndex(mode);
        w->x264_dimension->setCurrentIndex(size);
        w->x264_Preset->setCurrentIndex(0); // ultrafast keeps the suite quick
    }
    QStringList leftovers() const {
        return QDir(out).entryList(QDir::Files | QDir::Hidden);
    }

    Window1 *w = nullptr;
    FileListModel *rows = nullptr;
    QString out;
};

} // namespace

TEST_F(H264RunTest, TwoPassesHitTheBitrateAndLeaveNoPassLog) {
    TestSupport::ScriptedDialogs dialogs;
    ClipSpec s = small(QStringLiteral("h264src"), 3);
    s.width = 640;
    s.height = 360;
    addRow(source(QStringLiteral("deux passes.mov"), clip(s)), out + QStringLiteral("/deux passes.avi"));
    tab(3, 0);
    w->x264_VideoBitrate->setEditText(QStringLiteral("300"));
    w->x264_AudioBitrate->setCurrentIndex(0); // 64k

    w->BevelButton15_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const VideoFacts f = facts(out + QStringLiteral("/deux passes.mp4"));
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 360);
    EXPECT_EQ(f.audioCodec, QStringLiteral("aac"));
    // The file's rate: video plus 64k of audio and the container.
    EXPECT_NEAR(f.bitRate / 1000.0, 364, 36.4);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("deux passes.mp4")});
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    EXPECT_EQ(w->ProgressDVD->value(), 1);
    EXPECT_TRUE(w->BevelButton15->isEnabled());
}

TEST_F(H264RunTest, CamcorderShapesGiveEvenMobileSizes) {
    TestSupport::ScriptedDialogs dialogs;
    ClipSpec interlaced = small(QStringLiteral("cam1080i"));
    interlaced.width = 1920;
    interlaced.height = 1080;
    interlaced.interlaced = true;
    interlaced.container = QStringLiteral("ts");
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

TEST_F(H264RunTest, DevicePresetsPlayOnTheirDevice) {
    struct Case {
        int device;
        int profileIndex;
        QString profile;
        int maxLevel;
        int width, height;
        QString file;
    };
    const std::vector<Case> cases = {
        {1, 0, "Constrained Baseline", 13, 480, 320, "ipod.MP4"},
        {3, 0, "Constrained Baseline", 30, 1024, 768, "ipad.MP4"},
        {5, 1, "High", 99, 320, 240, "psp.MP4"}, // the preset drops the profile
        {8, 3, "High", 99, 1280, 720, "mkv.MKV"},
        {9, 3, "High", 41, 1920, 1080, "bluray.MP4"},
        {10, 0, "High", 99, 320, 180, "youtube.mp4"},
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
        w->x264_dimension->setCurrentIndex(c.device == 10 ? 0 : 1); // the preset's own size, Youtube the source's
        w->x264_VideoBitrate->setEditText(QStringLiteral("400"));
        w->x264_Preset->setCurrentIndex(4); // "fast" uses every High feature
        w->BevelButton15_Action();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const VideoFacts f = facts(out + QLatin1Char('/') + c.file);
        EXPECT_EQ(f.profile.toStdString(), c.profile.toStdString()) << f.level << " " << f.width;
        EXPECT_LE(f.level, c.maxLevel);
        EXPECT_EQ(f.audioCodec, QStringLiteral("aac"));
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
    QStringList titles;
    int escapes = 0;
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [&] {
        QWidget *console = QApplication::activeModalWidget();
        ASSERT_NE(console, nullptr);
        titles << console->windowTitle();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(console, &esc);
        ++escapes;
    });
    press.start(1500);

    w->BevelButton15_Action();

    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(titles, QStringList{QStringLiteral("long.mp4 (pass 1)")});
    // No second pass, no partial output, no pass log; the next row converts.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("court.mp4")});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, long.mov")))
        << dialogs.messages[0].toStdString();
}
