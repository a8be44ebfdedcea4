// Real DVDs through the tab "Création DVD-Video": rows of generated clips,
// the tab's settings, "Créer", a scripted folder choice, and the folder and
// the image read back with lsdvd.

#include "app/startup.h"
#include "app/window1.h"
#include "app/wprogres.h"
#include "core/trace.h"
#include "dvd/dvd.h"
#include "dvd/dvdcommands.h"
#include "dvd/dvdsettings.h"
#include "framework/quitsignals.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "qtkit/movie.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace Module1;
using TestSupport::ClipSpec;

namespace {

// A file that cannot be opened gives an empty string. So commands() simply finds nothing as long
// as no trace log exists.
QString readText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What lsdvd reads of a DVD folder or image: its first title.
struct Disc {
    // Stays false unless lsdvd ended with code 0 and its line for title 01 was understood. Tests
    // that go on to read the other fields can check it first and print the raw text when it fails.
    bool ok = false;
    int titles = 0;
    double length = 0; // seconds
    int chapters = 0;
    QString standard;  // "PAL", "NTSC"
    QString aspect;    // "16/9", "4/3"
    int width = 0, height = 0;
    int audioStreams = 0;
    QString audioFormat; // "ac3", "mpeg1"
    QString text;
};

// The volume name of an image, as isoinfo reads it (lsdvd stops at a blank).
QString volumeOf(const QString &image) {
    QProcess p;
    p.start(QStringLiteral("isoinfo"), {QStringLiteral("-d"), QStringLiteral("-i"), image});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Takes everything up to the end of the line, so blanks inside a name are kept. Without a
    // match, or when isoinfo does not answer, the name is empty.
    return QRegularExpression(QStringLiteral("Volume id: ([^\\n]*)")).match(text).captured(1);
}

Disc lsdvd(const QString &path) {
    QProcess p;
    // Only the standard output is parsed. Messages on the error channel must not land between the
    // lines that the patterns look for.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral("lsdvd"), {QStringLiteral("-x"), path});
    p.waitForFinished(60000);
    Disc d;
    d.text = QString::fromUtf8(p.readAllStandardOutput());
    // Gives the first match in the whole text, hence the first title's value. A pattern that is
    // not found gives an empty string, which toInt() turns into 0.
    const auto grab = [&d](const char *pattern) {
        return QRegularExpression(QLatin1String(pattern)).match(d.text).captured(1);
    };
    d.titles = int(d.text.count(QRegularExpression(QStringLiteral("^Title: "), QRegularExpression::MultilineOption)));
    const QRegularExpressionMatch len =
        QRegularExpression(QStringLiteral("Title: 01, Length: (\\d+):(\\d+):([\\d.]+) Chapters: (\\d+)")).match(d.text);
    if (len.hasMatch()) {
        // Hours, minutes and seconds become seconds: "00:01:04.5" gives 0 x 3600 + 1 x 60 + 4.5 =
        // 64.5.
        d.length = len.captured(1).toInt() * 3600 + len.captured(2).toInt() * 60 + len.captured(3).toDouble();
        d.chapters = len.captured(4).toInt();
    }
    d.audioStreams = grab("Audio streams: (\\d+)").toInt();
    d.standard = grab("FPS: [\\d.]+, Format: (\\w+)");
    d.aspect = grab("Aspect ratio: ([\\d/]+)");
    d.width = grab("Width: (\\d+)").toInt();
    d.height = grab("Height: (\\d+)").toInt();
    d.audioFormat = grab("\\tAudio: 1, [^\\n]*Format: (\\w+)");
    d.ok = p.exitCode() == 0 && len.hasMatch();
    return d;
}

// The build's program folder, with some tools replaced by scripts.
class ProgramFolder {
public:
    // Each entry of the real folder is linked into a temporary one, and the application is then
    // told to look there. A test can replace one tool by a script while the others still lead to
    // the real programs.
    ProgramFolder() : m_dir(QDir::tempPath() + QStringLiteral("/prog-XXXXXX")) {
        const QDir bin(TestSupport::binDir());
        for (const QString &entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QFile::link(bin.filePath(entry), m_dir.filePath(entry));
        Framework::SpecialFolder::OverrideExecutableFolder(m_dir.path());
    }
    // The override goes back in the destructor's body, before the member m_dir deletes the folder,
    // so the application is not left pointing at a folder that is gone.
    ~ProgramFolder() { Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir()); }
    // Puts a shell script in the place of a tool. The body gets its first line here and sees the
    // tool's arguments as $1, $2 and so on; "$2" is the -o folder in dvdauthor's line.
    void script(const QString &name, const QByteArray &body) {
        const QString path = m_dir.filePath(name);
        // The entry is a link to the real tool. Writing without removing it first would follow the
        // link and overwrite that tool.
        QFile::remove(path);
        TestSupport::writeFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Taken from the real folder, not from the temporary one, so that a script standing in for
    // ffmpeg can hand over to the true program without calling itself.
    QString realFfmpeg() const { return QDir(TestSupport::binDir()).filePath(QStringLiteral("ffmpeg")); }

private:
    QTemporaryDir m_dir;
};

class DvdJobTest : public BatchRigTest {
protected:
    void BeforeWindow() override { tools = std::make_unique<ProgramFolder>(); }
    void TearDown() override {
        // Dropped before the base class tears down, so the program folder is already the real one
        // again when the rig is taken apart.
        tools.reset();
        BatchRigTest::TearDown();
    }

    // The folder the user chooses, made; the DVD goes into its "dvd_video".
    QString place(const QString &name = QStringLiteral("choix")) {
        // Calling it again with the same name gives the same folder and leaves its contents alone,
        // because mkpath() accepts an existing folder. Some tests use it twice for that reason.
        const QString folder = home().path(name);
        QDir().mkpath(folder);
        return folder;
    }
    static QString clip(ClipSpec s) { return TestSupport::makeClip(s); }
    static ClipSpec small(const QString &container = QStringLiteral("mp4")) {
        ClipSpec s;
        s.container = container;
        s.duration = 2;
        s.width = 320; // 16:9, the tab's default aspect
        s.height = 180;
        return s;
    }
    // The first five arguments are popup indexes, in the same order as ReadDvdSettings() is
    // checked for below: standard, aspect, video rate, audio codec, audio rate. Video rate 4 is
    // the direct copy. The volume name is set even when no image is wanted.
    void tab(int format, int aspect, int videoRate, int codec, int audioRate, bool iso,
             const QString &isoName = QStringLiteral("Vantrelo")) {
        w->FormatDVD->setCurrentIndex(format);
        w->ARDVD->setCurrentIndex(aspect);
        w->BitrateVideoDVD->setCurrentIndex(videoRate);
        w->CodecaudioDVD->setCurrentIndex(codec);
        w->BitrateaudioDVD->setCurrentIndex(audioRate);
        w->Make_ISO->setChecked(iso);
        w->ISO_Name->setText(isoName);
    }
    // "Créer", as the user presses it.
    void create() { w->BevelButton6->click(); }
    // The commands the job ran, from the trace log.
    static QStringList commands() {
        // Reads the log from its start at each call, so a test that presses "Créer" twice also
        // sees the commands of the first run that are still in it. The 13 skipped characters are
        // the length of "Create_dvd()=".
        QStringList found;
        for (const QString &line : readText(TracePath()).split(QLatin1Char('\n')))
            if (const qsizetype at = line.indexOf(QStringLiteral("Create_dvd()=")); at >= 0)
                found << line.mid(at + 13);
        return found;
    }
    static QStringList entries(const QString &folder) {
        // Hidden entries are included, so a forgotten dot file makes a comparison fail. The order
        // is by name with capitals first, which is why the expected lists run AUDIO_TS, VIDEO_TS,
        // image.iso.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<ProgramFolder> tools;
};

// One real DVD: the tab's settings, rows of one kind of source, with and
// without the image.
struct DvdCase {
    // The name serves three times: for the generated clip, for the name of the parameterized test,
    // and to recognize the portrait case, whose pixels are looked at.
    const char *name;
    ClipSpec clip;
    int format, aspect, videoRate, codec;
    bool premux;
    const char *standard, *lsAspect, *audio;
    int height;
    const char *inCommand; // a piece every encode command holds
    const char *fieldOrder; // of the disc's video, as read back; empty: not looked at
};

DvdCase dvdCase(int i) {
    // In each case the braces assign the whole structure, with an empty clip. The clip's fields
    // must therefore be set after that assignment, or they would be wiped.
    DvdCase c{};
    switch (i) {
    case 0: // camcorder: 1080i AVCHD, pre-muxed
        c = {"m2ts", {}, 0, 1, 0, 0, true, "PAL", "16/9", "ac3", 576, " -vf yadif=0:-1:1 -target pal-dvd -aspect 16:9 -c:a ac3 ",
             "progressive"};
        // 1920x1080 has to be scaled to the DVD's frame, so the fields cannot be kept. The command
        // holds yadif and the disc's video reads back as progressive.
        c.clip.width = 1920;
        c.clip.height = 1080;
        c.clip.interlaced = true;
        c.clip.container = QStringLiteral("m2ts");
        break;
    case 1: // portrait phone video: pillars, not stretched
        c = {"portrait", {}, 0, 1, 1, 0, false, "PAL", "16/9", "ac3", 576, " -vf scale=228:576,pad=720:576:246:0 -target pal-dvd -aspect 16:9 -b 8500k -c:a ac3 ", ""};
        // 360x640 is 9:16, and 720 x (9/16) / (16/9) is 227.8, which gives the 228 pixels wide
        // picture and the pillars of 246 on each side. The brightness check of the test relies on
        // these edges.
        c.clip.width = 360;
        c.clip.height = 640;
        c.clip.rate = QStringLiteral("30");
        break;
    case 2: // NTSC DV, interlaced, at the DVD's own size: its fields stay, bottom first
        c = {"dv", {}, 1, 0, 0, 1, false, "NTSC", "4/3", "mpeg1", 480,
             " -vf setfield=bff -flags +ildct+ilme -target ntsc-dvd -aspect 4:3 -c:a mp2 -b:a 224k ", "bb"};
        // Codec index 1 with an automatic rate gives MP2 at 224k, which lsdvd reports as "mpeg1".
        // The clip already has the NTSC frame, rate and shape, so its fields are kept instead of
        // being deinterlaced.
        c.clip.container = QStringLiteral("dv");
        c.clip.rate = QStringLiteral("30000/1001");
        break;
    case 3: // interlaced PAL MPEG-2, encoded anew: its fields stay, top first
        c = {"mpeg2i", {}, 0, 1, 2, 0, false, "PAL", "16/9", "ac3", 576,
             " -vf setfield=tff -flags +ildct+ilme -target pal-dvd -aspect 16:9 -b 5500k -c:a ac3 ", "tt"};
        c.clip.width = 720;
        c.clip.height = 576;
        c.clip.interlaced = true;
        c.clip.container = QStringLiteral("mpg");
        // 720x576 with square pixels would be 1.25 wide, too far from 16:9 to count as the chosen
        // shape. Stating the aspect keeps the picture from being scaled and its fields from being
        // lost.
        c.clip.extraOutputOptions = {QStringLiteral("-aspect"), QStringLiteral("16:9")};
        break;
    default: // a DVD-shaped MPEG-2 clip, copied
        // Video rate 4 asks for the direct copy, so there is neither a filter nor a rate in the
        // command. Other tests take this clip as their base and spoil one property of it.
        c = {"copy", {}, 0, 1, 4, 0, false, "PAL", "16/9", "ac3", 576, " -target pal-dvd -aspect 16:9 -vcodec copy -c:a ac3 ", ""};
        c.clip.width = 720;
        c.clip.height = 576;
        c.clip.container = QStringLiteral("mpg");
        c.clip.extraOutputOptions = {QStringLiteral("-aspect"), QStringLiteral("16:9")};
        break;
    }
    // Set after the switch because each case has replaced the whole structure. Two seconds a clip
    // is what the expected lengths count with.
    c.clip.duration = 2;
    c.clip.name = QLatin1String(c.name);
    return c;
}

// The parameter is a pair: the index given to dvdCase(), and whether the image is made too.
class DvdRealTest : public DvdJobTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

} // namespace

TEST_P(DvdRealTest, MakesADvdThatLsdvdReads) {
    const DvdCase c = dvdCase(std::get<0>(GetParam()));
    const bool iso = std::get<1>(GetParam());
    const QString src = clip(c.clip);
    ASSERT_FALSE(src.isEmpty());
    tab(c.format, c.aspect, c.videoRate, c.codec, 0, iso, QStringLiteral("Vacances 2026"));
    w->Premux->setChecked(c.premux);
    // Rows 0 and 2 of three are ticked.
    const QString ext = c.clip.container;
    // All three rows use the same clip under different names. The middle one is unticked, so the
    // work files must be numbered by position in the list, 0 and 2, and not by a count of the
    // ticked rows.
    addRow(source(QStringLiteral("un.") + ext, src), out + QStringLiteral("/un.mpg"));
    addRow(source(QStringLiteral("deux.") + ext, src), out + QStringLiteral("/deux.mpg"), false);
    addRow(source(QStringLiteral("trois.") + ext, src), out + QStringLiteral("/trois.mpg"));
    const QString chosen = place();
    TestSupport::ScriptedDialogs dialogs;
    dialogs.folders << chosen;

    create();

    const QString dvd = chosen + QStringLiteral("/dvd_video");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("Le DVD-Video est prêt dans le dossier :\n") + dvd))
        << dialogs.messages.first().toStdString();
    // The unticked row is missing from both numbers of the summary.
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("2 fichiers sur 2 réussis"))) << dialogs.messages.first().toStdString();
    EXPECT_EQ(dialogs.captions, QStringList{QStringLiteral("Choisir un emplacement pour le DVD")});
    // dvd.xml and the work folder are gone; the image is there when asked for.
    QStringList expected{QStringLiteral("AUDIO_TS"), QStringLiteral("VIDEO_TS")};
    if (iso)
        expected << QStringLiteral("image.iso");
    EXPECT_EQ(entries(dvd), expected);
    // No pre-mux stream stays behind.
    EXPECT_EQ(entries(chosen), QStringList{QStringLiteral("dvd_video")});

    // The bar counted the two rows, dvdauthor and mkisofs.
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    // The steps are the two ticked rows and dvdauthor, so 3, or 4 when mkisofs follows. The value
    // must have reached the maximum.
    EXPECT_EQ(w->ProgressDVD->maximum(), iso ? 4 : 3);
    EXPECT_EQ(w->ProgressDVD->value(), iso ? 4 : 3);

    const QStringList runs = commands();
    ASSERT_EQ(runs.size(), iso ? 4 : 3) << runs.join(QLatin1Char('\n')).toStdString();
    // The expected piece ends with a blank and the quoted work file follows at once, so no option
    // can slip in between or come after.
    EXPECT_TRUE(runs.at(0).endsWith(QLatin1String(c.inCommand) + Framework::QuoteForShell(dvd + QStringLiteral("/temp/seq00000.mpg"))))
        << runs.at(0).toStdString();
    EXPECT_TRUE(runs.at(1).endsWith(Framework::QuoteForShell(dvd + QStringLiteral("/temp/seq00002.mpg"))));
    EXPECT_TRUE(runs.at(2).startsWith(QStringLiteral("VIDEO_FORMAT=") + QLatin1String(c.standard) + QLatin1Char(' ')));
    if (c.premux) {
        // The encode must read the pre-muxed stream and not the camcorder file. The dot matters:
        // ".m2ts" ends in "ts" as well, but does not hold ".ts".
        EXPECT_TRUE(runs.at(0).contains(QStringLiteral(".ts\""))) << runs.at(0).toStdString();
    }

    QStringList discs{dvd};
    if (iso)
        discs << dvd + QStringLiteral("/image.iso");
    for (const QString &path : discs) {
        const Disc d = lsdvd(path);
        ASSERT_TRUE(d.ok) << path.toStdString() << "\n" << d.text.toStdString();
        EXPECT_EQ(d.titles, 1);
        // One chapter a row, so the two ticked rows of two seconds give two chapters and about
        // four seconds. The tolerance leaves room for whole frames and groups at the ends of the
        // clips.
        EXPECT_EQ(d.chapters, 2);
        EXPECT_NEAR(d.length, 4.0, 0.4);
        EXPECT_EQ(d.standard, QLatin1String(c.standard));
        EXPECT_EQ(d.aspect, QLatin1String(c.lsAspect));
        EXPECT_EQ(d.width, 720);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.audioStreams, 1);
        EXPECT_EQ(d.audioFormat, QLatin1String(c.audio));
        if (path.endsWith(QStringLiteral(".iso"))) {
            EXPECT_EQ(volumeOf(path), "Vacances 2026");
        }
    }
    // The field order is read with a probe of the title's own VOB, since the lsdvd data gathered
    // here does not hold it. Cases with an empty text skip this.
    if (*c.fieldOrder) {
        const TestSupport::ProbeInfo vob = TestSupport::probe(dvd + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
        ASSERT_TRUE(vob.first(QStringLiteral("video")));
        EXPECT_EQ(vob.first(QStringLiteral("video"))->fieldOrder, QLatin1String(c.fieldOrder));
    }

    if (QLatin1String(c.name) == QStringLiteral("portrait")) {
        // The picture stands between black pillars.
        QtKit::Movie movie(dvd + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
        ASSERT_TRUE(movie.isValid());
        // A time equal to the time scale is one second, so the frame comes from the middle of the
        // first two-second clip.
        const QImage frame = movie.frameAt(movie.timeScale(), QSize(720, 576));
        ASSERT_FALSE(frame.isNull());
        // The mean grey of a strip of columns, looking at every fourth pixel of every fourth line.
        // The lines from 100 to 475 leave out the top and bottom of the frame.
        const auto brightness = [&frame](int x0, int x1) {
            qint64 sum = 0, n = 0;
            for (int y = 100; y < 476; y += 4)
                for (int x = x0; x < x1; x += 4, ++n)
                    sum += qGray(frame.pixel(x, y));
            return double(sum) / n;
        };
        // The picture stands from column 246 to 474. The strips end at 230 and begin again at 490,
        // sixteen pixels away from each edge, so that blur from the encoder at the border does not
        // count as a bright pillar.
        EXPECT_LT(brightness(0, 230), 24);
        EXPECT_LT(brightness(490, 720), 24);
        EXPECT_GT(brightness(260, 460), 60);
    }
}

// Five sources, each with and without the image, make ten tests. The generator below gives names
// such as "dv_iso", since a test's name may hold only letters, digits and underscores and must be
// unique.
INSTANTIATE_TEST_SUITE_P(Sources, DvdRealTest, ::testing::Combine(::testing::Range(0, 5), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>> &info) {
                             return std::string(dvdCase(std::get<0>(info.param)).name) +
                                    (std::get<1>(info.param) ? "_iso" : "_folder");
                         });

// The video's pixel format and profile as ffprobe reads them ("yuv420p,Main").
QString videoFormatOf(const QString &path) {
    QProcess p;
    // ffprobe prints the fields in its own order, whatever the order asked for: the profile comes
    // first, as in "Main,yuv420p". The check that uses this function depends on it.
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=pix_fmt,profile"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// "COPIE DIRECTE" copies only what a DVD player reads: 4:2:0 Main-profile
// MPEG-2 of the DVD's frame, within its video bitrate and its groups of
// pictures. The others are encoded, each named with why.
TEST_F(DvdJobTest, DirectCopyTakesOnlyWhatADvdPlayerReads) {
    // The rows stand in the order of this table, so case i is row i, command i and "ligne" i + 1
    // of the message. A null reason marks the one clip that must be copied.
    struct Case {
        const char *name;
        QStringList options; // of the MPEG-2 clip; empty name: an H.264 one
        const char *reason;  // null: copied
    } cases[] = {
        {"studio.mpg", {"-pix_fmt", "yuv422p", "-b:v", "15M"}, "l'image est en yuv422p, un DVD ne prend que le 4:2:0 (yuv420p)"},
        {"debit.mpg", {"-b:v", "12M", "-minrate", "12M", "-maxrate", "12M", "-bufsize", "1835k"}, "le débit vidéo atteint 12,"},
        {"gop.mpg", {"-g", "50"}, "un groupe d'images en compte 50, au-delà des 15 d'un DVD PAL"},
        {"telephone.mp4", {}, "la vidéo n'est pas en MPEG-2 (h264)"},
        {"dvd.mpg", {}, nullptr},
    };
    tab(0, 1, 4, 0, 0, false);
    for (const Case &c : cases) {
        ClipSpec spec = small();
        if (QLatin1String(c.name).endsWith(QLatin1String(".mpg"))) {
            // Starts from the clip that can be copied and adds the options that break one of its
            // properties, so the reason in the message can only come from that property. The phone
            // clip keeps the small H.264 form.
            spec = dvdCase(4).clip;
            spec.extraOutputOptions << c.options;
            spec.name = QLatin1String(c.name).chopped(4);
        }
        addRow(source(QLatin1String(c.name), clip(spec)), out + QLatin1Char('/') + QLatin1String(c.name));
    }
    TestSupport::ScriptedDialogs dialogs;
    const QString chosen = place();
    dialogs.folders << chosen;

    create();

    const QStringList runs = commands();
    // Five rows and one dvdauthor. A refused copy is still encoded, so no row is missing, and no
    // image was asked for.
    ASSERT_EQ(runs.size(), 6);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString message = dialogs.messages.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Le DVD-Video est prêt"))) << message.toStdString();
    for (int i = 0; i < 5; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        // The copy option must be there exactly when the table gives no reason.
        EXPECT_EQ(runs.at(i).contains(QStringLiteral(" -vcodec copy ")), c.reason == nullptr) << runs.at(i).toStdString();
        if (c.reason) {
            EXPECT_TRUE(message.contains(QStringLiteral("\nligne %1, ").arg(i + 1) + QLatin1String(c.name) + QStringLiteral(" : ") +
                                         QString::fromUtf8(c.reason)))
                << message.toStdString();
        }
    }
    EXPECT_TRUE(message.contains(QStringLiteral("Copie directe impossible, vidéo réencodée :\n")));
    const QString dvd = chosen + QStringLiteral("/dvd_video");
    const Disc d = lsdvd(dvd);
    // All five rows are on the disc, copied and encoded ones together: five chapters of two
    // seconds.
    EXPECT_EQ(d.chapters, 5);
    EXPECT_NEAR(d.length, 10.0, 0.8);
    // The studio clip comes first on the disc: encoded, it is 4:2:0 Main.
    EXPECT_TRUE(videoFormatOf(dvd + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")).startsWith(QStringLiteral("Main,yuv420p")));
}

// Before a copy, an MPEG-2 file is read through: a long one is read while the
// window goes on (the progress window shows), and Escape there stops that row
// only.
TEST_F(DvdJobTest, ReadingALongMpeg2FileForACopyCanBeStoppedByEscape) {
    ClipSpec spec = dvdCase(4).clip;
    // A low rate keeps the looped file small on the disk while it still lasts long enough to be
    // read for a while.
    spec.extraOutputOptions << QStringLiteral("-b:v") << QStringLiteral("300k");
    spec.name = QStringLiteral("copy-light");
    const QString shortClip = clip(spec);
    // 400 rounds of a two-second clip make some 800 seconds of video. The long row has to be read
    // for so long that the progress window appears and can be caught.
    const QString longClip = TestSupport::loopedCopy(shortClip, 400, home().path(QStringLiteral("sources/long.mpg")));
    ASSERT_FALSE(longClip.isEmpty());
    tab(0, 1, 4, 0, 0, false);
    addRow(longClip, out + QStringLiteral("/1.mpg"));
    addRow(source(QStringLiteral("court.mpg"), shortClip), out + QStringLiteral("/2.mpg"));
    TestSupport::ScriptedDialogs dialogs;
    const QString chosen = place();
    dialogs.folders << chosen;
    QStringList titles;
    QTimer poll;
    // Looks at the progress window on each pass of the event loop. A title is noted once, so
    // Escape goes only once to the window of the long file, and the short row that follows is left
    // alone.
    QObject::connect(&poll, &QTimer::timeout, [&titles] {
        Wprogres *p = Wprogres::current();
        if (!p || !p->isVisible() || titles.contains(p->windowTitle()))
            return;
        titles << p->windowTitle();
        if (p->windowTitle().endsWith(QStringLiteral("long.mpg"))) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(p, &esc);
        }
    });
    poll.start(0);

    create();

    // The first window seen is that of the reading, not of an encode: its title begins with "Copie
    // directe".
    EXPECT_EQ(titles.value(0), QStringLiteral("Copie directe : long.mpg"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString message = dialogs.messages.first();
    EXPECT_TRUE(message.contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, long.mpg"))) << message.toStdString();
    const QStringList runs = commands();
    ASSERT_EQ(runs.size(), 2); // the short clip's copy, dvdauthor
    EXPECT_TRUE(runs.first().contains(QStringLiteral(" -vcodec copy "))) << runs.first().toStdString();
    // The stopped row is left out and the short one makes the DVD: one chapter of two seconds.
    const Disc d = lsdvd(chosen + QStringLiteral("/dvd_video"));
    EXPECT_EQ(d.chapters, 1);
    EXPECT_NEAR(d.length, 2.0, 0.3);
}

TEST_F(DvdJobTest, FailingRowsBetweenGoodOnesAreLeftOutAndNamed) {
    // This ffmpeg fails on a source named "casse".
    tools->script(QStringLiteral("ffmpeg"), "case \"$*\" in *casse*) echo 'Invalid data found' >&2; exit 1;; esac\nexec " +
                                                Framework::QuoteForShell(tools->realFfmpeg()).toUtf8() + " \"$@\"\n");
    // The image is asked for too, to show that failing rows stop neither dvdauthor nor mkisofs.
    tab(0, 1, 0, 0, 0, true);
    const QString c = clip(small());
    addRow(source(QStringLiteral("un.mp4"), c), out + QStringLiteral("/1.mpg"));
    addRow(source(QStringLiteral("casse.mp4"), c), out + QStringLiteral("/2.mpg"));
    addRow(source(QStringLiteral("trois.mp4"), c), out + QStringLiteral("/3.mpg"));
    // Present but not a video, while the next row names a file that is not there. The two are told
    // apart in the message: one cannot be read, the other cannot be found.
    const QString garbage = TestSupport::writeFile(home().path(QStringLiteral("sources/illisible.mp4")), QByteArray(5000, 'x'));
    addRow(garbage, out + QStringLiteral("/4.mpg"));
    addRow(home().path(QStringLiteral("sources")) + QStringLiteral("/absent.mp4"), out + QStringLiteral("/5.mpg"));
    TestSupport::ScriptedDialogs dialogs;
    const QString chosen = place();
    dialogs.folders << chosen;

    create();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString message = dialogs.messages.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Le DVD-Video est prêt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("L'image ISO est prête")));
    EXPECT_TRUE(message.contains(QStringLiteral("2 fichiers sur 5 réussis")));
    EXPECT_TRUE(message.contains(QStringLiteral("ligne 2, casse.mp4 : ffmpeg a échoué (code 1)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ligne 4, illisible.mp4 : la vidéo ne peut pas être lue")));
    EXPECT_TRUE(message.contains(QStringLiteral("ligne 5, absent.mp4 : la source est introuvable")));
    // Five rows, dvdauthor and mkisofs make seven steps. A row that fails still moves the bar on,
    // or it would never reach its end.
    EXPECT_EQ(w->ProgressDVD->value(), 7);
    for (const QString &path : {chosen + QStringLiteral("/dvd_video"), chosen + QStringLiteral("/dvd_video/image.iso")}) {
        const Disc d = lsdvd(path);
        EXPECT_EQ(d.chapters, 2) << path.toStdString();
        EXPECT_NEAR(d.length, 4.0, 0.4);
    }
}

TEST_F(DvdJobTest, EscapeStopsOneEncodeAndTheDvdHoldsTheOthers) {
    ClipSpec longer = small();
    // Thirty seconds of video, so that the encode is still running when Escape arrives.
    longer.duration = 30;
    longer.name = QStringLiteral("long");
    tab(0, 1, 0, 0, 0, false);
    addRow(source(QStringLiteral("long.mp4"), clip(longer)), out + QStringLiteral("/1.mpg"));
    addRow(source(QStringLiteral("court.mp4"), clip(small())), out + QStringLiteral("/2.mpg"));
    TestSupport::ScriptedDialogs dialogs;
    const QString chosen = place();
    dialogs.folders << chosen;
    Escapes escapes;
    pressEscapeAfter(400, &escapes);

    create();

    // Escape was pressed in one window only, the one titled after the long file. The second encode
    // ran to its end.
    EXPECT_EQ(escapes.titles, QStringList{QStringLiteral("long.mp4")});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, long.mp4")))
        << dialogs.messages.first().toStdString();
    const Disc d = lsdvd(chosen + QStringLiteral("/dvd_video"));
    EXPECT_EQ(d.chapters, 1);
    EXPECT_NEAR(d.length, 2.0, 0.3);
}

TEST_F(DvdJobTest, RowWithoutAudioGivesASilentTitle) {
    // Audio rate index 3 is chosen on purpose: with no audio wanted it must leave no trace in the
    // command.
    tab(0, 1, 0, 0, 3, false);
    const int r = addRow(source(QStringLiteral("muet.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));
    // Only the chosen audio stream is changed; the rest of the row's information goes back as it
    // was read.
    Infofile info = rows->Row(r).Info;
    info.AudioStream = -1;
    rows->SetInfo(r, info);
    TestSupport::ScriptedDialogs dialogs;
    const QString chosen = place();
    dialogs.folders << chosen;

    create();

    ASSERT_EQ(commands().size(), 2);
    // The output's quote follows the aspect directly, which shows that neither an audio codec nor
    // a rate is left in the line.
    EXPECT_TRUE(commands().first().contains(QStringLiteral(" -an -target pal-dvd -aspect 16:9 \""))) << commands().first().toStdString();
    const Disc d = lsdvd(chosen + QStringLiteral("/dvd_video"));
    ASSERT_TRUE(d.ok) << d.text.toStdString();
    EXPECT_EQ(d.audioStreams, 0);
}

TEST_F(DvdJobTest, ExistingFolderStaysOnCancelAndIsEmptiedOnOk) {
    const QString chosen = place();
    const QString dvd = chosen + QStringLiteral("/dvd_video");
    TestSupport::writeFile(dvd + QStringLiteral("/VIDEO_TS/VTS_09_1.VOB"), "ancien");
    TestSupport::writeFile(dvd + QStringLiteral("/image.iso"), "ancienne image");
    TestSupport::writeFile(dvd + QStringLiteral("/notes/.cache"), "x");
    // A link that stays inside goes with the rest.
    QFile::link(dvd + QStringLiteral("/notes"), dvd + QStringLiteral("/lien"));
    // Taken before anything runs, hidden entries included. After Cancel the list must be the same.
    const QStringList before = entries(dvd);
    tab(0, 1, 0, 0, 0, true);
    addRow(source(QStringLiteral("un.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));

    {
        // Cancel comes first, since it must leave everything as it was. The OK part below then
        // starts from the same old folder.
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << chosen;
        dialogs.answers << QMessageBox::Cancel;
        create();
        EXPECT_EQ(dialogs.messages,
                  QStringList{QStringLiteral("Le dossier de destination existe !\nIl va être supprimé.\nVoulez-vous continuer ?")});
        EXPECT_EQ(entries(dvd), before);
        EXPECT_EQ(TestSupport::readFile(dvd + QStringLiteral("/image.iso")), "ancienne image");
        EXPECT_TRUE(commands().isEmpty());
        EXPECT_FALSE(w->ProgressDVD->isVisible());
    }
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << chosen;
        dialogs.answers << QMessageBox::Ok;
        create();
        ASSERT_EQ(dialogs.messages.size(), 2);
        EXPECT_TRUE(dialogs.messages.at(1).startsWith(QStringLiteral("Le DVD-Video est prêt")));
        // The whole old contents are gone: notes with its hidden file, the link and the old title.
        // Only what this DVD made is left.
        EXPECT_EQ(entries(dvd), QStringList({QStringLiteral("AUDIO_TS"), QStringLiteral("VIDEO_TS"), QStringLiteral("image.iso")}));
        EXPECT_FALSE(QFileInfo::exists(dvd + QStringLiteral("/VIDEO_TS/VTS_09_1.VOB")));
        const Disc d = lsdvd(dvd + QStringLiteral("/image.iso"));
        EXPECT_EQ(d.titles, 1);
        EXPECT_EQ(d.chapters, 1);
    }
}

// Emptying "dvd_video" never goes through a link: one that is a link, or
// holds a link that leads out, is refused with where it leads, even when
// the user would answer OK; nothing is deleted.
TEST_F(DvdJobTest, LinksOutOfTheDvdFolderAreRefusedAndNothingIsDeleted) {
    const QString mine = home().path(QStringLiteral("mes documents"));
    TestSupport::writeFile(mine + QStringLiteral("/lettre.txt"), "à garder");
    TestSupport::writeFile(mine + QStringLiteral("/photos/été.jpg"), "photo");
    // "dvd_video" is a link to the user's folder.
    const QString linked = place(QStringLiteral("lie"));
    ASSERT_TRUE(QFile::link(mine, linked + QStringLiteral("/dvd_video")));
    // A real "dvd_video" whose old title folder holds a link to it.
    const QString holding = place(QStringLiteral("contient"));
    const QString old = TestSupport::writeFile(holding + QStringLiteral("/dvd_video/VIDEO_TS/VTS_01_1.VOB"), "ancien");
    const QString inner = holding + QStringLiteral("/dvd_video/VIDEO_TS/raccourci");
    ASSERT_TRUE(QFile::link(mine, inner));
    tab(0, 1, 0, 0, 0, false);
    addRow(source(QStringLiteral("un.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));

    // For each folder chosen, the start of the refusal. It names the link and where it leads, so
    // the user can find it.
    const QList<QPair<QString, QString>> cases = {
        {linked, QStringLiteral("Le dossier « dvd_video » est un lien vers :\n") + mine},
        {holding, QStringLiteral("Le dossier « dvd_video » contient un lien qui mène hors de lui :\n") + inner +
                      QStringLiteral("\nvers : ") + mine},
    };
    for (const auto &[chosen, refusal] : cases) {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << chosen;
        // The answer is prepared but must not be used: a single message means that the refusal
        // came in place of the question, not after it.
        dialogs.answers << QMessageBox::Ok;
        create();
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dialogs.messages.first().startsWith(refusal)) << dialogs.messages.first().toStdString();
        EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("Rien n'a été supprimé.")));
        EXPECT_EQ(TestSupport::readFile(mine + QStringLiteral("/lettre.txt")), QByteArray("à garder"));
        EXPECT_EQ(TestSupport::readFile(mine + QStringLiteral("/photos/été.jpg")), QByteArray("photo"));
        EXPECT_EQ(TestSupport::readFile(old), QByteArray("ancien"));
        // The link itself has to survive too. Looking only at the files behind it would miss a
        // link that was removed.
        EXPECT_TRUE(QFileInfo(inner).isSymLink());
        EXPECT_TRUE(QFileInfo(linked + QStringLiteral("/dvd_video")).isSymLink());
        EXPECT_TRUE(commands().isEmpty());
        EXPECT_FALSE(w->ProgressDVD->isVisible());
    }
}

// The question before emptying is the real box: titled "Info", a question,
// Cancel by default.
TEST_F(DvdJobTest, TheQuestionBeforeEmptyingIsTitledInfo) {
    const QString chosen = place();
    const QString image = TestSupport::writeFile(chosen + QStringLiteral("/dvd_video/image.iso"), "ancienne image");
    tab(0, 1, 0, 0, 0, false);
    addRow(source(QStringLiteral("un.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));
    // Only the folder is scripted here. The other tests use ScriptedDialogs, which answers message
    // boxes itself, so title, icon and default button would not be seen.
    Framework::Script script; // the folder is chosen; the box shows for real
    script.folder = [&chosen](const QString &) { return chosen; };
    Framework::Script *previous = Framework::CurrentScript();
    Framework::SetScript(&script);
    // The script is a local variable, so the pointer set above must not outlive the test. The
    // guard puts the previous one back on every way out.
    const auto restore = qScopeGuard([previous] { Framework::SetScript(previous); });
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool cancelByDefault = false;
    };
    // Shared, because the watcher keeps its own copy of the lambda and may still hold it after
    // this function has returned if the box never came up.
    auto seen = std::make_shared<Seen>();
    TestSupport::WhenModal([seen](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        // Some other modal window: answer false and go on waiting. True means that the box was
        // handled.
        if (!box)
            return false;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->cancelByDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
        // The click also ends the box's own event loop. Without it create() would not return.
        box->button(QMessageBox::Cancel)->click();
        return true;
    });

    create();

    EXPECT_EQ(seen->title, QStringLiteral("Info"));
    EXPECT_EQ(seen->text, QStringLiteral("Le dossier de destination existe !\nIl va être supprimé.\nVoulez-vous continuer ?"));
    EXPECT_EQ(seen->icon, QMessageBox::Question);
    EXPECT_TRUE(seen->cancelByDefault);
    EXPECT_EQ(TestSupport::readFile(image), QByteArray("ancienne image"));
    EXPECT_TRUE(commands().isEmpty());
}

// A DVD-Video title holds 99 chapters, one a row: more rows are refused
// before the folder is even asked for.
TEST_F(DvdJobTest, MoreThanNinetyNineRowsAreRefusedBeforeAnythingRuns) {
    tab(0, 1, 0, 0, 0, false);
    // Never read: the count is told first.
    const QString absent = home().path(QStringLiteral("sources/absent.mp4"));
    // The rows name a file that does not exist. If the sources were looked at before the count,
    // the message would be another one.
    for (int i = 0; i < 100; ++i)
        addRow(absent, out + QStringLiteral("/%1.mpg").arg(i));
    const QString chosen = place();
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << chosen;
        create();
        // No caption means that the folder dialog was not opened.
        EXPECT_TRUE(dialogs.captions.isEmpty());
        ASSERT_EQ(dialogs.messages.size(), 1);
        // The message works out how many to untick: 100 - 99 = 1.
        EXPECT_EQ(dialogs.messages.first(),
                  QStringLiteral("Un DVD-Video contient 99 chapitres au plus, un par vidéo : 100 lignes sont cochées.\n\n"
                                 "Décochez-en au moins 1, puis recommencez."));
        EXPECT_TRUE(entries(chosen).isEmpty());
        EXPECT_TRUE(commands().isEmpty());
        EXPECT_FALSE(w->ProgressDVD->isVisible());
    }
    // 99 go on to the folder choice (cancelled here).
    rows->SetTicked(99, false);
    {
        // No folder is scripted, so the dialog counts as cancelled. Its caption alone shows that
        // 99 rows passed the check.
        TestSupport::ScriptedDialogs dialogs;
        create();
        EXPECT_EQ(dialogs.captions, QStringList{QStringLiteral("Choisir un emplacement pour le DVD")});
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// A DVD larger than a single-layer disc is said in the closing message.
TEST_F(DvdJobTest, ADvdBeyondASingleLayerDiscIsSaid) {
    tab(0, 1, 0, 0, 0, false);
    addRow(source(QStringLiteral("un.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));
    // Both sides of the limit: a DVD of exactly this size still fits and is not mentioned, one
    // byte more is.
    for (const qint64 total : {kDvdSingleLayerBytes, kDvdSingleLayerBytes + 1}) {
        SCOPED_TRACE(total);
        // This dvdauthor writes a title of that size (sparse), as hours of
        // video would.
        tools->script(QStringLiteral("dvdauthor"), QStringLiteral("mkdir -p \"$2/VIDEO_TS\" && printf x > \"$2/VIDEO_TS/VIDEO_TS.IFO\" && "
                                                                  "truncate -s %1 \"$2/VIDEO_TS/VTS_01_1.VOB\"\n")
                                                       .arg(total - 1)
                                                       .toUtf8());
        TestSupport::ScriptedDialogs dialogs;
        // Each pass gets a folder of its own, named by the size. An existing "dvd_video" would
        // bring the question first and a second message.
        dialogs.folders << place(QString::number(total));
        create();
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString message = dialogs.messages.first();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Le DVD-Video est prêt"))) << message.toStdString();
        // The script writes one byte into the IFO and total - 1 into the VOB, which gives the
        // exact total. So the size must be summed over the files, not taken from the largest one.
        EXPECT_EQ(message.contains(QStringLiteral("plus qu'un DVD simple couche")), total > kDvdSingleLayerBytes)
            << message.toStdString();
    }
}

TEST_F(DvdJobTest, SourceInsideTheDvdFolderIsRefusedBeforeAnythingGoes) {
    const QString chosen = place();
    const QString dvd = chosen + QStringLiteral("/dvd_video");
    const QString inside = TestSupport::copyClipTo(clip(small()), dvd + QStringLiteral("/VIDEO_TS/ancien.mp4"));
    TestSupport::writeFile(dvd + QStringLiteral("/image.iso"), "ancienne image");
    // Reached through a link outside the folder.
    const QString link = home().path(QStringLiteral("sources/lien.mp4"));
    // The row holds the link, whose own path lies outside the DVD folder. Only following it shows
    // that emptying the folder would delete the source.
    QFile::link(inside, link);
    tab(0, 1, 0, 0, 0, false);
    addRow(link, out + QStringLiteral("/1.mpg"));
    TestSupport::ScriptedDialogs dialogs;
    dialogs.folders << chosen;
    // Prepared but not to be used: the refusal has to come instead of the question, so OK cannot
    // delete anything.
    dialogs.answers << QMessageBox::Ok;

    create();

    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // The path shown is the one in the list, the link, which is what the user can recognize.
    EXPECT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("Le dossier de destination contient un fichier de la liste :\n") + link))
        << dialogs.messages.first().toStdString();
    EXPECT_TRUE(QFileInfo(inside).size() > 0);
    EXPECT_EQ(TestSupport::readFile(dvd + QStringLiteral("/image.iso")), "ancienne image");
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(DvdJobTest, NothingHappensWithoutRowsOrWhenTheChoiceIsCancelled) {
    const QString c = clip(small());
    // In the list but not ticked, which must count like an empty list: no folder dialog and no
    // message.
    addRow(source(QStringLiteral("un.mp4"), c), out + QStringLiteral("/1.mpg"), false);
    {
        TestSupport::ScriptedDialogs dialogs;
        create();
        EXPECT_TRUE(dialogs.captions.isEmpty());
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_FALSE(w->ProgressDVD->isVisible());
    }
    rows->SetTicked(0, true);
    {
        TestSupport::ScriptedDialogs dialogs; // the folder dialog is cancelled
        create();
        EXPECT_EQ(dialogs.captions.size(), 1);
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_FALSE(w->ProgressDVD->isVisible());
        EXPECT_TRUE(commands().isEmpty());
    }
    // A volume name mkisofs would refuse is told before the folder is chosen.
    for (const QString &name : {QString(33, QLatin1Char('V')), QString(17, QChar(0xC9))}) {
        // The first name is 33 bytes in 33 characters, the second 34 bytes in only 17, so a count
        // of characters would let the second pass. The image must be asked for, since the name is
        // used for nothing else.
        tab(0, 1, 0, 0, 0, true, name);
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << place();
        create();
        EXPECT_TRUE(dialogs.captions.isEmpty());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("Le nom du volume ISO")));
        EXPECT_TRUE(entries(place()).isEmpty());
    }
    // A folder that went away after it was chosen (a card pulled out).
    tab(0, 1, 0, 0, 0, false);
    // The folder is made and removed again, so the path is well formed but leads nowhere.
    const QString gone = place(QStringLiteral("retirée"));
    QDir(gone).removeRecursively();
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << gone;
        create();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("Impossible de créer le dossier du DVD")))
            << dialogs.messages.first().toStdString();
        EXPECT_TRUE(commands().isEmpty());
        EXPECT_FALSE(w->ProgressDVD->isVisible());
        // The missing folder must not be made anew: on a card that was pulled out the DVD would
        // land on the wrong disk.
        EXPECT_FALSE(QFileInfo::exists(gone));
    }
}

TEST_F(DvdJobTest, HostileNamesRunNothing) {
    // Used for the folder and for the source, with the characters that a shell, XML and a file
    // name treat differently. The volume name below has a set of its own, short enough for its 32
    // bytes.
    const QString hostile = QStringLiteral("a\"$(touch pwned)`touch pwned2`b & <é> 'q'\\");
    const QString chosen = place(hostile);
    const QString name = QStringLiteral("$(touch pwned3)\"`x`");
    tab(0, 1, 0, 0, 0, true, name);
    addRow(source(hostile + QStringLiteral(".mp4"), clip(small())), out + QStringLiteral("/1.mpg"));
    TestSupport::ScriptedDialogs dialogs;
    dialogs.folders << chosen;

    create();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("L'image ISO est prête"))) << dialogs.messages.first().toStdString();
    const QString dvd = chosen + QStringLiteral("/dvd_video");
    EXPECT_EQ(lsdvd(dvd).chapters, 1);
    const Disc image = lsdvd(dvd + QStringLiteral("/image.iso"));
    EXPECT_EQ(image.chapters, 1);
    // The name must arrive on the image letter by letter: neither run by the shell nor with its
    // escapes left in.
    EXPECT_EQ(volumeOf(dvd + QStringLiteral("/image.iso")), name);
    // A command that had been run would leave its file in the folder it ran in, so each folder
    // that could be that one is searched for each of the three names.
    for (const QString &dir : {QDir::currentPath(), home().home(), chosen, dvd})
        for (const char *file : {"pwned", "pwned2", "pwned3"})
            EXPECT_FALSE(QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(file))) << dir.toStdString();
}

TEST_F(DvdJobTest, FailedAuthoringKeepsTheWorkFilesAndFailedImageIsSaid) {
    tab(0, 1, 0, 0, 0, true);
    addRow(source(QStringLiteral("un.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));
    const QString chosen = place();
    const QString dvd = chosen + QStringLiteral("/dvd_video");

    // dvdauthor starts its folder, then fails.
    tools->script(QStringLiteral("dvdauthor"), "mkdir -p \"$2/VIDEO_TS\"; echo x > \"$2/VIDEO_TS/VTS_01_1.VOB\"\n"
                                               "echo 'ERR:  no video format specified for VMGM' >&2; exit 1\n");
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << chosen;
        create();
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString message = dialogs.messages.first();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Aucun DVD n'a été créé : dvdauthor a échoué (code 1)."))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("no video format specified")));
        EXPECT_TRUE(message.contains(QStringLiteral("Les fichiers de travail sont conservés :\n") + dvd + QStringLiteral("/temp\n") + dvd +
                                     QStringLiteral("/dvd.xml")));
        // The VIDEO_TS begun by the script is gone, so half a DVD is not taken for a whole one.
        // The control file and the encoded rows stay, and a new try could use them.
        EXPECT_EQ(entries(dvd), QStringList({QStringLiteral("dvd.xml"), QStringLiteral("temp")}));
        EXPECT_EQ(entries(dvd + QStringLiteral("/temp")), QStringList{QStringLiteral("seq00000.mpg")});
        EXPECT_TRUE(readText(dvd + QStringLiteral("/dvd.xml")).contains(QStringLiteral("seq00000.mpg\" />\n<post>")));
        // mkisofs does not run after a failed authoring.
        EXPECT_EQ(commands().size(), 2);
    }

    // The real dvdauthor, and an mkisofs that fails: the DVD is there, the image is not.
    tools->script(QStringLiteral("dvdauthor"), "exec dvdauthor \"$@\"\n");
    // $7 is the image's path in mkisofs's line, after -dvd-video, -publisher with its name, -V
    // with its name, and -o. The script leaves a started image behind, as a real failure can.
    tools->script(QStringLiteral("mkisofs"), "touch \"$7\"; echo 'genisoimage: Volume ID string too long' >&2; exit 255\n");
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << chosen;
        // The first run left its "dvd_video" behind, so this one is asked whether to empty it.
        // That question is the first of the two messages.
        dialogs.answers << QMessageBox::Ok;
        create();
        ASSERT_EQ(dialogs.messages.size(), 2);
        const QString message = dialogs.messages.at(1);
        EXPECT_TRUE(message.contains(QStringLiteral("Le DVD-Video est prêt"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("L'image ISO n'a pas pu être créée : mkisofs a échoué (code 255).")));
        // The started image is removed, while the finished DVD stays.
        EXPECT_EQ(entries(dvd), QStringList({QStringLiteral("AUDIO_TS"), QStringLiteral("VIDEO_TS")}));
        EXPECT_EQ(lsdvd(dvd).chapters, 1);
    }
}

TEST_F(DvdJobTest, EscapeInDvdauthorIsAFailureThatKeepsTheWorkFiles) {
    // Would hold the job for a minute, far longer than the test allows, so it can only end in time
    // by being stopped.
    tools->script(QStringLiteral("dvdauthor"), "sleep 60\n");
    tab(0, 1, 0, 0, 0, true);
    addRow(source(QStringLiteral("un.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));
    const QString dvd = place() + QStringLiteral("/dvd_video");
    TestSupport::ScriptedDialogs dialogs;
    dialogs.folders << place();
    QStringList pressed;
    TestSupport::WhenModal(
        [&pressed](QWidget *console) {
            // The encode shows a window of its own first, titled after its file. Answering false
            // lets it pass and waits for the authoring.
            if (console->windowTitle() != QStringLiteral("Création DVD"))
                return false;
            pressed << console->windowTitle();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(console, &esc);
            return true;
        },
        120000);
    QElapsedTimer clock;
    clock.start();

    create();

    // Below the 60 seconds of the script: the program was really stopped, not waited for.
    EXPECT_LT(clock.elapsed(), 50000);
    EXPECT_EQ(pressed, QStringList{QStringLiteral("Création DVD")});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("Aucun DVD n'a été créé : arrêté par l'utilisateur.")))
        << dialogs.messages.first().toStdString();
    // Escape here is treated like a failed authoring: the encoded rows are kept. A quit, tested
    // further down, deletes them.
    EXPECT_EQ(entries(dvd), QStringList({QStringLiteral("dvd.xml"), QStringLiteral("temp")}));
    // mkisofs does not run.
    EXPECT_EQ(commands().size(), 2);
    EXPECT_FALSE(w->ProgressDVD->isVisible());
}

TEST_F(DvdJobTest, SettingsAreReadFromTheTab) {
    // Each popup is moved away from its default, so a field that is not read from the window shows
    // up.
    tab(1, 0, 3, 1, 5, true, QStringLiteral("Nom"));
    w->Premux->setChecked(true);
    const DvdSettings s = ReadDvdSettings(*w);
    EXPECT_EQ(s.FormatDVD.text(), "NTSC");
    EXPECT_EQ(s.ARDVD.text(), "4:3");
    EXPECT_EQ(s.BitrateVideoDVD.index, 3);
    EXPECT_EQ(s.CodecaudioDVD.text(), "MP2");
    EXPECT_EQ(s.BitrateaudioDVD.text(), "256");
    EXPECT_TRUE(s.Make_ISO);
    EXPECT_EQ(s.ISO_Name, "Nom");
    EXPECT_TRUE(s.Premux);
    // A fresh window shows the defaults.
    EXPECT_EQ(DvdSettings::Defaults().FormatDVD.text(), "PAL");
    EXPECT_EQ(DvdSettings::Defaults().ARDVD.text(), "16:9");
}

// A logout or `kill` during a DVD: no message box that nobody could answer,
// the trace says the program was closing, and no work file stays behind,
// whether the signal comes during a row's encode or during dvdauthor.
class DvdQuitTest : public DvdJobTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DvdQuitTest, AQuitLeavesNoBoxAndNoWorkFiles) {
    const QString during = QString::fromUtf8(GetParam());
    // The parameter is the title of the window during which the signal is sent. For the authoring,
    // dvdauthor is made to last, or it could be over before the window is seen.
    if (during == QStringLiteral("Création DVD"))
        tools->script(QStringLiteral("dvdauthor"), "sleep 60\n");
    ClipSpec longer = small();
    longer.duration = 30;
    longer.name = QStringLiteral("long");
    tab(0, 1, 0, 0, 0, true);
    addRow(source(QStringLiteral("un.mp4"), clip(small())), out + QStringLiteral("/1.mpg"));
    // Only the case that is stopped in this row needs a long clip; in the other one all three rows
    // are to be encoded quickly.
    addRow(source(QStringLiteral("deux.mp4"), clip(during == QLatin1String("deux.mp4") ? longer : small())),
           out + QStringLiteral("/2.mpg"));
    addRow(source(QStringLiteral("trois.mp4"), clip(small())), out + QStringLiteral("/3.mpg"));
    TestSupport::ScriptedDialogs dialogs;
    const QString chosen = place();
    dialogs.folders << chosen;
    // Once a process: each call adds a reader of the same signal pipe.
    static const bool routed = (Startup::_QuitOnSignals(), true);
    (void)routed;
    auto signalled = std::make_shared<QString>();
    // The signal goes to this very process, as a logout would send it, while the job waits in the
    // modal window's event loop. The title is noted first, which proves later that the signal was
    // sent at the intended moment.
    TestSupport::WhenModal(
        [during, signalled](QWidget *console) {
            if (console->windowTitle() != during)
                return false;
            *signalled = console->windowTitle();
            ::kill(::getpid(), SIGTERM);
            return true;
        },
        120000);

    create();

    // Read before the request is forgotten below; afterwards it would always be false.
    const bool quitting = Framework::QuitRequested();
    // This program goes on: forget the request and let event loops run again.
    Framework::ForgetQuitRequest();
    // One short event loop that ends by itself, so that what is left of the quit is used up here
    // and does not end a loop of the next test.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    EXPECT_EQ(*signalled, during);
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // Not only the work files: the folder must be empty, without a started title. Nobody is there
    // who could use a rest of it.
    EXPECT_TRUE(entries(chosen + QStringLiteral("/dvd_video")).isEmpty())
        << entries(chosen + QStringLiteral("/dvd_video")).join(QLatin1Char(' ')).toStdString();
    const QString log = readText(TracePath());
    EXPECT_TRUE(log.contains(QStringLiteral("Aucun DVD n'a été créé : le programme se fermait. Les fichiers de travail sont supprimés.")))
        << log.right(1500).toStdString();
    // A quit must not be reported as the user's Escape, although both stop a running program.
    EXPECT_FALSE(log.contains(QStringLiteral("arrêté par l'utilisateur"))) << log.right(1500).toStdString();
    // Nothing starts after the signal: no further row, no mkisofs.
    const QString runs = commands().join(QLatin1Char('\n'));
    // The third row runs only when the signal comes during the authoring, since all the encodes
    // are done by then. During the second row's encode it must not start.
    EXPECT_EQ(runs.contains(QStringLiteral("trois.mp4")), during == QStringLiteral("Création DVD"));
    EXPECT_FALSE(runs.contains(QStringLiteral("mkisofs")));
}

INSTANTIATE_TEST_SUITE_P(During, DvdQuitTest, ::testing::Values("deux.mp4", "Création DVD"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The parameters hold a dot, a blank and an accent, which a test's
                             // name may not, so the index is turned into a plain word.
                             return std::string(info.index == 0 ? "AnEncode" : "Dvdauthor");
                         });
