// Importing real generated clips: the rows they make, the folder, dialog and
// drop commands, and files that are no media at all.

#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"
#include "support/hostile.h"
#include "support/importedrows.h"

#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "medialist/addpicture.h"
#include "medialist/cameraimport.h"
#include "medialist/import.h"
#include "medialist/importrun.h"
#include "medialist/joblistview.h"
#include "medialist/mediasummary.h"
#include "medialist/rowwindows.h"
#include "qtkit/movie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::ClipSpec;
using TestSupport::makeClip;

namespace {

class ImportTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        w = openWindow();
        rows = w->ListBox1->Rows();
        // Outputs beside their sources unless a test says otherwise.
        w->CheckBox1->setChecked(true);
    }
    // A fresh folder inside the test's home.
    QString folder(const QString &name) {
        const QString path = home().path(name);
        QDir().mkpath(path);
        return path;
    }
    Window1 *w = nullptr;
    FileListModel *rows = nullptr;
};

// Message boxes answered, the file dialog left to the real one, while it lives.
struct RealFileDialog {
    Framework::Script answers;
    Framework::Script *previous = Framework::CurrentScript();
    RealFileDialog() {
        answers.msgBox = [](const QString &) {};
        answers.ask = [](const QString &) { return QMessageBox::Cancel; };
        Framework::SetScript(&answers);
    }
    ~RealFileDialog() { Framework::SetScript(previous); }
    RealFileDialog(const RealFileDialog &) = delete;
    RealFileDialog &operator=(const RealFileDialog &) = delete;
};

// What one kind of source gives its row.
struct SourceCase {
    const char *label;
    ClipSpec spec;
    int width, height;
    int audioLast, subtitleLast, videoLast;
    int thumbWidth;
    bool rateKnown; // mediainfo gives no frame rate for a short transport stream
};

} // namespace

TEST_F(ImportTest, RealClipsMakeCompleteRows) {
    auto spec = [](const char *container, int w, int h, int audio, bool subtitle) {
        ClipSpec s;
        s.container = QString::fromLatin1(container);
        s.width = w;
        s.height = h;
        s.audioStreams = audio;
        s.subtitle = subtitle;
        return s;
    };
    const SourceCase cases[] = {
        {"mp4, one video and one audio", spec("mp4", 320, 180, 1, false), 320, 180, 0, -1, 0, 112, true},
        {"mkv, two audio and a subtitle", spec("mkv", 320, 240, 2, true), 320, 240, 1, 0, 0, 84, true},
        {"mov without audio", spec("mov", 320, 240, 0, false), 320, 240, -1, -1, 0, 84, true},
        {"ts, one of each", spec("ts", 320, 180, 1, false), 320, 180, 0, -1, 0, 112, false},
        {"avi", spec("avi", 320, 240, 1, false), 320, 240, 0, -1, 0, 84, true},
    };
    for (const SourceCase &c : cases) {
        SCOPED_TRACE(c.label);
        const QString clip = makeClip(c.spec);
        ASSERT_FALSE(clip.isEmpty());
        const int before = rows->ListCount();
        Module1::Import_videofile(clip);
        ASSERT_EQ(rows->ListCount(), before + 1);
        const FileListRow &r = rows->Row(rows->LastIndex());
        EXPECT_TRUE(r.Ticked);
        EXPECT_EQ(r.SourcePath, Framework::ShellPath(clip));
        EXPECT_EQ(r.DestinationPath,
                  QFileInfo(clip).absolutePath() + QLatin1Char('/') + QFileInfo(clip).completeBaseName() + QLatin1Char('.') +
                      w->Extension->currentText());
        EXPECT_EQ(r.Thumbnail.height(), 64);
        EXPECT_EQ(r.Thumbnail.width(), c.thumbWidth);
        EXPECT_EQ(r.RowGuid.size(), 36);
        EXPECT_EQ(r.Info.Guid, r.RowGuid);
        EXPECT_EQ(r.Info.SourceWidth, c.width);
        EXPECT_EQ(r.Info.SourceHeight, c.height);
        EXPECT_EQ(r.Info.TargetWidth, c.width);
        EXPECT_EQ(r.Info.TargetHeight, c.height);
        EXPECT_TRUE(r.Info.KeepAspect);
        EXPECT_NEAR(r.Info.DurationMs, 2000, 150);
        if (c.rateKnown) {
            EXPECT_NEAR(r.Info.FrameRate, 25, 0.01);
        }
        EXPECT_DOUBLE_EQ(r.Info.PixelAspect, 1.0);
        EXPECT_NEAR(r.Info.DisplayAspect, double(c.width) / c.height, 0.01);
        EXPECT_EQ(r.Info.VideoBitrate, -1);
        EXPECT_EQ(r.Info.AudioLastIndex, c.audioLast);
        EXPECT_EQ(r.AudioStreams.size(), c.audioLast + 1);
        EXPECT_EQ(r.Info.SubtitleLastIndex, c.subtitleLast);
        EXPECT_EQ(r.SubtitleStreams.size(), c.subtitleLast + 1);
        EXPECT_EQ(r.Info.VideoLastIndex, c.videoLast);
        EXPECT_EQ(r.Info.AudioStream, 0);
        EXPECT_EQ(r.Info.SubtitleStream, -1);
        EXPECT_EQ(r.Info.VideoStream, 0);
        EXPECT_EQ(r.Info.VideoStreamID, Module1::StreamID(r.VideoStreams.value(0)));
        EXPECT_EQ(r.Info.AudioStreamID, Module1::StreamID(r.AudioStreams.value(0)));
        EXPECT_TRUE(r.CutRanges.isEmpty());
        for (const QString &a : r.AudioStreams)
            EXPECT_FALSE(a.contains(QStringLiteral(", Language= ()"))) << a.toStdString();
        if (c.audioLast == 0) {
            EXPECT_EQ(Framework::Text::CountFields(r.MediaSummary, QStringLiteral("*")), 29);
        }
    }
}

// The fields of a missing kind stay empty in their places: a file of sound
// only has no size, and its audio fields are where a reader looks for them.
TEST_F(ImportTest, SoundOnlyFileHasNoPictureSize) {
    const QString file = TestSupport::soundOnlyFile(folder(QStringLiteral("media")));
    Module1::Import_videofile(file);
    ASSERT_EQ(rows->ListCount(), 1);
    const FileListRow &r = rows->Row(0);
    EXPECT_EQ(r.Info.SourceWidth, 0);
    EXPECT_EQ(r.Info.SourceHeight, 0);
    EXPECT_EQ(r.Info.VideoLastIndex, -1);
    EXPECT_EQ(r.Info.AudioLastIndex, 0);
    EXPECT_DOUBLE_EQ(r.Info.PixelAspect, 1.0);
    EXPECT_EQ(MediaSummary::Field(r.MediaSummary, MediaSummary::AudioFormat), QStringLiteral("AAC"));
    EXPECT_TRUE(MediaSummary::Field(r.MediaSummary, MediaSummary::VideoFormat).trimmed().isEmpty());
    EXPECT_NEAR(r.Info.DurationMs, 2000, 100);
}

// A 16:9 camcorder picture (720 x 576, pixels 64:45) in a file named with
// accents, imported by a program started under LANG=C: mediainfo still reads
// it, so the row keeps its pixel and display aspects.
TEST_F(ImportTest, AccentedNameUnderACLocaleKeepsItsAspect) {
    TestSupport::ScopedEnv all("LC_ALL", nullptr);
    TestSupport::ScopedEnv ctype("LC_CTYPE", nullptr);
    TestSupport::ScopedEnv lang("LANG", "C");
    ClipSpec spec;
    spec.width = 720;
    spec.height = 576;
    spec.duration = 1;
    spec.audioStreams = 0;
    spec.extraVideoFilter = QStringLiteral("setsar=64/45");
    spec.name = QStringLiteral("camescope_169");
    const QString clip = makeClip(spec);
    const int index = TestSupport::importCopy(clip, folder(QStringLiteral("Vidéos")), QStringLiteral("Fête à Noël été.mp4"));
    ASSERT_GE(index, 0);
    const FileListRow &r = rows->Row(index);
    EXPECT_EQ(r.Info.SourceWidth, 720);
    EXPECT_NEAR(r.Info.PixelAspect, 64.0 / 45, 0.01);
    EXPECT_NEAR(r.Info.DisplayAspect, 16.0 / 9, 0.01);
}

// Quick import: the crossed box, the placeholder and an all-zero record, but
// the stream lists in full.
TEST_F(ImportTest, QuickImportSkipsTheProbes) {
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("FastOpen"), QStringLiteral("True")}}));
    Module1::Import_videofile(makeClip());
    ASSERT_EQ(rows->ListCount(), 1);
    const FileListRow &r = rows->Row(0);
    EXPECT_EQ(r.MediaSummary, MediaSummary::Placeholder);
    EXPECT_EQ(r.Thumbnail.size(), QSize(112, 64));
    EXPECT_EQ(r.Thumbnail.pixelColor(56, 10), QColor(Qt::black));
    EXPECT_EQ(r.Thumbnail.pixelColor(56, 32).red(), 255);
    EXPECT_EQ(r.Info.SourceWidth, 0);
    EXPECT_DOUBLE_EQ(r.Info.PixelAspect, 1.0);
    EXPECT_EQ(r.AudioStreams.size(), 1);
    EXPECT_EQ(r.VideoStreams.size(), 1);

    // With Shift held, ffmpeg's own description.
    TestSupport::ScriptedDialogs dialogs;
    dialogs.modifiers = Qt::ShiftModifier;
    Module1::Import_videofile(makeClip());
    EXPECT_EQ(MediaSummary::Field(rows->MediaSummary(1), 2), QStringLiteral("320"));
    EXPECT_EQ(MediaSummary::Field(rows->MediaSummary(1), 3), QStringLiteral("240"));
}

// Files that are no media: each is passed over or becomes a row of nothing;
// none crashes and none runs anything.
TEST_F(ImportTest, BadInputIsPassedOverOrImportedHarmlessly) {
    const QString folder = this->folder(QStringLiteral("bad"));
    const QString clip = makeClip();
    QByteArray noise(64 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QFile whole(clip);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray head = whole.read(whole.size() / 3);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/tube.mp4")).constData(), 0600), 0);

    struct Case {
        const char *name;
        QString path;
        bool row;
    };
    const Case cases[] = {
        {"missing", folder + QStringLiteral("/absent.mp4"), false},
        {"zero length", TestSupport::writeFile(folder + QStringLiteral("/vide.mp4"), QByteArray()), false},
        {"a folder", folder, false},
        {"a FIFO", folder + QStringLiteral("/tube.mp4"), false},
        {"random bytes", TestSupport::writeFile(folder + QStringLiteral("/bruit.mov"), noise), true},
        {"a third of a clip", TestSupport::writeFile(folder + QStringLiteral("/coupé.mp4"), head), true},
        {"hostile name", TestSupport::copyClipTo(clip, folder + QStringLiteral("/a\"$(touch pwned)`touch pwned2` été.mp4")),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rows->ListCount();
        Module1::Import_videofile(c.path);
        EXPECT_EQ(rows->ListCount(), before + (c.row ? 1 : 0));
        if (c.row) {
            EXPECT_EQ(rows->SourcePath(rows->LastIndex()), Framework::ShellPath(c.path));
        }
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(QDir::home().filePath(QStringLiteral("pwned2"))));
    // The hostile file was really probed.
    EXPECT_EQ(rows->Info(rows->LastIndex()).SourceWidth, 320);
    // Random bytes: a row with nothing known.
    EXPECT_EQ(rows->Info(0).SourceWidth, 0);
}

// A folder's files are taken one level deep by the extension rules, in name order.
TEST_F(ImportTest, FolderImportFollowsTheExtensionRules) {
    const QString clip = makeClip();
    const QString folder = this->folder(QStringLiteral("cartes"));
    for (const char *name : {"e.vob", "a.MOV", "b.avi", "c.ts", "d.m2t", "noext", "sub/f.mov"}) {
        QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).absolutePath());
        TestSupport::copyClipTo(clip, folder + QLatin1Char('/') + QLatin1String(name));
    }
    // The "._" companions a Mac leaves beside each file are no videos.
    for (const char *junk : {"._a.MOV", "._b.avi"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(junk));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x05'));
    }
    struct Case {
        const char *popup;
        QStringList names;
    };
    const Case cases[] = {
        {"Automatique", {"a.MOV", "c.ts", "e.vob"}},
        {"AVI", {"b.avi"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.popup);
        rows->DeleteAllRows();
        w->PopupMenu1->setCurrentIndex(w->PopupMenu1->findText(QString::fromLatin1(c.popup)));
        ASSERT_GE(w->PopupMenu1->currentIndex(), 0);
        TestSupport::ScriptedDialogs dialogs;
        dialogs.folders << folder;
        Module1::import_dir();
        Module1::ImportRun::WaitForEnd();
        QStringList got;
        for (int i = 0; i < rows->ListCount(); ++i)
            got << QFileInfo(Framework::FromShellPath(rows->SourcePath(i))).fileName();
        EXPECT_EQ(got, c.names);
        EXPECT_FALSE(w->ProgressDVD->isVisible());
        EXPECT_EQ(w->ProgressDVD->maximum(), c.names.size());
        EXPECT_EQ(w->ProgressDVD->value(), c.names.size());
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// Thousands of files that are no video: none is probed, nothing is added.
TEST_F(ImportTest, FolderOfThousandsOfOtherFilesAddsNothing) {
    const QString folder = this->folder(QStringLiteral("documents"));
    for (int i = 0; i < 3000; ++i)
        TestSupport::writeFile(folder + QStringLiteral("/note%1.txt").arg(i), "x");
    TestSupport::ScriptedDialogs dialogs;
    dialogs.folders << folder;
    QElapsedTimer t;
    t.start();
    Module1::import_dir();
    Module1::ImportRun::WaitForEnd();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(rows->ListCount(), 0);
    EXPECT_EQ(w->ProgressDVD->maximum(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(ImportRules, FolderAcceptanceIsAPieceOfTheExtensionText) {
    struct Case {
        const char *name;
        int index;
        const char *popup;
        bool accepted;
    };
    const Case cases[] = {
        {"clip.mov", 0, "Automatique", true},  {"CLIP.MTS", 0, "Automatique", true},
        {"a.ts", 0, "Automatique", true},      {"a.mp", 0, "Automatique", true},
        {"a.avi", 0, "Automatique", false},    {"a.m2ts", 0, "Automatique", false},
        {"a.wmv", 0, "Automatique", false},    {"noext", 0, "Automatique", false},
        {"clip.avi", 2, "AVI", true},          {"CLIP.AVI", 2, "AVI", true},
        {"clip.mov", 2, "AVI", false},         {"clip.mp4", 3, "MP4", true},
        {"clip.mp4.txt", 3, "MP4", false},     {"x.automatique", 0, "Automatique", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Module1::AcceptedInFolder(QString::fromLatin1(c.name), c.index, QString::fromLatin1(c.popup)),
                  c.accepted)
            << c.name << " / " << c.popup;
}

// The open dialog's files arrive in its order; the list repaints after each
// file, while the import still holds the event loop.
TEST_F(ImportTest, DialogImportKeepsTheOrderAndRepaintsBetweenFiles) {
    const QString folder = this->folder(QStringLiteral("choix"));
    const QString clip = makeClip();
    const QStringList files = {TestSupport::copyClipTo(clip, folder + QStringLiteral("/z.mp4")),
                               TestSupport::copyClipTo(clip, folder + QStringLiteral("/a.mp4")),
                               TestSupport::copyClipTo(clip, folder + QStringLiteral("/m.mp4"))};
    w->show();
    for (int i = 0; i < 100 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    int paints = 0;
    struct PaintCounter : QObject {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    w->ListBox1->viewport()->installEventFilter(&counter);
    TestSupport::ScriptedDialogs dialogs;
    dialogs.openFiles << files;
    Module1::import_file();
    Module1::ImportRun::WaitForEnd();
    w->ListBox1->viewport()->removeEventFilter(&counter);
    ASSERT_EQ(rows->ListCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows->SourcePath(i), Framework::ShellPath(files.at(i)));
    EXPECT_GE(paints, 3);
    EXPECT_EQ(w->ProgressDVD->maximum(), 3);
    EXPECT_FALSE(w->ProgressDVD->isVisible());
    EXPECT_EQ(dialogs.captions.value(0), QStringLiteral("Importer des séquences vidéos"));

    // A cancelled dialog adds nothing.
    Module1::import_file();
    Module1::ImportRun::WaitForEnd();
    EXPECT_EQ(rows->ListCount(), 3);
}

// The real file dialog says "Importer" and "Annuler" on its buttons and opens
// in the user's videos folder, else in the home folder; what is chosen in it
// is imported.
TEST_F(ImportTest, FileDialogSaysImporterAndOpensInTheVideosFolder) {
    const QString clip = makeClip();
    const RealFileDialog real;

    const QString videos = home().path(QStringLiteral("Videos"));
    ASSERT_EQ(Framework::SpecialFolder::Movies(), videos);
    for (const bool hasVideos : {false, true}) {
        SCOPED_TRACE(hasVideos ? "with a videos folder" : "without one");
        if (hasVideos)
            QDir().mkpath(videos);
        ASSERT_EQ(QFileInfo(videos).isDir(), hasVideos);
        const QString start = hasVideos ? videos : QDir::homePath();
        const QString chosen = TestSupport::copyClipTo(clip, start + QStringLiteral("/choisi %1.mp4").arg(hasVideos));
        QString title, folder;
        QStringList buttons;
        TestSupport::WhenModal([&](QWidget *shown) {
            auto *dialog = qobject_cast<QFileDialog *>(shown);
            if (!dialog)
                return false;
            title = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            for (const QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->isVisible())
                    buttons << b->text();
            // Typed as a user would: the name field has the focus, and a
            // selection set meanwhile would not reach it.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(QFileInfo(chosen).fileName());
            // A name not found there would open a warning inside accept().
            if (name && QFileInfo::exists(QDir(folder).filePath(name->text())))
                static_cast<QDialog *>(dialog)->accept(); // the file dialog's own accept reads the name
            else
                dialog->reject();
            return true;
        });
        const int before = rows->ListCount();
        Module1::import_file();
        Module1::ImportRun::WaitForEnd();
        EXPECT_EQ(title, QStringLiteral("Importer des séquences vidéos"));
        EXPECT_EQ(folder, start);
        EXPECT_TRUE(buttons.contains(QStringLiteral("Importer"))) << buttons.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(buttons.contains(QStringLiteral("Annuler"))) << buttons.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(rows->ListCount(), before + 1);
        EXPECT_EQ(rows->SourcePath(before), Framework::ShellPath(chosen));
    }
}

// Several files chosen together in the real dialog, one holding double
// quotes (the dialog writes the chosen names in its name field, each in
// double quotes): each file still becomes its row.
TEST_F(ImportTest, SeveralChosenFilesOneWithDoubleQuotes) {
    const QString clip = makeClip();
    const RealFileDialog real;
    const QString videos = folder(QStringLiteral("Videos"));
    const QStringList names = {QStringLiteral("a.mp4"), QStringLiteral("b \"entre\" c.mp4"), QStringLiteral("d.mp4")};
    for (const QString &name : names)
        TestSupport::copyClipTo(clip, videos + QLatin1Char('/') + name);
    TestSupport::WhenModal([&](QWidget *shown) {
        auto *dialog = qobject_cast<QFileDialog *>(shown);
        if (!dialog)
            return false;
        auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        if (!list || list->model()->rowCount(list->rootIndex()) < names.size())
            return false; // the folder is still being read
        // Chosen with the mouse: the list has the focus, the name field follows.
        list->setFocus();
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            list->selectionModel()->select(list->model()->index(row, 0, list->rootIndex()),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Importer") && b->isEnabled())
                b->click();
        if (dialog->isVisible())
            dialog->reject();
        return true;
    });
    Module1::import_file();
    Module1::ImportRun::WaitForEnd();
    QStringList got;
    for (int i = 0; i < rows->ListCount(); ++i)
        got << QFileInfo(Framework::FromShellPath(rows->SourcePath(i))).fileName();
    got.sort();
    EXPECT_EQ(got, names);
}

// Two folders and a file dropped: "Dossier" twice, one row, the window enabled again.
TEST_F(ImportTest, DropTakesFilesAndRefusesFolders) {
    const QString clip = makeClip();
    const QString f1 = folder(QStringLiteral("d1"));
    const QString f2 = folder(QStringLiteral("d2"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(f1), QUrl::fromLocalFile(clip), QUrl::fromLocalFile(f2)});
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    TestSupport::ScriptedDialogs dialogs;
    w->Event_DropObject(&drop);
    Module1::ImportRun::WaitForEnd();
    EXPECT_EQ(dialogs.messages, QStringList({QStringLiteral("Dossier"), QStringLiteral("Dossier")}));
    ASSERT_EQ(rows->ListCount(), 1);
    EXPECT_EQ(rows->SourcePath(0), Framework::ShellPath(clip));
    EXPECT_TRUE(w->ListBox1->isEnabled());
    EXPECT_TRUE(w->GroupBox3->isEnabled());

    // Something that is not a local file first: nothing happens.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.invalid/a.mp4"))});
    QDropEvent webDrop(QPointF(300, 300), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    w->Event_DropObject(&webDrop);
    EXPECT_EQ(rows->ListCount(), 1);
}

// A text file dropped with a clip: the drag is taken for the clip, and the
// text file is passed over with a trace line instead of becoming a row.
TEST_F(ImportTest, DropSkipsFilesOfNoAcceptedType) {
    const QString clip = makeClip();
    const QString notes = home().path(QStringLiteral("notes.txt"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("à monter demain\n");
    }
    const QString named = TestSupport::copyClipTo(clip, home().path(QStringLiteral("clip.MP4.txt")));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(clip), QUrl::fromLocalFile(named)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    TestSupport::ScriptedDialogs dialogs;
    QCoreApplication::sendEvent(w, &drop);
    Module1::ImportRun::WaitForEnd();
    ASSERT_EQ(rows->ListCount(), 1);
    EXPECT_EQ(rows->SourcePath(0), Framework::ShellPath(clip));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    QFile log(Module1::TracePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString trace = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(trace.contains(QStringLiteral("non importé : ") + notes)) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("non importé : ") + named));

    // A drag of text files alone is refused at the door.
    QMimeData onlyNotes;
    onlyNotes.setUrls({QUrl::fromLocalFile(notes)});
    QDragEnterEvent refused(QPoint(300, 300), Qt::CopyAction, &onlyNotes, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// Files dragged from another program come through the window system to the
// widget under the pointer: over the job list, over the settings and over the
// player, the drop imports them.
TEST_F(ImportTest, FilesDroppedAnywhereOnTheWindowAreImported) {
    const QString clip = makeClip();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QWindow *window = w->windowHandle();
    ASSERT_NE(window, nullptr);
    const struct {
        const char *over;
        QWidget *widget;
    } places[] = {{"la liste", w->ListBox1->viewport()}, {"les réglages", w->Codec_video}, {"la fenêtre", w}};
    int expected = 0;
    for (const auto &place : places) {
        SCOPED_TRACE(place.over);
        const QString file = TestSupport::copyClipTo(clip, home().path(QStringLiteral("glissés/%1.mp4").arg(expected)));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = window->mapFromGlobal(place.widget->mapToGlobal(place.widget->rect().center()));
        // Sent to the window, as the window system hands them over: the
        // window finds the widget under the pointer.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        EXPECT_TRUE(drop.isAccepted());
        Module1::ImportRun::WaitForEnd();
        ++expected;
        ASSERT_EQ(rows->ListCount(), expected);
        EXPECT_EQ(rows->SourcePath(expected - 1), Framework::ShellPath(file));
    }
}

// Destination: the source's folder, or the typed folder with one "/" before the name.
TEST_F(ImportTest, DestinationFollowsTheWindowAtImportTime) {
    const QString clip = makeClip();
    w->Extension->setCurrentIndex(w->Extension->findText(QStringLiteral("MKV")));
    ASSERT_EQ(w->Extension->currentText(), QStringLiteral("MKV"));
    w->CheckBox1->setChecked(false);
    struct Case {
        const char *folder;
        const char *expected;
    };
    const Case cases[] = {
        {"/sorties/", "/sorties/"},
        {"/", "/"},
        {"/a///b", "/a//b/"},
    };
    const QString name = QFileInfo(clip).completeBaseName() + QStringLiteral(".MKV");
    for (const Case &c : cases) {
        w->EditField2->setText(QString::fromLatin1(c.folder));
        Module1::Import_videofile(clip);
        EXPECT_EQ(rows->DestinationPath(rows->LastIndex()), QString::fromLatin1(c.expected) + name) << c.folder;
    }
    // The name comes from the mask, read at import time.
    w->Change_name->setText(QStringLiteral("%S_%C"));
    w->EditField2->setText(QStringLiteral("/sorties"));
    Module1::Import_videofile(clip);
    EXPECT_EQ(rows->DestinationPath(rows->LastIndex()),
              QStringLiteral("/sorties/") + QFileInfo(clip).completeBaseName() + QStringLiteral("_MPEG-4.MKV"));
}

// A row costs one mediainfo run: naming the output asks nothing again, and
// what it is given instead is exactly what mediainfo would answer.
TEST_F(ImportTest, NoProbeRunsTwiceForTheSameAnswer) {
    for (const char *container : {"mp4", "mkv", "ts", "mpg", "dv"}) {
        SCOPED_TRACE(container);
        ClipSpec spec;
        spec.container = QString::fromLatin1(container);
        if (spec.container == QLatin1String("dv")) {
            spec.width = 720;
            spec.height = 576;
        }
        const QString clip = makeClip(spec);
        const Module1::MadeRow made = Module1::MakeRow(Framework::ShellPath(clip));
        EXPECT_EQ(made.knownAnswers.size(), Module1::ImportQueries().size());
        for (const auto &[templ, answer] : made.knownAnswers)
            EXPECT_EQ(answer, Module1::get_mediainfo(clip, templ)) << templ.toStdString();
    }
    QFile::remove(Module1::TracePath());
    Module1::Import_videofile(makeClip());
    QFile log(Module1::TracePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // One run for the whole row; every query then reads its answer.
    EXPECT_EQ(text.count(QStringLiteral(" --Inform=")), 1);
    EXPECT_EQ(text.count(QStringLiteral("(déjà lu)")), 9);
}

namespace {

// Thirty short files in a folder of the test's home, in name order.
QStringList thirtyFiles(const QString &folder) {
    ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.duration = 1.0;
    const QString clip = makeClip(spec);
    QStringList files;
    for (int i = 0; i < 30; ++i)
        files << TestSupport::copyClipTo(clip, folder + QStringLiteral("/f%1.mp4").arg(i, 2, 10, QLatin1Char('0')));
    return files;
}

} // namespace

// A folder import leaves the window alive: the event loop runs throughout,
// and each row shows as soon as it is made.
TEST_F(ImportTest, TheWindowStaysAliveDuringAnImportOfThirtyFiles) {
    const QString folder = this->folder(QStringLiteral("vivant"));
    const QStringList files = thirtyFiles(folder);
    QElapsedTimer sinceLast;
    qint64 longestGap = 0;
    QSet<int> countsSeen;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceLast.restart());
        countsSeen.insert(rows->ListCount());
    });
    TestSupport::ScriptedDialogs dialogs;
    dialogs.folders << folder;
    Module1::import_dir();
    ASSERT_TRUE(Module1::ImportRun::Running());
    EXPECT_FALSE(w->ProgressDVD->isHidden());
    sinceLast.start();
    timer.start();
    Module1::ImportRun::WaitForEnd();
    timer.stop();
    EXPECT_FALSE(Module1::ImportRun::Running());
    ASSERT_EQ(rows->ListCount(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(rows->SourcePath(i), Framework::ShellPath(files.at(i)));
    EXPECT_LT(longestGap, 200);
    // The rows showed one by one, not all at the end.
    EXPECT_GE(countsSeen.size(), 10);
    EXPECT_TRUE(w->ProgressDVD->isHidden());
    EXPECT_EQ(w->ProgressDVD->value(), 30);
}

// Files handed over while an import runs are not lost: a second drop, the
// import dialog and the camera import each follow the running import, in the
// order they came, in one progress run and one message for what was passed
// over. A stop lets the files still waiting go.
TEST_F(ImportTest, FilesHandedOverDuringAnImportFollowItInOrder) {
    const QString dir = folder(QStringLiteral("file d'attente"));
    const QStringList all = thirtyFiles(dir);
    const QStringList first = all.mid(0, 8), second = all.mid(8, 3), chosen = all.mid(11, 2);
    const QString empty = TestSupport::writeFile(dir + QStringLiteral("/vide.mov"), QByteArray());
    const QString card = folder(QStringLiteral("carte"));
    QDir().mkpath(card + QStringLiteral("/DCIM/100MEDIA"));
    const QString recording = TestSupport::copyClipTo(all.first(), card + QStringLiteral("/DCIM/100MEDIA/IMG_0001.MOV"));
    Module1::SetVolumeSource([card] { return QList<Module1::MountedVolume>{{card, QStringLiteral("/dev/fake"), QStringLiteral("vfat")}}; });
    const auto restore = qScopeGuard([] { Module1::SetVolumeSource(nullptr); });

    auto drop = [this](const QStringList &files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        QDropEvent event(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        w->Event_DropObject(&event);
    };
    TestSupport::ScriptedDialogs dialogs;
    dialogs.openFiles << chosen;
    drop(first);
    ASSERT_TRUE(Module1::ImportRun::Running());
    drop(QStringList(second) << empty);
    Module1::import_file();
    Module1::import_auto();
    EXPECT_EQ(dialogs.captions, QStringList{QStringLiteral("Importer des séquences vidéos")});
    Module1::ImportRun::WaitForEnd();
    EXPECT_FALSE(Module1::ImportRun::Running());

    const QStringList expected = QStringList(first) << second << chosen << recording;
    QStringList sources;
    for (int i = 0; i < rows->ListCount(); ++i)
        sources << rows->SourcePath(i);
    QStringList expectedSources;
    for (const QString &f : expected)
        expectedSources << Framework::ShellPath(f);
    EXPECT_EQ(sources, expectedSources);
    for (int i = 0; i < rows->ListCount(); ++i)
        EXPECT_EQ(rows->Row(i).Thumbnail.height(), 64) << i;
    // One run of the bar over every file handed over, the empty one too.
    EXPECT_TRUE(w->ProgressDVD->isHidden());
    EXPECT_EQ(w->ProgressDVD->maximum(), expected.size() + 1);
    EXPECT_EQ(w->ProgressDVD->value(), expected.size() + 1);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Ce fichier n'a pas été importé :\n« vide.mov » : fichier vide")});
    EXPECT_TRUE(w->ListBox1->isEnabled());

    // Stopped, the import lets the files still waiting go: none of them
    // comes in later.
    const int before = rows->ListCount();
    Module1::ImportRun::Start(all.mid(13, 10));
    Module1::ImportRun::Start(all.mid(23, 7));
    Module1::ImportRun::Stop();
    Module1::ImportRun::WaitForEnd();
    TestSupport::Pause(300);
    EXPECT_LT(rows->ListCount(), before + 10);
    for (int i = before; i < rows->ListCount(); ++i)
        EXPECT_EQ(rows->SourcePath(i), Framework::ShellPath(all.at(13 + i - before)));
    EXPECT_TRUE(w->ProgressDVD->isHidden());
}

// Stopped midway (as closing the window does), an import keeps the rows it
// made, each whole; a window closed during an import ends it cleanly.
TEST_F(ImportTest, AnImportStoppedMidwayKeepsWholeRows) {
    const QString folder = this->folder(QStringLiteral("arret"));
    const QStringList files = thirtyFiles(folder);
    Module1::ImportRun::Start(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->ListCount() >= 2; }, 60000));
    Module1::ImportRun::Stop();
    Module1::ImportRun::WaitForEnd();
    const int made = rows->ListCount();
    EXPECT_GE(made, 2);
    EXPECT_LT(made, 30);
    for (int i = 0; i < made; ++i) {
        const FileListRow &r = rows->Row(i);
        EXPECT_EQ(r.SourcePath, Framework::ShellPath(files.at(i)));
        EXPECT_FALSE(r.DestinationPath.isEmpty());
        EXPECT_EQ(r.RowGuid.size(), 36);
        EXPECT_EQ(r.Thumbnail.height(), 64);
    }
    EXPECT_TRUE(w->ProgressDVD->isHidden());

    // Closing the window mid-import ends the application: the worker stops
    // after its file and nothing is added to a window that goes.
    Module1::ImportRun::Start(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->ListCount() > made; }, 60000));
    QPointer<Window1> alive(w);
    w->close();
    w = nullptr;
    rows = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !Module1::ImportRun::Running(); }, 60000));
    delete alive.data();
    EXPECT_EQ(Window1::current(), nullptr);
}

// ---------------------------------------------------------------------------
// What an import passes over is named in one message at its end, with the
// reason of each file; pictures too big to show are refused from their
// probed size before anything decodes one, at import and in a row's windows.

namespace {
const QString kHugeReason = QStringLiteral("images de 16000 × 16000 pixels : plus de 8192 pixels de côté");
} // namespace

TEST_F(ImportTest, ADropNamesEveryFilePassedOverInOneMessage) {
    const QString dir = folder(QStringLiteral("refus/"));
    const QString clip = TestSupport::makeClip();
    const QString empty = TestSupport::writeFile(dir + QStringLiteral("vide.mov"), QByteArray());
    const QString locked = TestSupport::copyClipTo(clip, dir + QStringLiteral("privé.mp4"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const QString huge = TestSupport::writeFile(dir + QStringLiteral("énorme.mov"), TestSupport::hugePng());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(empty), QUrl::fromLocalFile(clip), QUrl::fromLocalFile(locked), QUrl::fromLocalFile(huge),
                  QUrl::fromLocalFile(dir + QStringLiteral("parti.mp4"))});
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    TestSupport::ScriptedDialogs dialogs;
    w->Event_DropObject(&drop);
    // Said once, when the import in the background has ended.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    Module1::ImportRun::WaitForEnd();
    const bool root = ::geteuid() == 0;  // root reads any file
    ASSERT_EQ(rows->ListCount(), root ? 2 : 1);
    EXPECT_EQ(rows->SourcePath(0), Framework::ShellPath(clip));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Ces %1 fichiers n'ont pas été importés :\n").arg(root ? 3 : 4) +
                          QStringLiteral("« vide.mov » : fichier vide\n") +
                          (root ? QString() : QStringLiteral("« privé.mp4 » : illisible (permission refusée)\n")) +
                          QStringLiteral("« énorme.mov » : ") + kHugeReason + QStringLiteral("\n") +
                          QStringLiteral("« parti.mp4 » : introuvable")});
    EXPECT_TRUE(w->ListBox1->isEnabled());

    // Nothing passed over: no message; one file: said so.
    dialogs.messages.clear();
    w->Event_DropObject(&drop);
    Module1::ImportRun::WaitForEnd();
    mime.setUrls({QUrl::fromLocalFile(clip)});
    QDropEvent good(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    w->Event_DropObject(&good);
    Module1::ImportRun::WaitForEnd();
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// Quick opening probes no movie: the size is probed on its own.
TEST_F(ImportTest, HugePicturesAreRefusedWithoutDecodingQuickOrNot) {
    const QString dir = folder(QStringLiteral("refus/"));
    const QString huge = TestSupport::writeFile(dir + QStringLiteral("énorme.mov"), TestSupport::hugePng());
    for (const char *quick : {"False", "True"}) {
        ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("FastOpen"), QString::fromLatin1(quick)}}));
        TestSupport::ScriptedDialogs dialogs;
        QElapsedTimer timer;
        timer.start();
        {
            Module1::ImportReport report;
            Module1::Import_videofile(huge);
        }
        // Decoding it took seconds; its header takes milliseconds.
        EXPECT_LT(timer.elapsed(), 3000) << quick;
        EXPECT_EQ(rows->ListCount(), 0);
        const QStringList said{QStringLiteral("Ce fichier n'a pas été importé :\n« énorme.mov » : ") + kHugeReason};
        EXPECT_EQ(dialogs.messages, said);
        // The same through an import in the background: refused on its worker,
        // said once at its end.
        dialogs.messages.clear();
        timer.restart();
        Module1::ImportRun::Start({huge});
        Module1::ImportRun::WaitForEnd();
        EXPECT_LT(timer.elapsed(), 3000) << quick;
        EXPECT_EQ(rows->ListCount(), 0);
        EXPECT_EQ(dialogs.messages, said);
    }
}

// A row whose source became a huge picture after its import: its windows
// refuse it at once, with the reason, instead of decoding it twice.
TEST_F(ImportTest, TheRowWindowsRefuseAHugePictureWithTheReason) {
    const QString dir = folder(QStringLiteral("refus/"));
    const QString source = TestSupport::copyClipTo(TestSupport::makeClip(), dir + QStringLiteral("remplacé.mov"));
    Module1::Import_videofile(source);
    ASSERT_EQ(rows->ListCount(), 1);
    TestSupport::writeFile(source, TestSupport::hugePng());
    w->ListBox1->SetListIndex(0);
    for (auto show : {&Module1::ShowPreviewWindow, &Module1::ShowCutWindow}) {
        TestSupport::ScriptedDialogs dialogs;
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(show(w->ListBox1));
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("« remplacé.mov » ne peut pas être affiché : ") + kHugeReason +
                                                QLatin1Char('.')});
    }
    // Ordinary movies pass; the size is read from what the file says.
    EXPECT_TRUE(QtKit::PictureSizeRefusal(TestSupport::makeClip()).isEmpty());
    EXPECT_TRUE(QtKit::PictureSizeRefusal(dir + QStringLiteral("absent.mov")).isEmpty());
    EXPECT_EQ(QtKit::PictureSizeRefusal(source), kHugeReason);
}
