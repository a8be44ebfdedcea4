// Real batches through Module1::Encode on generated clips: the main window's
// settings, the job list's ticked rows, the run console for every run, and
// the outputs probed. The program folder holds a recording ffmpeg in front of
// the real adapter, so the exact command lines can be read back.

#include "app/window1.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "engine/encode.h"
#include "app/startup.h"
#include "framework/folderitem.h"
#include "framework/quitsignals.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "medialist/filelistmodel.h"
#include "medialist/import.h"
#include "medialist/joblistview.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/numbered.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtEndian>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace Module1;
using TestSupport::ClipSpec;
using TestSupport::probe;

namespace {

QString readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The build's program folder, with ffmpeg and ffmpeg64 replaced by scripts
// that write their arguments to a log and hand over to the real adapter.
class RecordingTools {
public:
    RecordingTools() : m_dir(QDir::tempPath() + QStringLiteral("/prog dir-XXXXXX")) {
        const QDir bin(TestSupport::binDir());
        for (const QString &entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry != QLatin1String("ffmpeg") && entry != QLatin1String("ffmpeg64") && entry != QLatin1String("ffmpegdv"))
                QFile::link(bin.filePath(entry), m_dir.filePath(entry));
        for (const char *name : {"ffmpeg", "ffmpeg64"}) {
            const QString script = m_dir.filePath(QString::fromLatin1(name));
            TestSupport::writeFile(script, "#!/bin/sh\nprintf '%s %s\\n' \"${0##*/}\" \"$*\" >> " +
                                               Framework::QuoteForShell(log()).toUtf8() + "\nexec " +
                                               Framework::QuoteForShell(bin.filePath(QStringLiteral("ffmpeg"))).toUtf8() +
                                               " \"$@\"\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Framework::SpecialFolder::OverrideExecutableFolder(m_dir.path());
    }
    ~RecordingTools() { Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir()); }
    QString path() const { return m_dir.path(); }
    QString log() const { return m_dir.filePath(QStringLiteral("runs.log")); }
    QStringList runs() const { return readAll(log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

private:
    QTemporaryDir m_dir;
};

class EncodeTest : public BatchRigTest {
protected:
    void BeforeWindow() override { tools = std::make_unique<RecordingTools>(); }
    void TearDown() override {
        tools.reset();
        BatchRigTest::TearDown();
    }

    static QString clip(double seconds = 1, const QString &container = QStringLiteral("mp4"), int audio = 1,
                        const QString &name = QStringLiteral("src")) {
        ClipSpec s;
        s.width = 160;
        s.height = 120;
        s.duration = seconds;
        s.container = container;
        s.audioStreams = audio;
        s.name = name;
        return TestSupport::makeClip(s);
    }
    void choose(QComboBox *popup, const QString &text) {
        const int i = popup->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        popup->setCurrentIndex(i);
    }
    void manual(const QString &video, const QString &audio, const QString &container) {
        choose(w->Codec_video, video);
        choose(w->Codec_audio, audio);
        const QSignalBlocker quiet(w->Extension); // the rows keep the destinations the test gives
        choose(w->Extension, container);
    }
    static void setPrefs(const QList<QPair<QString, QString>> &values) { ASSERT_TRUE(Write_Prefs(values)); }
    QStringList ffmpegRuns() const {
        QStringList found;
        for (const QString &run : tools->runs())
            if (!run.contains(QLatin1String(" -codecs")) && !run.contains(QLatin1String(" -version")))
                found << run;
        return found;
    }

    std::unique_ptr<RecordingTools> tools;
};

} // namespace

TEST_F(EncodeTest, ManualBatchOfThreeRowsWritesEveryOutput) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    const QString c = clip();
    for (const char *name : {"un", "deux", "trois"})
        addRow(source(QString::fromLatin1(name) + QStringLiteral(".mov"), c), out + QStringLiteral("/%1.mp4").arg(QString::fromLatin1(name)));
    addRow(source(QStringLiteral("quatre.mov"), c), out + QStringLiteral("/quatre.mp4"), false);

    Encode();

    for (const char *name : {"un", "deux", "trois"}) {
        const auto info = probe(out + QStringLiteral("/%1.mp4").arg(QString::fromLatin1(name)));
        ASSERT_TRUE(info.ok) << name;
        EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
        EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QStringLiteral("aac"));
        EXPECT_NEAR(info.duration, 1.0, 0.2);
    }
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/quatre.mp4"))); // unticked
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ffmpegRuns().size(), 3);
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    EXPECT_EQ(w->ProgressDVD->value(), 3);
    EXPECT_EQ(w->ProgressDVD->maximum(), 3);
    // Every command is in the trace log: the program path, then the arguments.
    const QString log = readAll(TracePath());
    const QString program = tools->path() + QStringLiteral("/ffmpeg");
    EXPECT_EQ(log.count(QStringLiteral(" :: ") + Framework::ShellPath(program) + QStringLiteral(" -y -i ")), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("Conversion : 3 fichiers sur 3 réussis.")));
}

TEST_F(EncodeTest, QuickModelWritesThePresetsOwnContainer) {
    TestSupport::ScriptedDialogs dialogs;
    {
        const QSignalBlocker quiet(w->Categorie);
        w->Categorie->setCurrentIndex(1);
        const QSignalBlocker quietToo(w->Modele);
        w->Modele->clear();
        w->Modele->addItem(QStringLiteral("MPEG-4 Xvid / MP3 (AVI)"));
        w->Modele->setCurrentIndex(0);
    }
    addRow(source(QStringLiteral("film.mov"), clip()), out + QStringLiteral("/film.mp4"));
    setPrefs({{QStringLiteral("KeepDate"), QStringLiteral("True")}});

    Encode();

    // The preset's extension, whatever the row shows; that file is the one judged and dated.
    const auto info = probe(out + QStringLiteral("/film.avi"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
    EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QStringLiteral("mp3"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/film.mp4")));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const QDateTime dated = QFileInfo(out + QStringLiteral("/film.avi")).lastModified();
    EXPECT_LE(std::abs(dated.msecsTo(Framework::CreationDate(home().path(QStringLiteral("sources/film.mov"))))), 1);
}

TEST_F(EncodeTest, TwoPassRunsBothPassesAndRemovesTheirLogs) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("x264"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    w->mode2pass->setChecked(true);
    const QString dest = out + QStringLiteral("/deux passes/clip.mp4");
    addRow(source(QStringLiteral("clip.mov"), clip()), dest);
    // A file of the user's under the name the statistics once had.
    const QString mine = TestSupport::writeFile(dest + QStringLiteral(".log-0.log"), "à moi");
    dialogs.modifiers = Qt::ControlModifier | Qt::AltModifier; // held as the row ends

    Encode();

    const auto info = probe(dest);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    const QStringList runs = ffmpegRuns();
    ASSERT_EQ(runs.size(), 2);
    // The statistics go to a name of their own in the private folder.
    const QString passes = Framework::SpecialFolder::WorkFolder() + QStringLiteral("/passes-");
    EXPECT_TRUE(runs[0].startsWith(QStringLiteral("ffmpeg -pass 1 -passlogfile ") + passes)) << runs[0].toStdString();
    EXPECT_EQ(runs[1].mid(14), runs[0].mid(14)) << runs[1].toStdString();
    EXPECT_TRUE(runs[1].startsWith(QStringLiteral("ffmpeg -pass 2 -passlogfile ") + passes)) << runs[1].toStdString();
    // The output and the user's file are left in its folder; the pass statistics are gone.
    EXPECT_EQ(QDir(out + QStringLiteral("/deux passes")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("clip.mp4.log-0.log")}));
    EXPECT_EQ(TestSupport::readFile(mine), QByteArray("à moi"));
    EXPECT_TRUE(QDir(Framework::SpecialFolder::WorkFolder()).entryList({QStringLiteral("passes-*")}, QDir::Files).isEmpty());
    // The trace line holds no pass option.
    EXPECT_FALSE(readAll(TracePath()).contains(QStringLiteral("ffmpeg -pass")));
    // The clipboard holds the same command line as the trace.
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(Framework::ShellPath(tools->path() + QStringLiteral("/ffmpeg")) + QStringLiteral(" -y -i "))) << copied.toStdString();
    EXPECT_TRUE(readAll(TracePath()).contains(QStringLiteral(" :: ") + copied + QLatin1Char('\n')));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A row cut in two ranges, the later one first in its list: both are
// converted, in the list's order, one part each, joined into the output; an
// empty range adds nothing and the parts go with the row. Every frame of the source carries its number as its
// grey level, so the output's pictures tell which ranges it holds.
TEST_F(EncodeTest, EveryCutRangeIsConvertedInTheOrderOfItsList) {
    const QString numbered = TestSupport::numberedClip(6);
    const struct Case {
        const char *video, *audio, *container, *extension, *videoCodec;
        bool twoPass;
    } cases[] = {{"MPEG-4", "AAC", "MP4", "mp4", "mpeg4", false}, {"MPEG-2", "MP2", "MPG", "mpg", "mpeg2video", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.container);
        TestSupport::ScriptedDialogs dialogs;
        QFile::remove(tools->log());
        manual(QLatin1String(c.video), QLatin1String(c.audio), QLatin1String(c.container));
        w->mode2pass->setChecked(c.twoPass);
        const QString dest = out + QStringLiteral("/deux plages.") + QLatin1String(c.extension);
        const int row = addRow(source(QStringLiteral("plages.mov"), numbered), dest);
        // 4 s to 5 s, an empty range (in and out on one frame), then 1 s to 2 s.
        rows->SetCutRanges(row, {QTPlgTimeRange64(4000, 1000, 1000), QTPlgTimeRange64(3000, 0, 1000),
                                 QTPlgTimeRange64(1000, 1000, 1000)});

        Encode();

        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const auto info = probe(dest);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QLatin1String(c.videoCodec));
        EXPECT_NEAR(info.duration, 2.0, 0.15);
        ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
        EXPECT_NEAR(info.first(QStringLiteral("audio"))->duration, 2.0, 0.15);
        const struct {
            double at; // seconds into the output
            int frame; // of the source
        } looks[] = {{0.2, 105}, {0.8, 120}, {1.2, 30}, {1.8, 45}};
        for (const auto &look : looks)
            EXPECT_NEAR(TestSupport::greyAt(dest, look.at), look.frame, 3) << look.at;
        const QStringList runs = ffmpegRuns();
        ASSERT_EQ(runs.size(), c.twoPass ? 5 : 3) << runs.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(runs.first().contains(QStringLiteral(" -ss 00:00:04.000 -t 00:00:01.000 "))) << runs.first().toStdString();
        EXPECT_TRUE(runs.at(runs.size() - 2).contains(QStringLiteral(" -ss 00:00:01.000 -t 00:00:01.000 ")));
        EXPECT_TRUE(runs.last().contains(QStringLiteral(" -y -f concat -safe 0 -i "))) << runs.last().toStdString();
        EXPECT_TRUE(runs.last().endsWith(QStringLiteral(" -map 0 -c copy ") + dest)) << runs.last().toStdString();
        EXPECT_TRUE(QDir(Framework::SpecialFolder::WorkFolder())
                        .entryList({QStringLiteral("coupe-*"), QStringLiteral("passes-*")}, QDir::Files)
                        .isEmpty());
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(dest).fileName()});
        QFile::remove(dest);
        rows->DeleteAllRows();
    }
}

TEST_F(EncodeTest, CopyOnlyCopiesUnderTheSourcesExtensionAndNeverOntoItself) {
    TestSupport::ScriptedDialogs dialogs;
    w->CopyOnly->setChecked(true);
    const QString cam = source(QStringLiteral("cam.m2ts"), clip(1, QStringLiteral("m2ts")));
    const QString same = source(QStringLiteral("same.mp4"), clip());
    addRow(cam, out + QStringLiteral("/vacances.mp4"));
    TestSupport::writeFile(out + QStringLiteral("/vacances.m2ts"), "an older copy");
    addRow(same, same); // the copy would be the source itself

    Encode();

    QFile a(cam), b(out + QStringLiteral("/vacances.m2ts"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vacances.m2ts")});
    EXPECT_GT(QFileInfo(same).size(), 1000); // untouched
    EXPECT_TRUE(ffmpegRuns().isEmpty());
    EXPECT_EQ(w->ProgressDVD->value(), 0); // copies do not step the bar
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("ligne 2, same.mp4 : la destination est le fichier source de la ligne 2")))
        << dialogs.messages[0].toStdString();
}

TEST_F(EncodeTest, AvchdSourceIsPreMuxedFirstAndItsStreamRemovedAfterwards) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    w->Premux->setChecked(true);
    const QString dest = out + QStringLiteral("/clip.mp4");
    addRow(source(QStringLiteral("00001.m2ts"), clip(1, QStringLiteral("m2ts"))), dest);
    // Another row's source and a note of the user's under the names the
    // pre-mux once wrote beside the destination.
    const QString other = TestSupport::copyClipTo(clip(), dest + QStringLiteral(".ts"));
    const QByteArray otherBytes = TestSupport::readFile(other);
    const QString note = TestSupport::writeFile(dest + QStringLiteral(".meta"), "mes notes");
    addRow(other, out + QStringLiteral("/plain.mp4"));

    Encode();

    const QStringList runs = ffmpegRuns();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].contains(QStringLiteral(" -i ") + out + QStringLiteral("/.vantrelo.premux-"))) << runs[0].toStdString();
    EXPECT_TRUE(runs[0].contains(QStringLiteral(".ts -"))) << runs[0].toStdString();
    EXPECT_TRUE(runs[1].contains(QStringLiteral("clip.mp4.ts"))) << runs[1].toStdString();
    for (const QString &file : {dest, out + QStringLiteral("/plain.mp4")}) {
        const auto info = probe(file);
        ASSERT_TRUE(info.ok) << file.toStdString();
        EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
    }
    EXPECT_EQ(TestSupport::readFile(other), otherBytes);
    EXPECT_EQ(TestSupport::readFile(note), QByteArray("mes notes"));
    // The stream and the control file are gone.
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("clip.mp4.meta"),
                                        QStringLiteral("clip.mp4.ts"), QStringLiteral("plain.mp4")}));
    EXPECT_TRUE(QDir(Framework::SpecialFolder::WorkFolder()).entryList({QStringLiteral("*premux*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
}

// A row the job refuses (its destination is another row's source) is
// refused before any work: no pre-mux runs for it.
TEST_F(EncodeTest, ARefusedRowIsNotPreMuxed) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    w->Premux->setChecked(true);
    const QString other = source(QStringLiteral("autre.mp4"), clip());
    addRow(source(QStringLiteral("00001.m2ts"), clip(1, QStringLiteral("m2ts"))), other);
    addRow(other, out + QStringLiteral("/autre.mp4"), false);

    Encode();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("ligne 1, 00001.m2ts : la destination est le fichier source de la ligne 2")))
        << dialogs.messages[0].toStdString();
    EXPECT_FALSE(readAll(TracePath()).contains(QStringLiteral("tsMuxeR")));
    EXPECT_TRUE(ffmpegRuns().isEmpty());
    EXPECT_EQ(QDir(home().path(QStringLiteral("sources"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("00001.m2ts"), QStringLiteral("autre.mp4")}));
}

TEST_F(EncodeTest, KeepDateGivesTheOutputTheRecordingDateOfTheSideFile) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    setPrefs({{QStringLiteral("KeepDate"), QStringLiteral("True")}});
    const QString mod = source(QStringLiteral("MOV001.MOD"), clip(1, QStringLiteral("mpg")));
    // "V6", then 2011-03-05 09:07, 3 s.
    QByteArray moi(14, '\0');
    qToBigEndian<quint16>(22070, moi.data());
    qToBigEndian<quint16>(2011, moi.data() + 6);
    moi[8] = 3;
    moi[9] = 5;
    moi[10] = 9;
    moi[11] = 7;
    qToBigEndian<quint16>(3000, moi.data() + 12);
    TestSupport::writeFile(home().path(QStringLiteral("sources/MOV001.MOI")), moi);
    const QString other = source(QStringLiteral("autre.mov"), clip());
    addRow(mod, out + QStringLiteral("/MOV001.mp4"));
    addRow(other, out + QStringLiteral("/autre.mp4"), false);

    Encode();

    ASSERT_TRUE(probe(out + QStringLiteral("/MOV001.mp4")).ok);
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/MOV001.mp4")).lastModified(),
              QDateTime(QDate(2011, 3, 5), QTime(9, 7, 3), Qt::LocalTime));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(EncodeTest, AFailingRowBetweenTwoGoodOnesIsNamedAndLeavesNothing) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    setPrefs({{QStringLiteral("KeepDate"), QStringLiteral("True")}});
    const QString c = clip();
    addRow(source(QStringLiteral("a.mov"), c), out + QStringLiteral("/a.mp4"));
    const QString corrupt = TestSupport::writeFile(home().path(QStringLiteral("sources/corrompu.mov")), QByteArray(5000, 'z'));
    addRow(corrupt, out + QStringLiteral("/corrompu.mp4"));
    addRow(source(QStringLiteral("c.mov"), c), out + QStringLiteral("/c.mp4"));
    // The second row's destination held an older output: it is back after the failure.
    TestSupport::writeFile(out + QStringLiteral("/corrompu.mp4"), "older output");
    const QDateTime olderDate = QFileInfo(out + QStringLiteral("/corrompu.mp4")).lastModified();

    Encode();

    EXPECT_TRUE(probe(out + QStringLiteral("/a.mp4")).ok);
    EXPECT_TRUE(probe(out + QStringLiteral("/c.mp4")).ok);
    EXPECT_EQ(readAll(out + QStringLiteral("/corrompu.mp4")), QStringLiteral("older output"));
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/corrompu.mp4")).lastModified(), olderDate); // not dated
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString message = dialogs.messages[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("Conversion : 2 fichiers sur 3 réussis."))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ligne 2, corrompu.mov : ffmpeg a échoué (code 1)"))) << message.toStdString();
    EXPECT_EQ(w->ProgressDVD->value(), 3);
}

TEST_F(EncodeTest, EscapeStopsOnlyTheRunningRowAndDropsItsPartialFile) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    // Paced at real time, so the first row is still running when Escape comes.
    w->otherparam->setText(QStringLiteral("-af arealtime"));
    addRow(source(QStringLiteral("long.mov"), clip(3, QStringLiteral("mp4"), 1, QStringLiteral("long"))), out + QStringLiteral("/long.mp4"));
    addRow(source(QStringLiteral("court.mov"), clip()), out + QStringLiteral("/court.mp4"));
    Escapes escapes;
    pressEscapeAfter(1500, &escapes);

    Encode();

    EXPECT_EQ(escapes.presses, 1);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/long.mp4")));
    EXPECT_TRUE(probe(out + QStringLiteral("/court.mp4")).ok);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, long.mov")))
        << dialogs.messages[0].toStdString();
}

TEST_F(EncodeTest, SourcesAndEarlierOutputsAreNeverReplaced) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    const QString c = clip();
    const QString own = source(QStringLiteral("own.mp4"), c);
    const QString first = source(QStringLiteral("first.mov"), c);
    const QString hostile = source(QStringLiteral("a\"$(touch pwned)`b.mov"), c);
    const QByteArray ownBytes = readAll(own).toLatin1();
    addRow(own, own);                                            // 1: onto itself
    addRow(first, out + QStringLiteral("/same.mp4"));            // 2: converts
    addRow(hostile, out + QStringLiteral("/same.mp4"));          // 3: same output as row 2
    addRow(hostile, first);                                      // 4: onto row 2's source
    addRow(hostile, out + QStringLiteral("/a\"$(touch pwned)`b.mp4")); // 5: converts, runs nothing

    Encode();

    EXPECT_EQ(readAll(own).toLatin1(), ownBytes);
    EXPECT_TRUE(probe(first).ok);
    EXPECT_TRUE(probe(out + QStringLiteral("/same.mp4")).ok);
    EXPECT_TRUE(probe(out + QStringLiteral("/a\"$(touch pwned)`b.mp4")).ok);
    EXPECT_EQ(ffmpegRuns().size(), 2);
    for (const QString &folder : {QDir::currentPath(), home().home(), home().path(QStringLiteral("sources")), out})
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/pwned"))) << folder.toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString m = dialogs.messages[0];
    EXPECT_TRUE(m.startsWith(QStringLiteral("Conversion : 2 fichiers sur 5 réussis."))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 1, own.mp4 : la destination est le fichier source de la ligne 1")));
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 3, a\"$(touch pwned)`b.mov : la destination est le fichier que la ligne 2 vient d'écrire")));
    EXPECT_TRUE(m.contains(QStringLiteral("ligne 4, a\"$(touch pwned)`b.mov : la destination est le fichier source de la ligne 2")));
}

TEST_F(EncodeTest, NoTickedRowTouchesNothing) {
    TestSupport::ScriptedDialogs dialogs;
    addRow(source(QStringLiteral("a.mov"), clip()), out + QStringLiteral("/a.mp4"), false);
    QFile::remove(TracePath());

    Encode();

    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(ffmpegRuns().isEmpty());
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    EXPECT_EQ(w->ProgressDVD->maximum(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(readAll(TracePath()).contains(QStringLiteral("Conversion")));
}

TEST_F(EncodeTest, ProgramIsChosenOnceFromTheContainerAndThePreference) {
    const QString ffmpeg = Framework::ShellPath(tools->path() + QStringLiteral("/ffmpeg"));
    const QString ffmpeg64 = Framework::ShellPath(tools->path() + QStringLiteral("/ffmpeg64"));
    const QString dv = Framework::ShellPath(tools->path() + QStringLiteral("/ffmpegdv"));
    EXPECT_EQ(EncodeProgram(QStringLiteral("DV")), ffmpeg);
    setPrefs({{QStringLiteral("compresseur"), QStringLiteral("1")}});
    EXPECT_EQ(EncodeProgram(QStringLiteral("MP4")), ffmpeg64);
    EXPECT_EQ(EncodeProgram(QStringLiteral("DV")), ffmpeg64); // no ffmpegdv in the folder
    TestSupport::writeFile(tools->path() + QStringLiteral("/ffmpegdv"), "#!/bin/sh\n");
    EXPECT_EQ(EncodeProgram(QStringLiteral("dv")), dv);
    setPrefs({{QStringLiteral("compresseur"), QStringLiteral("0")}});
    EXPECT_EQ(EncodeProgram(QStringLiteral("DV")), ffmpeg);
}

TEST_F(EncodeTest, ImportedRowsConvertWithTheirOwnRecords) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    w->Premux->setChecked(true);
    w->EditField2->setText(Framework::ShellPath(out));
    ClipSpec twoTracks;
    twoTracks.width = 160;
    twoTracks.height = 120;
    twoTracks.duration = 1;
    twoTracks.container = QStringLiteral("m2ts");
    twoTracks.audioStreams = 2;
    twoTracks.name = QStringLiteral("twotracks");
    Import_videofile(source(QStringLiteral("00001.m2ts"), TestSupport::makeClip(twoTracks)));
    Import_videofile(source(QStringLiteral("plain.mov"), clip()));
    ASSERT_EQ(rows->ListCount(), 2);
    EXPECT_GT(rows->Info(0).AudioLastIndex, 0); // the maps of the chosen streams are written

    Encode();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 2; ++i) {
        const auto info = probe(Framework::FromShellPath(rows->DestinationPath(i)));
        ASSERT_TRUE(info.ok) << rows->DestinationPath(i).toStdString();
        EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("mpeg4"));
        EXPECT_EQ(info.count(QStringLiteral("audio")), 1);
    }
}

namespace {

// The first `percent` of a clip's bytes, as a download stopped midway leaves
// it: its index at the front still gives the whole length.
QString truncatedCopy(const QString &clip, const QString &destination, int percent) {
    const QByteArray bytes = TestSupport::readFile(clip);
    return TestSupport::writeFile(destination, bytes.left(bytes.size() * percent / 100));
}

// A 3 s clip with its index at the front, as a web download has it.
QString indexFirstClip() {
    ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.duration = 3;
    spec.name = QStringLiteral("faststart");
    spec.extraOutputOptions = {QStringLiteral("-movflags"), QStringLiteral("+faststart")};
    return TestSupport::makeClip(spec);
}

} // namespace

// ffmpeg ends with 0 on a source cut short and on a cut beyond the end of
// the source: the first result is kept and named with its length in the one
// summary, the second, without a single frame, fails and is not left.
TEST_F(EncodeTest, ShortResultsAreKeptWithAWarningAndFramelessOnesFail) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    const QString download = truncatedCopy(indexFirstClip(), home().path(QStringLiteral("sources/téléchargement.mp4")), 40);
    ASSERT_NEAR(probe(download).duration, 3.0, 0.1); // the index still says 3 s
    addRow(download, out + QStringLiteral("/téléchargement.mp4"));
    // A cut stored on a longer source, which was replaced by a 1 s one.
    const int cut = addRow(source(QStringLiteral("remplacé.mov"), clip()), out + QStringLiteral("/remplacé.mp4"));
    rows->SetCutRanges(cut, {QTPlgTimeRange64(5000, 2000, 1000)});
    TestSupport::writeFile(out + QStringLiteral("/remplacé.mp4"), "older output");
    addRow(source(QStringLiteral("entier.mov"), clip()), out + QStringLiteral("/entier.mp4"));

    Encode();

    const auto kept = probe(out + QStringLiteral("/téléchargement.mp4"));
    ASSERT_TRUE(kept.ok);
    EXPECT_LT(kept.duration, 2.0);
    EXPECT_TRUE(probe(out + QStringLiteral("/entier.mp4")).ok);
    EXPECT_EQ(readAll(out + QStringLiteral("/remplacé.mp4")), QStringLiteral("older output")); // the older file is back
    EXPECT_EQ(leftovers().size(), 3);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString message = dialogs.messages[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral(
        "Conversion : 2 fichiers sur 3 réussis, dont 1 terminé avec un avertissement.\n\n"
        "Terminé avec un avertissement (fichier conservé) :\n"
        "ligne 1, téléchargement.mp4 : le fichier écrit dure 1,")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral(" s au lieu de 3,0 s (source incomplète ou abîmée ?)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("En échec :\nligne 2, remplacé.mov : le fichier écrit ne contient aucune image")))
        << message.toStdString();
}

// A copy is the whole source: a download stopped midway is copied, and said
// to be shorter than its index claims.
TEST_F(EncodeTest, ACopyOfATruncatedDownloadIsKeptWithAWarning) {
    TestSupport::ScriptedDialogs dialogs;
    w->CopyOnly->setChecked(true);
    const QString download = truncatedCopy(indexFirstClip(), home().path(QStringLiteral("sources/film.mp4")), 40);
    addRow(download, out + QStringLiteral("/film.mov"));

    Encode();

    EXPECT_EQ(TestSupport::readFile(out + QStringLiteral("/film.mp4")), TestSupport::readFile(download));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral(
        "Conversion : 1 fichier sur 1 réussi, dont 1 terminé avec un avertissement.\n\n"
        "Terminé avec un avertissement (fichier conservé) :\nligne 1, film.mp4 : le fichier écrit dure ")))
        << dialogs.messages[0].toStdString();
}

// The temporary names beside a file stay within the file system's limit:
// a 240-byte name converts over an older output, and copies over an older
// copy.
TEST_F(EncodeTest, AVeryLongNameConvertsAndCopiesOverAnOlderFile) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    // 2-byte letters too: the limit counts bytes.
    const QString stem = QString(60, QChar(0xE9)) + QString(116, QLatin1Char('n'));
    ASSERT_EQ(QFile::encodeName(stem + QStringLiteral(".mp4")).size(), 240);
    const QString converted = out + QLatin1Char('/') + stem + QStringLiteral(".mp4");
    const QString copied = out + QLatin1Char('/') + stem + QStringLiteral(".mov");
    TestSupport::writeFile(converted, "older output");
    TestSupport::writeFile(copied, "older copy");
    const QString src = source(QStringLiteral("court.mov"), clip(1, QStringLiteral("mov")));
    addRow(src, converted);

    Encode();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(probe(converted).ok);

    w->CopyOnly->setChecked(true);
    Encode();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TestSupport::readFile(copied), TestSupport::readFile(src));
    EXPECT_EQ(leftovers().size(), 2);
}

// A logout or `kill` during a batch: the running row is stopped, no further
// row starts (no ffmpeg started only to be killed), and the summary says the
// batch was stopped.
TEST_F(EncodeTest, SigtermDuringAThreeRowBatchStartsNoFurtherRow) {
    TestSupport::ScriptedDialogs dialogs;
    manual(QStringLiteral("MPEG-4"), QStringLiteral("AAC"), QStringLiteral("MP4"));
    // Paced at real time, so the first row is still running when the signal comes.
    w->otherparam->setText(QStringLiteral("-af arealtime"));
    const QString c = clip(3, QStringLiteral("mp4"), 1, QStringLiteral("long"));
    for (const char *name : {"un", "deux", "trois"})
        addRow(source(QString::fromLatin1(name) + QStringLiteral(".mov"), c), out + QStringLiteral("/%1.mp4").arg(QString::fromLatin1(name)));
    TestSupport::writeFile(out + QStringLiteral("/un.mp4"), "older output");
    Startup::_QuitOnSignals();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    TestSupport::WhenModal([clock](QWidget *) {
        if (clock->elapsed() < 1200)
            return false;
        ::kill(::getpid(), SIGTERM);
        return true;
    });

    Encode();

    const bool quitting = Framework::QuitRequested();
    // This program goes on: forget the request and let event loops run again.
    Framework::ForgetQuitRequest();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    EXPECT_TRUE(quitting);
    EXPECT_EQ(ffmpegRuns().size(), 1);
    EXPECT_EQ(readAll(out + QStringLiteral("/un.mp4")), QStringLiteral("older output"));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("un.mp4")});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const QString log = readAll(TracePath());
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Conversion arrêtée à la fermeture du programme : 0 fichier sur 3 réussi.\n\n"
        "Arrêté ou non commencé à la fermeture du programme :\nligne 1, un.mov\nligne 2, deux.mov\nligne 3, trois.mov")))
        << log.right(1500).toStdString();
}
