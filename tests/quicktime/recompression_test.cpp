// The "Quicktime" tab's recompression, driven through its button on rows of
// generated clips: the roads a source takes, the movies made, and the batch's
// outcomes.

#include "app/canvas.h"
#include "app/wprogres.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "medialist/filelistmodel.h"
#include "qtkit/codeclist.h"
#include "qtkit/compressiondialog.h"
#include "quicktime/recompress.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/quit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QProgressBar>
#include <QSlider>
#include <QPushButton>
#include <QLabel>
#include <QTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using TestSupport::ClipSpec;
using TestSupport::probe;

namespace {

// Drives the recompression batch end to end: a test adds rows of short generated clips, sets the
// tab's popups and boxes, then calls the button's action, which runs its own event loop and
// returns when the batch is over. Whatever must happen during the batch (an Escape, a quit, an
// answer to a dialog) is therefore armed beforehand with a timer or a hook. The outcome is read
// back from four places: the movies as probe sees them, the files left in the output folder, the
// messages ScriptedDialogs collected, and the trace. The rate test alone skips the window and
// calls Module1::CopyFrames itself.
class RecompressionTest : public BatchRigTest {
protected:
    // A trace that cannot be opened reads as empty text, so a test looking for a line in it fails
    // on that expectation, with no error raised here.
    static QString readTrace() {
        QFile f(Module1::TracePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Small even sides and ten pictures at 25 a second keep a row quick to encode. Tests needing
    // another shape or sound change the returned spec before handing it to makeClip.
    static ClipSpec small(const QString &name, const QString &container = QStringLiteral("mov"), double seconds = 0.4) {
        ClipSpec s;
        s.width = 160;
        s.height = 120;
        s.duration = seconds;
        s.container = container;
        s.name = name;
        return s;
    }
    // Three seconds at 640x360: long enough for a slow codec to be cut short.
    static QString slowClip() {
        // Twelve times the pixels of a small clip (230,400 against 19,200) and over seven times
        // its length, so that a stop can land while the row is still being written.
        ClipSpec longer = small(QStringLiteral("qtslow"), QStringLiteral("mov"), 3);
        longer.width = 640;
        longer.height = 360;
        return TestSupport::makeClip(longer);
    }
    // The codec row of a type in the tab's popup.
    void codec(const char *type) {
        // The search goes by the item's data and wants the whole four-character type, trailing
        // space included, as in "rle ". A missing type gives -1, which would clear the popup and
        // have the batch refused for want of a codec, so it is caught here. The assertion leaves
        // this helper, not the test that called it.
        const int row = w->PopupMenu3->findData(QString::fromLatin1(type));
        ASSERT_GE(row, 0) << type;
        w->PopupMenu3->setCurrentIndex(row);
    }
    // All rows share this one name for ffmpeg's output, so a file left by one row would lie in the
    // way of the next; tests check that it is gone after the batch.
    QString intermediate() const { return Framework::SpecialFolder::WorkFolder() + QStringLiteral("/movietemp.mov"); }
};

} // namespace

// The plain case, where the source needs no conversion first: beyond the movie itself it checks
// that neither ffmpeg's intermediate nor a question about the size shows up in the trace.
TEST_F(RecompressionTest, AMovieWithSoundIsReadDirectlyWithoutAConsole) {
    TestSupport::ScriptedDialogs dialogs;
    addRow(source(QStringLiteral("vacances.mov"), TestSupport::makeClip(small(QStringLiteral("qtdirect")))),
           out + QStringLiteral("/vacances.mp4"));
    codec("avc1");
    w->Slider1->setValue(60);

    w->BevelButton10_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // The row asked for "vacances.mp4": the extension is replaced by ".mov", and no file under the
    // asked name or a temporary one stays beside it.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("vacances.mov")});
    const auto info = probe(out + QStringLiteral("/vacances.mov"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 160);
    EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QStringLiteral("aac"));
    // The slack is two pictures at 25 a second (2 x 0.04 s).
    EXPECT_NEAR(info.first(QStringLiteral("video"))->duration, 0.4, 0.08);
    const QString trace = readTrace();
    // This marker is written when ffmpeg makes an intermediate, one time per row that needs it, so
    // its absence shows that the source was read directly.
    EXPECT_FALSE(trace.contains(QStringLiteral("Recompression :: "))) << "no intermediate";
    EXPECT_FALSE(trace.contains(QStringLiteral("Video;%Width%"))) << "no size question";
    // The bar counts rows dealt with, so one row ends at 1; it keeps its value after being hidden.
    EXPECT_EQ(w->ProgressDVD->value(), 1);
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    EXPECT_TRUE(w->BevelButton10->isEnabled());
    // The progress window showed the last picture with its caption, in yellow.
    ASSERT_NE(Wprogres::current(), nullptr);
    // The window is hidden at the end of the batch rather than destroyed, which is why its title
    // and its canvas can still be read here.
    EXPECT_FALSE(Wprogres::current()->isVisible());
    EXPECT_EQ(Wprogres::current()->windowTitle(), QStringLiteral("vacances"));
    // The caption is found by counting pixels of pure yellow; softened edges of the letters do not
    // match, and asking for more than 20 rules out a stray dot.
    const QImage drawn = Wprogres::current()->Canvas1->Graphics();
    int yellow = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            yellow += drawn.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 20);
}

// Sound a movie cannot hold as it is (camcorder PCM, Windows Media) goes
// through ffmpeg, which converts it to the tab's audio codec.
TEST_F(RecompressionTest, SoundUnfitForAMovieTakesTheIntermediate) {
    TestSupport::ScriptedDialogs dialogs;
    ClipSpec m2ts = small(QStringLiteral("qtbluray"), QStringLiteral("m2ts"));
    m2ts.audioCodec = QStringLiteral("pcm_bluray");
    ClipSpec asf = small(QStringLiteral("qtwma"), QStringLiteral("asf"));
    asf.videoCodec = QStringLiteral("wmv2");
    asf.audioCodec = QStringLiteral("wmav2");
    const QString a = source(QStringLiteral("00001.MTS"), TestSupport::makeClip(m2ts));
    const QString b = source(QStringLiteral("réunion.wmv"), TestSupport::makeClip(asf));
    // Makes sure the clips really hold the sound under test. With any other codec the rows could
    // take the direct road, and the checks below would no longer be about unfit sound.
    ASSERT_EQ(probe(a).first(QStringLiteral("audio"))->codec, QStringLiteral("pcm_bluray"));
    ASSERT_EQ(probe(b).first(QStringLiteral("audio"))->codec, QStringLiteral("wmav2"));
    addRow(a, out + QStringLiteral("/camescope.avi"));
    addRow(b, out + QStringLiteral("/réunion.avi"));
    codec("mjpa");
    w->PopupMenu8->setCurrentIndex(0); // pcm 16 bits

    w->BevelButton10_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // One name has an accent, hence fromUtf8 below: fromLatin1 would turn its two bytes into two
    // letters and look for a file that does not exist.
    for (const char *name : {"/camescope.mov", "/réunion.mov"}) {
        const QString file = out + QString::fromUtf8(name);
        const auto info = probe(file);
        ASSERT_TRUE(info.ok) << name;
        // The four-character tag is compared rather than the codec's name, because it is the tag
        // that tells which type of the popup was written.
        EXPECT_EQ(info.first(QStringLiteral("video"))->tag, QStringLiteral("mjpa"));
        ASSERT_EQ(info.count(QStringLiteral("audio")), 1) << name;
        EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QStringLiteral("pcm_s16le")) << name;
        // A right codec name says nothing of the samples themselves, so the sound is decoded
        // through as well.
        EXPECT_TRUE(TestSupport::decodesCleanly(file, QStringLiteral("0:a"))) << name;
        EXPECT_NEAR(info.duration, 0.4, 0.1) << name;
    }
    // One intermediate for each of the two rows; fewer would mean that a row was read directly
    // with its sound unconverted.
    EXPECT_EQ(readTrace().count(QStringLiteral("Recompression :: ")), 2);
    EXPECT_FALSE(QFileInfo::exists(intermediate()));
}

// "Préparer source Quicktime" and the pre-mux both ticked on an AVCHD file:
// tsMuxeR rewraps it, ffmpeg makes the intermediate from that, and both
// work files are gone afterwards.
TEST_F(RecompressionTest, AvchdWithBothBoxesRunsTsMuxeRThenFfmpeg) {
    TestSupport::ScriptedDialogs dialogs;
    ClipSpec cam = small(QStringLiteral("qtavchd"), QStringLiteral("m2ts"));
    cam.width = 640;
    cam.height = 360;
    const QString src = source(QStringLiteral("00002.MTS"), TestSupport::makeClip(cam));
    addRow(src, out + QStringLiteral("/fête.avi"));
    codec("mp4v");
    w->CheckBox5->setChecked(true);
    w->Premux->setChecked(true);

    w->BevelButton10_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const QString trace = readTrace();
    // Both searches give the first occurrence, so comparing the two positions proves the order:
    // rewrapping comes before the conversion that depends on it.
    const qsizetype muxed = trace.indexOf(QStringLiteral("tsMuxeR"));
    const qsizetype converted = trace.indexOf(QStringLiteral("Recompression :: "));
    ASSERT_GE(muxed, 0) << trace.right(3000).toStdString();
    ASSERT_GT(converted, muxed);
    // ffmpeg read the rewrapped stream, not the camera's file.
    const QString command = trace.mid(converted, trace.indexOf(QLatin1Char('\n'), converted) - converted);
    // The command is cut from the marker to the end of its line, so that the camera file's name,
    // which may well stand elsewhere in the trace, does not count against it.
    EXPECT_FALSE(command.contains(QStringLiteral("00002.MTS"))) << command.toStdString();
    // The closing quote belongs to the pattern: it ties ".ts" to the end of a quoted path instead
    // of the middle of some longer name.
    EXPECT_TRUE(command.contains(QStringLiteral(".ts\""))) << command.toStdString();
    const auto info = probe(out + QStringLiteral("/fête.mov"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 640);
    EXPECT_EQ(info.count(QStringLiteral("audio")), 1);
    // The lock file ".verrou" is the one file allowed to stay. Its name starts with a dot, so
    // without QDir::Hidden the listing would leave it out and the comparison would fail.
    EXPECT_TRUE((QDir(Framework::SpecialFolder::WorkFolder()).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral(".verrou")}))
        << QDir(Framework::SpecialFolder::WorkFolder()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// Non-square pixels come out square by their height, on both roads; a chosen
// size is the track's size.
TEST_F(RecompressionTest, PicturesComeOutAtSquarePixels) {
    ClipSpec hdv = small(QStringLiteral("qthdv"));
    hdv.width = 1440;
    hdv.height = 1080;
    hdv.duration = 0.2;
    // A pixel 4/3 as wide as it is high makes 1440x1080 look like 1920x1080. The width is kept and
    // the height brought down to match: 1080 / (4/3) = 810, hence the 1440x810 expected of both
    // roads.
    hdv.extraVideoFilter = QStringLiteral("setsar=4/3");
    const QString src = source(QStringLiteral("hdv.mov"), TestSupport::makeClip(hdv));
    struct Case {
        const char *name;
        bool prepare;
        int sizeRow;
        QSize expected;
    } cases[] = {
        {"direct", false, 0, {1440, 810}},
        {"intermediate", true, 0, {1440, 810}},
        {"chosen size", false, 4, {640, 480}}, // "640x480"
    };
    for (const Case &c : cases) {
        TestSupport::ScriptedDialogs dialogs;
        // The three cases share one window, so the rows are emptied and the codec, box and size
        // are all set again; a choice left from the case before would change the road or the size
        // tested.
        rows->DeleteAllRows();
        const QString name = QString::fromLatin1(c.name);
        addRow(src, out + QLatin1Char('/') + name + QStringLiteral(".avi"));
        codec("mjpa");
        w->CheckBox5->setChecked(c.prepare);
        // Row 0 leaves the size to the source; the other row used here imposes 640x480 whatever
        // the shape of the pixels.
        w->PopupMenu9->setCurrentIndex(c.sizeRow);

        w->BevelButton10_Action();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.name << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const auto info = probe(out + QLatin1Char('/') + name + QStringLiteral(".mov"));
        ASSERT_TRUE(info.ok) << c.name;
        EXPECT_EQ(info.first(QStringLiteral("video"))->width, c.expected.width()) << c.name;
        EXPECT_EQ(info.first(QStringLiteral("video"))->height, c.expected.height()) << c.name;
    }
}

// Two rows fail for different reasons, one unreadable and one without pictures, between two that
// succeed. A failure must neither end the batch nor leave a file, and the summary names the failed
// rows alone.
TEST_F(RecompressionTest, AFailingRowBetweenTwoGoodOnesIsNamedAlone) {
    TestSupport::ScriptedDialogs dialogs;
    const QString good = TestSupport::makeClip(small(QStringLiteral("qtgood")));
    addRow(source(QStringLiteral("un.mov"), good), out + QStringLiteral("/un.avi"));
    const QString broken = home().path(QStringLiteral("sources/deux.mov"));
    // 4096 identical bytes form no movie at all, so the row fails on opening its source in spite
    // of the ".mov" name.
    TestSupport::writeFile(broken, QByteArray(4096, 'x'));
    addRow(broken, out + QStringLiteral("/deux.avi"));
    ClipSpec tone = small(QStringLiteral("qttone"), QStringLiteral("mp4"));
    tone.extraOutputOptions = {QStringLiteral("-vn")}; // sound only
    addRow(source(QStringLiteral("trois.m4a"), TestSupport::makeClip(tone)), out + QStringLiteral("/trois.avi"));
    addRow(source(QStringLiteral("quatre.mov"), good), out + QStringLiteral("/quatre.avi"));
    codec("rle ");

    w->BevelButton10_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages.first();
    EXPECT_TRUE(m.startsWith(QStringLiteral("Recompression QuickTime : 2 fichiers sur 4 réussis."))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 2, deux.mov"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 3, trois.m4a"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("ligne 1"))) << m.toStdString();
    // The list comes in the order of the names, not of the rows: "quatre" stands before "un".
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("quatre.mov"), QStringLiteral("un.mov")}));
    // Failed rows move the bar on too: 4 here, although two movies were made.
    EXPECT_EQ(w->ProgressDVD->value(), 4);
    EXPECT_TRUE(w->BevelButton10->isEnabled());
}

// Escape is pressed while ffmpeg is still making the intermediate, before any picture is copied.
// The half-made work file must go, and the second row must start from a clean work folder.
TEST_F(RecompressionTest, EscapeInTheIntermediateStopsThatRowOnly) {
    TestSupport::ScriptedDialogs dialogs;
    // Eight seconds at 1920x1080 give ffmpeg enough work to be still running when the key comes; a
    // small clip could be finished before it.
    ClipSpec big = small(QStringLiteral("qtbig"), QStringLiteral("mkv"), 8);
    big.width = 1920;
    big.height = 1080;
    addRow(source(QStringLiteral("long.mkv"), TestSupport::makeClip(big)), out + QStringLiteral("/long.avi"));
    addRow(source(QStringLiteral("court.mov"), TestSupport::makeClip(small(QStringLiteral("qtgood")))),
           out + QStringLiteral("/court.avi"));
    codec("mjpa");
    // Ticking the box sends the row through ffmpeg; it also applies to the second row, which has
    // to make an intermediate under the same name after the stop.
    w->CheckBox5->setChecked(true);
    Escapes escapes;
    pressEscapeAfter(300, &escapes);

    w->BevelButton10_Action();

    EXPECT_EQ(escapes.presses, 1);
    // The window's title carries the name of the movie being made, "long.mov", whereas the message
    // further down names the source, "long.mkv".
    EXPECT_EQ(escapes.titles, QStringList{QStringLiteral("long.mov")});
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("court.mov")});
    EXPECT_FALSE(QFileInfo::exists(intermediate()));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, long.mkv")))
        << dialogs.messages[0].toStdString();
}

// Escape in the progress window, or its close box, stops the frame loop: no
// movie is left, and the next row still converts.
TEST_F(RecompressionTest, EscapeOrTheCloseBoxOfTheProgressWindowStopsTheRow) {
    TestSupport::ScriptedDialogs dialogs;
    const QString slow = slowClip();
    addRow(source(QStringLiteral("lent.mov"), slow), out + QStringLiteral("/lent.avi"));
    addRow(source(QStringLiteral("ferme.mov"), slow), out + QStringLiteral("/ferme.avi"));
    addRow(source(QStringLiteral("court.mov"), TestSupport::makeClip(small(QStringLiteral("qtgood")))),
           out + QStringLiteral("/court.avi"));
    codec("cvid"); // slow enough to be stopped halfway
    // Counts the stops made so far and picks the next one: 0 sends Escape, 1 closes the window.
    // Ticks that find no visible window do not count, so the gap between two rows uses up neither.
    int pressed = 0;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &pressed] {
        Wprogres *p = Wprogres::current();
        if (!p || !p->isVisible())
            return;
        if (pressed == 0) {
            // The key is sent straight to the window, so the test does not depend on which window
            // has the keyboard focus.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(p, &esc);
        } else {
            p->close(); // the close box
        }
        // After the second stop the poll goes away, otherwise it would close the window on the
        // third row as well. It is deleted later because this code runs inside the timer's own
        // signal.
        if (++pressed == 2)
            poll->deleteLater();
    });
    poll->start(300);

    w->BevelButton10_Action();

    EXPECT_EQ(pressed, 2);
    // The two stopped rows leave nothing, not even a partial movie; the third, which came after
    // both, is whole.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("court.mov")});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, lent.mov\nligne 2, ferme.mov")))
        << dialogs.messages[0].toStdString();
}

// A clip whose stamps jump an hour after its first second: the picture
// before the jump holds for the hour (90,000 frames), and Escape stops the
// row at once rather than after the hour is written.
TEST_F(RecompressionTest, EscapeIsHeardWhileAGapInTheStampsIsFilled) {
    TestSupport::ScriptedDialogs dialogs;
    ClipSpec s = small(QStringLiteral("qtjump"), QStringLiteral("mkv"), 2);
    // Pictures from number 25 on, one second in, get 3600 s added to their stamps, which dividing
    // by TB turns into the stream's own units. At 25 a second the gap is worth 3600 x 25 = 90,000
    // frames.
    s.extraVideoFilter = QStringLiteral("setpts='if(gte(N,25),PTS+3600/TB,PTS)'");
    // Without passthrough ffmpeg could fill the gap with repeated pictures, or drop some, while
    // making the clip; the jump has to reach the recompression untouched.
    s.extraOutputOptions = {QStringLiteral("-fps_mode"), QStringLiteral("passthrough")};
    addRow(source(QStringLiteral("saut.mkv"), TestSupport::makeClip(s)), out + QStringLiteral("/saut.avi"));
    codec("mjpa");
    // Serves twice: first it counts from the start of the batch, to hold Escape back, then it is
    // restarted at the key press, so that what it shows after the batch is the time taken to stop.
    QElapsedTimer clock;
    bool pressed = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &pressed, &clock] {
        Wprogres *p = Wprogres::current();
        // The 1.5 s wait lets the copy get past the first second of pictures and into the gap; an
        // earlier Escape would be heard between two ordinary pictures and prove nothing about the
        // filling.
        if (!p || !p->isVisible() || !clock.isValid() || clock.elapsed() < 1500)
            return;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(p, &esc);
        pressed = true;
        clock.restart();
        poll->deleteLater();
    });
    poll->start(50);
    clock.start();

    w->BevelButton10_Action();

    EXPECT_TRUE(pressed);
    // Writing the whole hour would take far more pictures than fit in this time, so a loop that
    // listened only between source pictures would go over it.
    EXPECT_LT(clock.elapsed(), 5000) << "the row went on after Escape";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, saut.mkv")))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

// A logout or `kill` while a row is recompressed: the half-made movie goes,
// the older one of that name comes back, no further row starts, nobody is
// asked anything, and the trace says the batch was stopped by the quit.
TEST_F(RecompressionTest, AQuitMidRowPutsTheOlderMovieBack) {
    TestSupport::ScriptedDialogs dialogs;
    const QString slow = slowClip();
    addRow(source(QStringLiteral("lent.mov"), slow), out + QStringLiteral("/lent.avi"));
    addRow(source(QStringLiteral("suivant.mov"), slow), out + QStringLiteral("/suivant.avi"));
    codec("cvid"); // slow enough to be cut short
    // Any bytes will do: the older file is not opened as a movie, just compared byte for byte
    // after the quit.
    const QByteArray older("un film d'avant");
    TestSupport::writeFile(out + QStringLiteral("/lent.mov"), older);
    bool sent = false;
    // The signal waits for the progress window to be visible, so it falls within the first row,
    // when the older movie has already made way for the new one.
    TestSupport::TermWhen(
        [] {
            const Wprogres *p = Wprogres::current();
            return p && p->isVisible();
        },
        &sent, 300);
    QElapsedTimer clock;
    clock.start();

    w->BevelButton10_Action();

    // The quit is heard at once, not after the row (a logout would kill the
    // program before then, leaving the half-made movie in place).
    EXPECT_LT(clock.elapsed(), 30000);
    const bool quitting = TestSupport::TakeQuitRequest();

    EXPECT_TRUE(sent);
    EXPECT_TRUE(quitting);
    // On a quit the summary goes to the trace instead of a message, since a dialog waiting for an
    // answer would hold up the logout.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TestSupport::readFile(out + QStringLiteral("/lent.mov")), older);
    // The older film alone remains: no half-made movie, no set-aside copy under another name, and
    // nothing from the second row.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("lent.mov")});
    const QString log = readTrace();
    // The interrupted row and the one not begun are listed together under a single heading, and
    // neither counts as a success: 0 out of 2.
    EXPECT_TRUE(log.contains(QStringLiteral("Recompression QuickTime arrêtée à la fermeture du programme : 0 fichier sur 2 "
                                            "réussi.\n\nArrêté ou non commencé à la fermeture du programme :\nligne 1, "
                                            "lent.mov\nligne 2, suivant.mov")))
        << log.right(1500).toStdString();
}

// "clip.mp4" and "clip.avi" both make "clip.mov": the second is refused, as
// is a movie that would be its own output.
TEST_F(RecompressionTest, CollidingOutputsAndASourceNeverOverwritten) {
    TestSupport::ScriptedDialogs dialogs;
    const QString c = TestSupport::makeClip(small(QStringLiteral("qtgood")));
    addRow(source(QStringLiteral("a.mov"), c), out + QStringLiteral("/clip.mp4"));
    addRow(source(QStringLiteral("b.mov"), c), out + QStringLiteral("/clip.avi"));
    // This source lies in the output folder, and its row asks for "moi.mp4". Once the extension is
    // replaced the output is "moi.mov", the source itself, so the row must be refused before
    // anything is written.
    const QString self = TestSupport::copyClipTo(c, out + QStringLiteral("/moi.mov"));
    const QByteArray before = TestSupport::readFile(self);
    addRow(self, out + QStringLiteral("/moi.mp4"));
    // A name without an extension keeps its whole name.
    addRow(source(QStringLiteral("d.mov"), c), out + QStringLiteral("/sans extension"));
    codec("mp4v");

    w->BevelButton10_Action();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages.first();
    // Rows 1 and 4 succeed. Between two rows aiming at the same movie the first keeps the name and
    // the later one is refused.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Recompression QuickTime : 2 fichiers sur 4 réussis."))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 2, b.mov"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 3, moi.mov"))) << m.toStdString();
    EXPECT_EQ(TestSupport::readFile(self), before);
    // "moi.mov" is in the list because it is the untouched source, not because a movie was made
    // from that row.
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("clip.mov"), QStringLiteral("moi.mov"),
                                        QStringLiteral("sans extension.mov")}));
}

// The compression dialog shows for the first ticked row only: its choice
// holds for that row, the tab's codec for the others.
TEST_F(RecompressionTest, TheCompressionDialogShowsOnceForThreeRows) {
    TestSupport::ScriptedDialogs dialogs;
    const QString c = TestSupport::makeClip(small(QStringLiteral("qtgood")));
    for (const char *name : {"un", "deux", "trois"})
        addRow(source(QString::fromLatin1(name) + QStringLiteral(".mov"), c),
               out + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".mp4"));
    // The tab says MPEG-4 and the dialog's answer will say "rle ", so the codec found in each
    // movie tells which of the two choices its row followed.
    codec("mp4v");
    w->CheckBox2->setChecked(true);
    int shown = 0;
    bool hadSample = false;
    // Answers the compression dialog and returns false for any other window, to say that it was
    // not the one awaited.
    std::function<bool(QWidget *)> answer = [&](QWidget *widget) {
        auto *d = qobject_cast<QtKit::CompressionDialog *>(widget);
        if (!d)
            return false;
        ++shown;
        // The sample has to be looked at now, while the dialog is open; after accept the dialog
        // may no longer exist.
        hadSample = !d->Sample->pixmap().isNull();
        d->Codec->setCurrentIndex(d->Codec->findData(QStringLiteral("rle ")));
        d->accept();
        return true;
    };
    // Set before the button, because the dialog opens inside the action and blocks it until
    // somebody answers.
    TestSupport::WhenModal(answer);

    w->BevelButton10_Action();
    TestSupport::Pause(300);

    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(hadSample);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(probe(out + QStringLiteral("/un.mov")).first(QStringLiteral("video"))->codec, QStringLiteral("qtrle"));
    EXPECT_EQ(probe(out + QStringLiteral("/deux.mov")).first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
    EXPECT_EQ(probe(out + QStringLiteral("/trois.mov")).first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
}

// Checks that a file name full of shell characters goes through the tools as plain text, and that
// the conversion manages without any answer from mediainfo.
TEST_F(RecompressionTest, HostileNamesAndASilentMediainfoStillConvert) {
    TestSupport::ScriptedDialogs dialogs;
    // mediainfo under a name that does not exist answers nothing.
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("mediainfo"), QStringLiteral("999999")}}));
    ClipSpec odd = small(QStringLiteral("qtodd"), QStringLiteral("mkv"));
    // Odd sides, stored in RGB by a lossless codec so that the source really keeps them: a 4:2:0
    // source would have no whole number of colour samples for 641x361.
    odd.width = 641;
    odd.height = 361;
    odd.videoCodec = QStringLiteral("ffv1");
    odd.extraVideoFilter = QStringLiteral("format=rgb24");
    const QString marker = QDir::current().filePath(QStringLiteral("x"));
    // A file left by an earlier run would make the last checks fail for nothing, so it is removed
    // first.
    QFile::remove(marker);
    // If a shell ever read this name unquoted or within double quotes, "$(touch x)" would run and
    // create a file "x". Hence the two checks at the end, in the current folder and in the home
    // one.
    const QString src = source(QStringLiteral("a\"$(touch x)`b.mkv"), TestSupport::makeClip(odd));
    addRow(src, out + QStringLiteral("/a\"$(touch x)`b.avi"));
    codec("avc1");
    w->CheckBox5->setChecked(true); // through ffmpeg

    w->BevelButton10_Action();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const auto info = probe(out + QStringLiteral("/a\"$(touch x)`b.mov"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 640); // even for 4:2:0
    EXPECT_EQ(info.first(QStringLiteral("video"))->height, 360);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(home().path(QStringLiteral("x"))));
}

// Two refusals that come before the batch starts. Each has its own ScriptedDialogs, so that its
// messages are counted apart, and afterwards the button must be usable again with no file made.
TEST_F(RecompressionTest, RefusedBeforeAnythingRuns) {
    addRow(source(QStringLiteral("un.mov"), TestSupport::makeClip(small(QStringLiteral("qtgood")))),
           out + QStringLiteral("/un.avi"));
    {
        TestSupport::ScriptedDialogs dialogs;
        // Index -1 leaves the popup with no selection, the state the first refusal is about.
        w->PopupMenu3->setCurrentIndex(-1);
        w->BevelButton10_Action();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Choisissez un codec vidéo")));
    }
    {
        TestSupport::ScriptedDialogs dialogs;
        // A codec is chosen again first, otherwise the earlier refusal would answer in place of
        // the one set up by the preference.
        codec("mp4v");
        ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("compresseur"), QStringLiteral("2")}}));
        w->BevelButton10_Action();
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Utilisez le compresseur INTEL")});
    }
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(w->BevelButton10->isEnabled());
}

// A codec with a rate of its own takes the pictures by time: 25 frames a
// second become 29.97 over the same length.
TEST_F(RecompressionTest, DvTakesItsOwnRateOverTheSameLength) {
    ClipSpec s = small(QStringLiteral("qtrate"), QStringLiteral("mov"), 0.8);
    const QString clip = TestSupport::makeClip(s);
    // The copying is called directly, without the tab, so the rate it is told (25) and the codec
    // are the only settings in play.
    Module1::FrameCopyJob job;
    job.readPath = clip;
    job.frameRate = 25;
    job.compression = {QStringLiteral("dvc "), 100};
    job.outputPath = home().path(QStringLiteral("ntsc.mov"));
    const Module1::FrameCopyResult r = Module1::CopyFrames(job);
    ASSERT_EQ(r.kind, Module1::FrameCopyResult::Kind::Done) << r.reason.toStdString();
    const auto info = probe(job.outputPath, true);
    EXPECT_EQ(info.first(QStringLiteral("video"))->rate, QStringLiteral("30000/1001"));
    EXPECT_EQ(info.first(QStringLiteral("video"))->width, 720);
    // The slack is two pictures at the movie's own rate, about 0.067 s.
    EXPECT_NEAR(info.first(QStringLiteral("video"))->duration, 0.8, 2 / 29.97);
    // 0.8 s at 29.97 makes about 24 pictures from the 20 of the source, so some are shown twice.
    // Copying them one for one would give 20 and a movie about 0.13 s too short.
    EXPECT_NEAR(double(info.frames), 0.8 * 29.97, 2);
    EXPECT_TRUE(TestSupport::decodesCleanly(job.outputPath, QStringLiteral("0:a")));
}

// Camcorder footage whose frames come twice as far apart as its headers'
// rate says (mediainfo gives no rate, the average rate is the header's):
// every picture keeps its own time, so the picture lasts as long as the sound.
TEST_F(RecompressionTest, PicturesKeepTheirTimesWhenTheHeaderRateIsWrong) {
    ClipSpec s = small(QStringLiteral("qthalfrate"), QStringLiteral("m2ts"), 1.6);
    s.extraVideoFilter = QStringLiteral("interlace"); // two frames woven into one: 12.5 a second
    s.interlaced = true;
    const QString src = source(QStringLiteral("00001.MTS"), TestSupport::makeClip(s));
    // The two roads find the times of the pictures in different files, the camera's or ffmpeg's
    // intermediate, so both are tried on the same source.
    for (const bool prepare : {false, true}) {
        SCOPED_TRACE(prepare ? "intermediate" : "direct");
        TestSupport::ScriptedDialogs dialogs;
        rows->DeleteAllRows();
        const QString name = prepare ? QStringLiteral("prepared") : QStringLiteral("direct");
        addRow(src, out + QLatin1Char('/') + name + QStringLiteral(".avi"));
        codec("mjpa");
        w->CheckBox5->setChecked(prepare);

        w->BevelButton10_Action();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const auto info = probe(out + QLatin1Char('/') + name + QStringLiteral(".mov"));
        ASSERT_TRUE(info.ok);
        ASSERT_NE(info.first(QStringLiteral("video")), nullptr);
        // 1.6 s at 12.5 a second is 20 pictures. Laid out at the header's 25 they would last 0.8
        // s, half the sound and far outside the slack of 0.16 s, which is two pictures at their
        // true rate.
        EXPECT_NEAR(info.first(QStringLiteral("video"))->duration, 1.6, 0.16);
    }
}
