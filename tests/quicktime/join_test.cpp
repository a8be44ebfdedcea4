// The tab "Joindre et convertir" driven through its button on rows of
// generated clips: the movie made (size, codec, rate, frames, sound), where
// each source lands in the frame, its title, and how a join ends.

#include "app/wprogres.h"
#include "app/custombutton.h"
#include "core/trace.h"
#include "framework/specialfolders.h"
#include "medialist/filelistmodel.h"
#include "qtkit/compressiondialog.h"
#include "quicktime/join.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/hostile.h"
#include "support/importedrows.h"
#include "support/menus.h"
#include "support/quit.h"
#include "soundandpicture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using TestSupport::ClipSpec;
using TestSupport::probe;

namespace {

class JoinTest : public BatchRigTest {
protected:
    static ClipSpec clip(const QString &name, int width, int height, const QString &rate, double seconds) {
        ClipSpec s;
        s.width = width;
        s.height = height;
        s.rate = rate;
        s.duration = seconds;
        s.container = QStringLiteral("mov");
        s.name = name;
        return s;
    }
    void size(int width, int height) {
        w->video_width->setText(QString::number(width));
        w->video_height->setText(QString::number(height));
    }
    void codec(const char *type) {
        const int row = w->PopupMenu6->findData(QString::fromLatin1(type));
        ASSERT_GE(row, 0) << type;
        w->PopupMenu6->setCurrentIndex(row);
    }
    QString movie() const { return out + QStringLiteral("/mon film.mov"); }
    // A row of a grey clip, so that any pure red in the movie is the title.
    void addGreyRow() {
        ClipSpec grey = clip(QStringLiteral("jgrey"), 160, 120, QStringLiteral("25"), 0.4);
        grey.extraVideoFilter = QStringLiteral("hue=s=0");
        addRow(source(QStringLiteral("gris.mov"), TestSupport::makeClip(grey)), out + QStringLiteral("/a.mp4"));
    }
    static QString readTrace() {
        QFile trace(Module1::TracePath());
        return trace.open(QIODevice::ReadOnly) ? QString::fromUtf8(trace.readAll()) : QString();
    }
    // Pixels of the title's pure red in the columns [from, to) of a frame.
    static int redPixels(const QImage &f, int from, int to) {
        int red = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = from; x < to; ++x) {
                const QRgb c = f.pixel(x, y);
                red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
            }
        return red;
    }
    QString intermediate() const { return Framework::SpecialFolder::WorkFolder() + QStringLiteral("/movietemp.mov"); }

    // One decoded frame of the movie at a time, as RGB.
    static QImage frameAt(const QString &path, double seconds) {
        const QString png = path + QStringLiteral(".png");
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"), path,
                                           QStringLiteral("-frames:v"), QStringLiteral("1"), png});
        p.waitForFinished(60000);
        QImage image(png);
        QFile::remove(png);
        return image;
    }
    static bool dark(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; }
    // Whether every pixel of the rows (or columns) is near black.
    static bool blackRows(const QImage &image, int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); x += 3)
                if (!dark(image.pixel(x, y)))
                    return false;
        return true;
    }
    static bool blackColumns(const QImage &image, int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); y += 3)
                if (!dark(image.pixel(x, y)))
                    return false;
        return true;
    }
};

} // namespace

// Sources of different sizes, rates and sounds, one 4:3 and one portrait, in
// a 16:9 PAL join: every source brought to 25 frames a second by time, its
// sound whole, the 4:3 one cut top and bottom, the portrait one between
// black columns.
TEST_F(JoinTest, SourcesOfEveryKindJoinedByTime) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << out + QStringLiteral("/mon film");
    QDir().mkpath(out);
    ClipSpec wide = clip(QStringLiteral("jwide"), 320, 180, QStringLiteral("25"), 1.0);
    ClipSpec vga = clip(QStringLiteral("jvga"), 160, 120, QStringLiteral("30000/1001"), 1.0);
    vga.extraOutputOptions = {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-ac"), QStringLiteral("1")};
    ClipSpec tall = clip(QStringLiteral("jtall"), 90, 160, QStringLiteral("30"), 1.2);
    tall.audioStreams = 0;
    addRow(source(QStringLiteral("large.mov"), TestSupport::makeClip(wide)), out + QStringLiteral("/a.mp4"));
    addRow(source(QStringLiteral("vga.mov"), TestSupport::makeClip(vga)), out + QStringLiteral("/b.mp4"));
    // Without sound, it goes through the intermediate, under a hostile name.
    const int portrait =
        addRow(source(QStringLiteral("por\"$(touch pwned)`trait.mov"), TestSupport::makeClip(tall)), out + QStringLiteral("/c.mp4"));
    // As the import records a file without sound: no track to choose, none
    // dropped by the user.
    Module1::Infofile soundless = rows->Info(portrait);
    soundless.AudioStream = 0;
    rows->SetInfo(portrait, soundless);
    addRow(source(QStringLiteral("pas coché.mov"), TestSupport::makeClip(wide)), out + QStringLiteral("/d.mp4"), false);
    size(320, 180);
    codec("avc1");

    w->BevelButton11_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("3 fichier(s) joint(s) sur 3"))) << dialogs.messages[0].toStdString();
    const auto info = probe(movie(), true);
    ASSERT_TRUE(info.ok);
    ASSERT_EQ(info.count(QStringLiteral("video")), 1);
    ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
    const auto *v = info.first(QStringLiteral("video"));
    const auto *a = info.first(QStringLiteral("audio"));
    EXPECT_EQ(v->codec, QStringLiteral("h264"));
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 180);
    EXPECT_EQ(v->rate, QStringLiteral("25/1"));
    EXPECT_EQ(a->codec, QStringLiteral("pcm_s16le"));
    // 25 + 25 + 30 frames, one either way per source.
    EXPECT_NEAR(double(info.frames), 80, 3);
    EXPECT_NEAR(a->duration, info.frames / 25.0, 0.04);
    // Sound in place: the 440 Hz of the first two files, then the portrait's silence.
    EXPECT_TRUE(TestSupport::decodesCleanly(movie(), QStringLiteral("0:v")));

    // The 4:3 source fills the width and loses 30 rows at each edge: no
    // black rows; the portrait one sits between black columns (101 wide).
    const QImage second = frameAt(movie(), 1.5);
    ASSERT_FALSE(second.isNull());
    EXPECT_FALSE(blackRows(second, 0, 4));
    EXPECT_FALSE(blackRows(second, 176, 180));
    const QImage third = frameAt(movie(), 2.6);
    ASSERT_FALSE(third.isNull());
    EXPECT_TRUE(blackColumns(third, 0, 100));
    EXPECT_TRUE(blackColumns(third, 221, 320));
    EXPECT_FALSE(blackColumns(third, 110, 210));
    // The main window is back, the bar hidden, nothing left in the temporary folder.
    EXPECT_EQ(w->ProgressDVD->value(), 3);
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    EXPECT_TRUE(w->BevelButton11->isEnabled());
    EXPECT_FALSE(QFile::exists(intermediate()));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    const QString log = readTrace();
    EXPECT_EQ(log.count(QStringLiteral("Joindre :: ")), 1) << "only the silent source goes through ffmpeg";
    EXPECT_TRUE(log.contains(QStringLiteral(" -vcodec mjpeg -qscale 1 -s 90x160 -acodec pcm_s16le ")));
}

// NTSC runs at 30000/1001, and a title in red is drawn where its sliders
// put it, on every frame.
TEST_F(JoinTest, NtscWithATitle) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << out + QStringLiteral("/mon film.mov");
    QDir().mkpath(out);
    addRow(source(QStringLiteral("vacances.mov"), TestSupport::makeClip(clip(QStringLiteral("jwide"), 320, 180,
                                                                              QStringLiteral("25"), 1.0))),
           out + QStringLiteral("/a.mp4"));
    size(320, 180);
    codec("mjpa");
    w->PopupMenu5->setCurrentIndex(1);
    w->Quicktitle->setText(QStringLiteral("%S"));
    w->Title_size->setValue(20);
    w->Title_PosHz->setValue(50);
    w->Title_PosVl->setValue(50);
    w->CustomButton1->buttoncolor = QColor(255, 0, 0);

    w->BevelButton11_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const auto info = probe(movie(), true);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->rate, QStringLiteral("30000/1001"));
    EXPECT_NEAR(double(info.frames), 30, 1);
    EXPECT_NEAR(info.first(QStringLiteral("audio"))->duration, info.frames * 1001 / 30000.0, 0.04);
    // Red letters in the middle band of a decoded frame.
    const QImage f = frameAt(movie(), 0.5);
    ASSERT_FALSE(f.isNull());
    int red = 0;
    for (int y = 60; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            const QRgb c = f.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
        }
    EXPECT_GT(red, 50);
}

// A DV codec imposes its standard over the fields, and says so; the movie
// says DV's pixel shape, and a 4:3 source fills its 4:3 frame.
TEST_F(JoinTest, DvImposesItsStandard) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << out + QStringLiteral("/mon film");
    QDir().mkpath(out);
    addRow(source(QStringLiteral("a.mov"), TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120,
                                                                       QStringLiteral("25"), 0.6))),
           out + QStringLiteral("/a.mp4"));
    size(320, 180);
    codec("dvcp");

    w->BevelButton11_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("impose 720 x 576"))) << dialogs.messages[0].toStdString();
    const auto info = probe(movie());
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 720);
    EXPECT_EQ(info.first(QStringLiteral("video"))->height, 576);
    EXPECT_EQ(info.first(QStringLiteral("video"))->rate, QStringLiteral("25/1"));
    EXPECT_EQ(info.first(QStringLiteral("video"))->sampleAspect, QStringLiteral("16/15"));
    const QImage frame = frameAt(movie(), 0.2);
    ASSERT_EQ(frame.size(), QSize(720, 576));
    EXPECT_FALSE(blackRows(frame, 0, 12));
    EXPECT_FALSE(blackRows(frame, 564, 576));
}

// A corrupt source between two good ones is passed over and named; the
// hostile name of the last one runs nothing and its sound-only file gives
// black frames as long as its sound.
TEST_F(JoinTest, AnUnreadableSourceIsSkippedAndNamed) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << out + QStringLiteral("/mon film");
    QDir().mkpath(out);
    const QString good = TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120, QStringLiteral("25"), 0.6));
    addRow(source(QStringLiteral("bon.mov"), good), out + QStringLiteral("/a.mp4"));
    const QString broken = source(QStringLiteral("cassé.mov"), good);
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    addRow(broken, out + QStringLiteral("/b.mp4"));
    ClipSpec soundOnly = clip(QStringLiteral("jsound"), 160, 120, QStringLiteral("25"), 0.8);
    soundOnly.extraOutputOptions = {QStringLiteral("-vn")};
    addRow(source(QStringLiteral("a\"$(touch pwned)`b.mov"), TestSupport::makeClip(soundOnly)), out + QStringLiteral("/c.mp4"));
    size(160, 120);
    codec("mjpa");

    w->BevelButton11_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages[0];
    EXPECT_TRUE(m.contains(QStringLiteral("2 fichier(s) joint(s) sur 3"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("Fichiers ignorés :\n- cassé.mov"))) << m.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    const auto info = probe(movie(), true);
    ASSERT_TRUE(info.ok);
    EXPECT_NEAR(double(info.frames), 15 + 20, 2);
    EXPECT_NEAR(info.first(QStringLiteral("audio"))->duration, info.frames / 25.0, 0.04);
    EXPECT_FALSE(QFile::exists(intermediate()));
}

// Escape in the progress window stops the join: the movie holds what was
// appended and plays; the message says after how many files.
TEST_F(JoinTest, EscapeMidJoinKeepsAPlayableShorterMovie) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << out + QStringLiteral("/mon film");
    QDir().mkpath(out);
    ClipSpec longer = clip(QStringLiteral("jlong"), 640, 360, QStringLiteral("25"), 3);
    const QString slow = TestSupport::makeClip(longer);
    addRow(source(QStringLiteral("un.mov"), TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120,
                                                                        QStringLiteral("25"), 0.6))),
           out + QStringLiteral("/a.mp4"));
    addRow(source(QStringLiteral("deux.mov"), slow), out + QStringLiteral("/b.mp4"));
    addRow(source(QStringLiteral("trois.mov"), slow), out + QStringLiteral("/c.mp4"));
    size(640, 360);
    codec("cvid"); // slow enough to be stopped halfway
    bool pressed = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &pressed] {
        Wprogres *p = Wprogres::current();
        if (!p || !p->isVisible() || p->windowTitle() != QStringLiteral("deux"))
            return;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(p, &esc);
        pressed = true;
        poll->deleteLater();
    });
    poll->start(200);

    w->BevelButton11_Action();

    EXPECT_TRUE(pressed);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("arrêtée après 1 fichier(s) sur 3")))
        << dialogs.messages[0].toStdString();
    const auto info = probe(movie(), true);
    ASSERT_TRUE(info.ok);
    EXPECT_GE(info.frames, 15);
    EXPECT_LT(info.frames, 15 + 75);
    EXPECT_TRUE(TestSupport::decodesCleanly(movie(), QStringLiteral("0:v")));
    EXPECT_FALSE(QFile::exists(intermediate()));
}

// Refusals before anything is made: a cancelled save dialog, an impossible
// size, no codec, the movie in place of a source.
TEST_F(JoinTest, NothingIsMadeWhenRefusedOrCancelled) {
    QDir().mkpath(out);
    const QString src = source(QStringLiteral("a.mov"), TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120,
                                                                                  QStringLiteral("25"), 0.6)));
    addRow(src, out + QStringLiteral("/a.mp4"));
    codec("mjpa");
    {
        // The save dialog opens in the videos folder, whatever the program's
        // working folder, and proposes "mon film".
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        ASSERT_TRUE(QDir().mkpath(movies));
        TestSupport::ScriptedDialogs dialogs; // no answer: cancelled
        size(160, 120);
        w->BevelButton11_Action();
        EXPECT_EQ(dialogs.captions.size(), 1);
        EXPECT_EQ(dialogs.saveDefaults.join(QLatin1Char('|')).toStdString(), (movies + QStringLiteral("/mon film")).toStdString());
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    for (const char *bad : {"0", "99999", "abc", ""}) {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.saveFiles << out + QStringLiteral("/mon film");
        w->video_width->setText(QString::fromLatin1(bad));
        w->BevelButton11_Action();
        EXPECT_TRUE(dialogs.captions.isEmpty()) << bad;
        ASSERT_EQ(dialogs.messages.size(), 1) << bad;
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("résolution"))) << bad;
    }
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.saveFiles << src;
        size(160, 120);
        const QByteArray before = [&] { QFile f(src); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        w->BevelButton11_Action();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("ne peut pas remplacer"))) << dialogs.messages[0].toStdString();
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    {
        // A folder typed in the dialog that does not exist: said in French.
        TestSupport::ScriptedDialogs dialogs;
        dialogs.saveFiles << out + QStringLiteral("/absent/mon film");
        size(160, 120);
        w->BevelButton11_Action();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("(impossible de créer le fichier ") + out +
                                                 QStringLiteral("/absent/mon film.mov : dossier introuvable)")))
            << dialogs.messages[0].toStdString();
    }
    EXPECT_FALSE(QFile::exists(movie()));
}

// The disk fills up halfway through the second source (the process may not
// write past 150 kB): the user reads that the disk is full, in French, and
// the older movie of that name is back as it was, with nothing else left.
TEST_F(JoinTest, AFullDiskFailsInFrenchAndKeepsTheOlderMovie) {
    TestSupport::ScriptedDialogs dialogs;
    // The whole name: the replacement is agreed to in the file dialog.
    dialogs.saveFiles << movie();
    QDir().mkpath(out);
    const QString c = TestSupport::makeClip(clip(QStringLiteral("jfull"), 320, 180, QStringLiteral("25"), 2.0));
    addRow(source(QStringLiteral("un.mov"), c), out + QStringLiteral("/a.mp4"));
    addRow(source(QStringLiteral("deux.mov"), c), out + QStringLiteral("/b.mp4"));
    size(320, 180);
    codec("mjpa");
    const QByteArray older("un film d'avant");
    {
        QFile f(movie());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    }

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 150 * 1024;
    // Past the limit a write fails with EFBIG instead of ending the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    w->BevelButton11_Action();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages[0];
    EXPECT_TRUE(m.contains(QStringLiteral("La jonction a échoué (écriture du film impossible : disque plein)")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("aucun film n'a été créé"))) << m.toStdString();
    QFile f(movie());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), older);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("mon film.mov")});
    EXPECT_TRUE(w->BevelButton11->isEnabled());
    EXPECT_FALSE(w->ProgressDVD->isVisible());
}

// An AVCHD file that must go through the intermediate ("Désentrelacer") with
// the pre-mux ticked: tsMuxeR rewraps it first, ffmpeg reads the rewrapped
// stream, its pictures and sound are joined after the first source, and no
// work file stays behind.
TEST_F(JoinTest, AnAvchdSourceIsPremuxedInsideTheJoin) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << out + QStringLiteral("/mon film");
    QDir().mkpath(out);
    addRow(source(QStringLiteral("un.mov"), TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120,
                                                                        QStringLiteral("25"), 0.6))),
           out + QStringLiteral("/a.mp4"));
    ClipSpec cam = clip(QStringLiteral("javchd"), 320, 180, QStringLiteral("25"), 1.0);
    cam.container = QStringLiteral("m2ts");
    cam.interlaced = true;
    addRow(source(QStringLiteral("00001.MTS"), TestSupport::makeClip(cam)), out + QStringLiteral("/b.mp4"));
    size(320, 180);
    codec("mjpa");
    w->CheckBox4->setChecked(true);
    w->Premux->setChecked(true);

    w->BevelButton11_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("2 fichier(s) joint(s) sur 2"))) << dialogs.messages[0].toStdString();
    const QString trace = readTrace();
    const qsizetype muxed = trace.indexOf(QStringLiteral("tsMuxeR"));
    ASSERT_GE(muxed, 0) << trace.right(3000).toStdString();
    // Both sources take the intermediate; the AVCHD one reads the rewrapped stream.
    const qsizetype converted = trace.indexOf(QStringLiteral("Joindre :: "), muxed);
    ASSERT_GT(converted, muxed);
    const QString command = trace.mid(converted, trace.indexOf(QLatin1Char('\n'), converted) - converted);
    EXPECT_FALSE(command.contains(QStringLiteral("00001.MTS"))) << command.toStdString();
    EXPECT_TRUE(command.contains(QStringLiteral(".ts\" -vcodec mjpeg -deinterlace"))) << command.toStdString();
    const auto info = probe(movie(), true);
    ASSERT_TRUE(info.ok);
    EXPECT_NEAR(double(info.frames), 15 + 25, 2);
    ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
    EXPECT_NEAR(info.first(QStringLiteral("audio"))->duration, info.frames / 25.0, 0.04);
    EXPECT_TRUE(TestSupport::decodesCleanly(movie(), QStringLiteral("0:a")));
    const QImage last = frameAt(movie(), 1.2);
    ASSERT_FALSE(last.isNull());
    EXPECT_FALSE(blackColumns(last, 100, 220));
    EXPECT_TRUE((QDir(Framework::SpecialFolder::WorkFolder()).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral(".verrou")}))
        << QDir(Framework::SpecialFolder::WorkFolder()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// The title at the edges of its sliders and with texts that come out empty:
// vertical 0 and 100 put it wholly outside the frame, horizontal 0 and 100
// against the left and right edges; an empty template, or one whose filled
// text is empty, draws nothing. A grey source, so any pure red is the title.
TEST_F(JoinTest, TitlesAtTheSliderEdgesAndEmptyTexts) {
    QDir().mkpath(out);
    addGreyRow();
    size(320, 240);
    codec("mjpa");
    w->CustomButton1->buttoncolor = QColor(255, 0, 0);
    w->Title_size->setValue(10);
    struct Case {
        const char *templ;
        int x, y;
        int left, right; // expected red pixels in each half: 0 none, 1 some
    };
    const Case cases[] = {
        {"WWWW", 50, 0, 0, 0},   {"WWWW", 50, 100, 0, 0}, {"WWWW", 0, 50, 1, 0},
        {"WWWW", 100, 50, 0, 1}, {"", 50, 50, 0, 0},      {"{Video;%Language%}", 50, 50, 0, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString name = out + QStringLiteral("/titre%1.mov").arg(++n);
        const std::string what = std::string(c.templ) + " " + std::to_string(c.x) + "/" + std::to_string(c.y);
        TestSupport::ScriptedDialogs dialogs;
        dialogs.saveFiles << name;
        w->Quicktitle->setText(QString::fromLatin1(c.templ));
        w->Title_PosHz->setValue(c.x);
        w->Title_PosVl->setValue(c.y);

        w->BevelButton11_Action();

        ASSERT_EQ(dialogs.messages.size(), 1) << what;
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("1 fichier(s) joint(s) sur 1"))) << what;
        const QImage f = frameAt(name, 0.2);
        ASSERT_FALSE(f.isNull()) << what;
        EXPECT_EQ(redPixels(f, 0, 160) > 20, bool(c.left)) << what << " left " << redPixels(f, 0, 160);
        EXPECT_EQ(redPixels(f, 160, 320) > 20, bool(c.right)) << what << " right " << redPixels(f, 160, 320);
    }
}

// A movie of the completed name ("mon film" given, "mon film.mov" there) is
// asked about before it is replaced: "Non" shows the dialog again and
// leaves the movie as it was; "Oui" replaces it.
TEST_F(JoinTest, AnExistingMovieOfTheCompletedNameIsAskedAbout) {
    QDir().mkpath(out);
    addRow(source(QStringLiteral("a.mov"), TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120,
                                                                       QStringLiteral("25"), 0.6))),
           out + QStringLiteral("/a.mp4"));
    size(160, 120);
    codec("mjpa");
    const QByteArray older("un film d'avant");
    TestSupport::writeFile(movie(), older);
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.saveFiles << out + QStringLiteral("/mon film");
        dialogs.answers << QMessageBox::No;
        w->BevelButton11_Action();
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(dialogs.messages[0], QStringLiteral("Le fichier « mon film.mov » existe déjà dans « ") + out +
                                           QStringLiteral(" ». Voulez-vous le remplacer ?"));
        // Shown again on the completed name, then cancelled.
        EXPECT_EQ(dialogs.saveDefaults.size(), 2);
        EXPECT_EQ(dialogs.saveDefaults.value(1), movie());
        EXPECT_EQ(TestSupport::readFile(movie()), older);
    }
    {
        TestSupport::ScriptedDialogs dialogs;
        dialogs.saveFiles << out + QStringLiteral("/mon film");
        dialogs.answers << QMessageBox::Yes;
        w->BevelButton11_Action();
        ASSERT_EQ(dialogs.messages.size(), 2);
        EXPECT_TRUE(dialogs.messages[1].contains(QStringLiteral("est prêt"))) << dialogs.messages[1].toStdString();
        EXPECT_TRUE(probe(movie()).ok);
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("mon film.mov")});
    }
}

// A logout or `kill` in the middle of a join: the half-made movie goes, the
// older movie of that name comes back, nobody is asked anything, and the
// trace says what happened.
TEST_F(JoinTest, AQuitMidJoinPutsTheOlderMovieBack) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << movie();
    QDir().mkpath(out);
    const QString slow = TestSupport::makeClip(clip(QStringLiteral("jlong"), 640, 360, QStringLiteral("25"), 3));
    // A short first source: the quit comes during the second.
    addRow(source(QStringLiteral("un.mov"), TestSupport::makeClip(clip(QStringLiteral("jshort"), 640, 360,
                                                                        QStringLiteral("25"), 0.4))),
           out + QStringLiteral("/a.mp4"));
    addRow(source(QStringLiteral("deux.mov"), slow), out + QStringLiteral("/b.mp4"));
    size(640, 360);
    codec("cvid"); // slow enough to be cut short
    const QByteArray older("un film d'avant");
    TestSupport::writeFile(movie(), older);
    bool sent = false;
    TestSupport::TermWhen(
        [] {
            const Wprogres *p = Wprogres::current();
            return p && p->isVisible() && p->windowTitle() == QStringLiteral("deux");
        },
        &sent);

    w->BevelButton11_Action();

    const bool quitting = TestSupport::TakeQuitRequest();

    EXPECT_TRUE(sent);
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TestSupport::readFile(movie()), older);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("mon film.mov")});
    EXPECT_FALSE(QFile::exists(intermediate()));
    EXPECT_TRUE(readTrace().contains(QStringLiteral(
        "Jonction arrêtée à la fermeture du programme : le film inachevé « mon film.mov » est supprimé et le "
        "fichier qui portait ce nom est remis en place.")))
        << readTrace().right(1500).toStdString();
}

// A source whose sound has a hole of a second (a dropout), one whose sound
// starts three seconds after its picture (a second past the two that a
// late start was once padded by), and the hole again through the
// intermediate ("Désentrelacer"): the tone rises from 440 to 1000 Hz when
// the picture turns blue, and it still does in the joined movie, after a
// first short file. Sound laid end to end would rise a second early.
TEST_F(JoinTest, TheSoundKeepsWithThePictureAcrossHolesAndALateStart) {
    QDir().mkpath(out);
    const QString first = TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120, QStringLiteral("25"), 0.6));
    const QString tone = QStringLiteral("aeval='if(lt(t,5),val(0),0.5*sin(2*PI*1000*t))':c=same");
    struct Case {
        const char *name;
        double seconds;
        QString sound; // the sound's filters
        bool intermediate;
    } cases[] = {
        {"trou", 6.5, tone + QStringLiteral(",aselect='not(between(t,3,4))'"), false},
        {"tardif", 6.5, QStringLiteral("atrim=end=3.5,asetpts=PTS+3/TB,") + tone, false},
        {"trou", 6.5, tone + QStringLiteral(",aselect='not(between(t,3,4))'"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.intermediate ? " intermediate" : " direct"));
        rows->DeleteAllRows();
        ClipSpec s = clip(QString::fromLatin1(c.name), 160, 120, QStringLiteral("25"), c.seconds);
        s.container = QStringLiteral("mkv");
        s.extraVideoFilter = QStringLiteral("drawbox=c=blue:t=fill:enable='gte(t,5)'");
        s.extraOutputOptions = {QStringLiteral("-af"), c.sound};
        addRow(source(QStringLiteral("court.mov"), first), out + QStringLiteral("/a.mp4"));
        addRow(source(QStringLiteral("source.mkv"), TestSupport::makeClip(s)), out + QStringLiteral("/b.mp4"));
        size(160, 120);
        codec("mjpa");
        w->CheckBox4->setChecked(c.intermediate);
        TestSupport::ScriptedDialogs dialogs;
        const QString made = out + QStringLiteral("/%1-%2.mov").arg(QString::fromLatin1(c.name)).arg(c.intermediate);
        dialogs.saveFiles << made;

        w->BevelButton11_Action();

        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("2 fichier(s) joint(s) sur 2")))
            << dialogs.messages[0].toStdString();
        const double blue = SoundAndPicture::BlueFrom(made, 25);
        EXPECT_NEAR(blue, 0.6 + 5, 0.05);
        const QVector<int16_t> sound = SoundAndPicture::Sound(made);
        const double rise = SoundAndPicture::PitchRise(sound, 720, 0.7);
        EXPECT_NEAR(rise, blue, 0.04 + 0.01) << "the tone rises at " << rise << " s, the picture turns at " << blue;
        // The tone is there before the change, and after it to the end.
        EXPECT_NEAR(SoundAndPicture::Pitch(sound, 0.6 + 4.3, 0.6 + 4.9), 440, 30);
        EXPECT_NEAR(SoundAndPicture::Pitch(sound, 0.6 + c.seconds - 0.6, 0.6 + c.seconds - 0.1), 1000, 40);
    }
}

// The row's Audio menu decides the sound joined: its second track (880 Hz)
// read directly and through the intermediate; no track at all gives silence.
TEST_F(JoinTest, TheRowsChosenSoundTrackIsJoined) {
    QDir().mkpath(out);
    ClipSpec two = clip(QStringLiteral("jdeuxpistes"), 160, 120, QStringLiteral("25"), 1.0);
    two.audioStreams = 2;
    const QString twoTracks = TestSupport::makeClip(two);
    size(160, 120);
    codec("mjpa");
    struct Case {
        QStringList picks; // the row's Audio menu, in order
        bool intermediate;
        double pitch;      // of the joined sound
    } cases[] = {
        {{QStringLiteral("Astream#001")}, false, 880},
        {{QStringLiteral("Astream#001")}, true, 880},
        {{QStringLiteral("Astream#000")}, false, 0}, // the chosen track picked again: none
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picks.join(QLatin1Char(' ')).toStdString() + (c.intermediate ? " intermediate" : " direct"));
        rows->DeleteAllRows();
        ASSERT_TRUE(TestSupport::importWithSoundPicks(twoTracks, home().path(QStringLiteral("sources/deux pistes.mov")), 2,
                                                      c.picks));
        w->CheckBox4->setChecked(c.intermediate);
        TestSupport::ScriptedDialogs dialogs;
        const QString made = out + QStringLiteral("/piste%1.mov").arg(++n);
        dialogs.saveFiles << made;

        w->BevelButton11_Action();

        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("1 fichier(s) joint(s) sur 1")))
            << dialogs.messages[0].toStdString();
        const QVector<int16_t> sound = SoundAndPicture::Sound(made);
        ASSERT_GT(sound.size(), SoundAndPicture::kRate * 9 / 10);
        EXPECT_NEAR(SoundAndPicture::Pitch(sound, 0.1, 0.9), c.pitch, 30);
    }
}

// At the first start, a title with the window's own position shows, low
// in the picture; a stored position is kept as stored.
TEST_F(JoinTest, AFirstStartTitleShowsLowInThePicture) {
    QDir().mkpath(out);
    addGreyRow();
    size(320, 180);
    codec("mjpa");
    w->Quicktitle->setText(QStringLiteral("Vacances"));
    w->CustomButton1->buttoncolor = QColor(255, 0, 0);
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << movie();

    w->BevelButton11_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QImage f = frameAt(movie(), 0.2);
    ASSERT_FALSE(f.isNull());
    const auto redIn = [&f](int top, int bottom) {
        int red = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < f.width(); ++x) {
                const QRgb c = f.pixel(x, y);
                red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
            }
        return red;
    };
    EXPECT_GT(redIn(f.height() / 2, f.height()), 50);
    EXPECT_EQ(redIn(0, f.height() / 2), 0);
    // Not cut by the bottom edge either: the last rows hold none of it.
    EXPECT_EQ(redIn(f.height() - 3, f.height()), 0);
}

// Kept last: the application still believes Ctrl is held after it, and a
// window opening with Ctrl held asks about its settings.
// "Utiliser configuration Quicktime": the compression dialog shows once,
// without a sample picture, and its choice makes the movie; Ctrl+. in the
// progress window stops the join like Escape.
TEST_F(JoinTest, TheCompressionDialogAndCtrlPeriod) {
    TestSupport::ScriptedDialogs dialogs;
    dialogs.saveFiles << out + QStringLiteral("/mon film");
    QDir().mkpath(out);
    const QString c = TestSupport::makeClip(clip(QStringLiteral("jvga"), 160, 120, QStringLiteral("25"), 0.6));
    addRow(source(QStringLiteral("un.mov"), c), out + QStringLiteral("/x.mp4"));
    addRow(source(QStringLiteral("deux.mov"), TestSupport::makeClip(clip(QStringLiteral("jlong"), 640, 360,
                                                                          QStringLiteral("25"), 3))),
           out + QStringLiteral("/y.mp4"));
    size(160, 120);
    codec("avc1");
    w->CheckBox3->setChecked(true);
    int shown = 0;
    bool hadSample = true;
    std::function<bool(QWidget *)> answer = [&](QWidget *widget) {
        auto *d = qobject_cast<QtKit::CompressionDialog *>(widget);
        if (!d)
            return false;
        ++shown;
        // No picture: the sample is a black swatch.
        const QImage sample = d->Sample->pixmap().toImage();
        hadSample = !sample.isNull() && sample.pixelColor(sample.width() / 2, sample.height() / 2) != QColor(Qt::black);
        d->Codec->setCurrentIndex(d->Codec->findData(QStringLiteral("mp4v")));
        d->accept();
        return true;
    };
    TestSupport::WhenModal(answer);
    bool pressed = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &pressed] {
        Wprogres *p = Wprogres::current();
        if (!p || !p->isVisible() || p->windowTitle() != QStringLiteral("deux"))
            return;
        QKeyEvent stop(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, QStringLiteral("."));
        QApplication::sendEvent(p, &stop);
        pressed = true;
        poll->deleteLater();
    });
    poll->start(5);

    w->BevelButton11_Action();

    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(hadSample);
    EXPECT_TRUE(pressed);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("arrêtée après 1 fichier(s) sur 2")))
        << dialogs.messages[0].toStdString();
    const auto info = probe(movie());
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
}
