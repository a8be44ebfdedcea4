// Playing and previewing the job list's rows on real imported clips: the
// double-click, the contextual menu's "Générer prévisualisation" and the menu
// commands "Générer sélection" and "Générer tout".

#include "joblistfixture.h"

#include "core/prefs.h"
#include "core/wffmpeg.h"
#include "medialist/mediasummary.h"
#include "preview/previewfolder.h"
#include "qtkit/movie.h"
#include "qtkit/movieplayer.h"
#include "support/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace JobListFixture;

namespace {

class JobListPreviewTest : public JobListTest {
protected:
    void setType(int type) {
        ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("type_preview"), QString::number(type)},
                                          {QStringLiteral("quality_preview"), QStringLiteral("30")}}));
    }
    QString previewOf(int row) {
        const QString guid = rows()->Info(row).Guid;
        return Module1::Get_PreviewFolder() + QLatin1Char('/') + guid + QLatin1Char('/') + guid + QStringLiteral(".mov");
    }
    QString playing() {
        const auto movie = w->MoviePlayer1->movie();
        return movie ? movie->path() : QString();
    }
    void doubleClick(int row) { emit list()->doubleClicked(rows()->index(row, 1)); }
    bool menuAction(const QString &tag) {
        QMenu menu;
        w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
        for (QAction *a : menu.actions())
            if (a->data().toString() == tag)
                return w->ListBox1_ContextualMenuAction(a);
        ADD_FAILURE() << "no item " << tag.toStdString();
        return false;
    }
};

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A double-click loads the first selected row's source when the player reads
// it, else the row's preview movie, used as it is when there and made first
// when missing; the movie is loaded, not started; no selection, nothing.
TEST_F(JobListPreviewTest, DoubleClickLoadsTheSourceOrItsPreview) {
    setType(0);
    importClips({"a", "b"});
    ASSERT_EQ(rows()->ListCount(), 2);
    const QString a = Framework::FromShellPath(rows()->SourcePath(0));
    const QString b = Framework::FromShellPath(rows()->SourcePath(1));

    select({});
    doubleClick(0);
    EXPECT_EQ(w->MoviePlayer1->movie(), nullptr);

    select({1});
    doubleClick(1);
    EXPECT_EQ(playing(), b);
    EXPECT_FALSE(w->MoviePlayer1->isPlaying());
    EXPECT_FALSE(w->MoviePlayer1->stepButtonsVisible());
    EXPECT_TRUE(w->MoviePlayer1->editingEnabled());
    EXPECT_TRUE(w->MoviePlayer1->speakerVisible());
    EXPECT_FALSE(TraceText().contains(QStringLiteral("non compatible")));

    // The card is gone, the preview made beforehand stays: it plays, as it is.
    EXPECT_FALSE(menuAction(QStringLiteral("make_preview")));
    ASSERT_TRUE(TestSupport::probe(previewOf(1)).ok);
    const int makings = TraceText().count(QStringLiteral("-> Make_PreviewFast()"));
    QFile::remove(b);
    w->MoviePlayer1->setMovie(nullptr);
    doubleClick(1);
    EXPECT_EQ(playing(), previewOf(1));
    EXPECT_EQ(TraceText().count(QStringLiteral("-> Make_PreviewFast()")), makings);
    EXPECT_TRUE(TraceText().contains(QStringLiteral("Fichier source non compatible QUICKTIME (format = ") +
                                     MediaSummary::Field(rows()->MediaSummary(1), 1) + QStringLiteral(")\n")));
    EXPECT_TRUE(TraceText().contains(QStringLiteral("Tentative de chargement du fichier PREVIEW")));

    // Without a preview one is made first; when that fails too, the player
    // is left empty and no file stands for the preview.
    QFile::remove(a);
    select({0});
    doubleClick(0);
    EXPECT_EQ(TraceText().count(QStringLiteral("-> Make_PreviewFast()")), makings + 1);
    EXPECT_EQ(w->MoviePlayer1->movie(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(previewOf(0)));

    // Without a preview folder there is nothing to play: the player empties.
    select({1});
    doubleClick(1);
    ASSERT_NE(w->MoviePlayer1->movie(), nullptr);
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("folder_preview"), QStringLiteral("3")}}));
    doubleClick(1);
    EXPECT_EQ(w->MoviePlayer1->movie(), nullptr);
    EXPECT_TRUE(TraceText().contains(QStringLiteral("Listbox1->DoubleClick() : Exception levée pour génération du preview. ")));
}

// "Générer prévisualisation" makes the first selected row's preview movie,
// changes nothing in the row, and writes the timing line.
TEST_F(JobListPreviewTest, ContextualMenuMakesTheRowsPreview) {
    setType(3); // the first 5 seconds: all of a 1-second clip
    importClips({"a", "b"});
    const Module1::Infofile before = rows()->Info(1);
    select({1});
    if (qEnvironmentVariableIsSet("VANTRELO_SCREENSHOTS")) {
        QMenu menu;
        w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
        menu.popup(QPoint(0, 0));
        menu.grab().save(qEnvironmentVariable("VANTRELO_SCREENSHOTS") + QStringLiteral("/joblist_menu.png"));
        menu.hide();
    }
    EXPECT_FALSE(menuAction(QStringLiteral("make_preview")));
    const TestSupport::ProbeInfo made = TestSupport::probe(previewOf(1));
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(made.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    EXPECT_EQ(made.first(QStringLiteral("audio"))->codec, QStringLiteral("pcm_s16le"));
    EXPECT_NEAR(made.duration, 1.0, 0.15);
    EXPECT_FALSE(QFileInfo::exists(previewOf(0)));
    EXPECT_EQ(rows()->Info(1), before);
    EXPECT_TRUE(TraceText().contains(QStringLiteral("Listbox1->ContextualMenuAction(make_preview) réalisé en ")));
}

// "Générer tout" makes every row's preview, ticked or not, one after the
// other with the progress bar moving and the window's controls off; each row
// ends made, failed or stopped (Escape stops the running row only), one
// summary names the rows that were not made, a failed row keeps its former
// preview, and a hostile file name runs nothing.
TEST_F(JobListPreviewTest, GenerateAllMakesEachRowsPreview) {
    setType(0);
    TestSupport::ScriptedDialogs dialogs;
    const QString films = home().path(QStringLiteral("films"));
    const QString clip = TestSupport::makeClip(SmallClip());
    TestSupport::importCopy(clip, films, QStringLiteral("a.mp4"));
    TestSupport::importCopy(clip, films, QStringLiteral("b\"$(touch pwned)`.mp4"));
    TestSupport::importRow(TestSupport::writeFile(films + QStringLiteral("/c.mp4"), QByteArray(4096, 'x')));
    // A pipe nobody writes to: its preview runs until it is stopped.
    const QString fifo = films + QStringLiteral("/d.mp4");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    RowSpec pipe;
    pipe.name = QStringLiteral("d");
    pipe.source = Framework::ShellPath(fifo);
    add(pipe);
    TestSupport::importCopy(clip, films, QStringLiteral("e.mp4"));
    ASSERT_EQ(rows()->ListCount(), 5);
    rows()->SetTicked(4, false);
    const QString former = TestSupport::writeFile(previewOf(2), "ancien");

    QList<int> shownAt;
    int maximum = 0;
    bool busy = true;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *console = qobject_cast<Wffmpeg *>(QApplication::activeModalWidget());
        if (!console)
            return;
        const int value = w->ProgressDVD->value();
        if (shownAt.isEmpty() || shownAt.last() != value)
            shownAt << value;
        maximum = w->ProgressDVD->maximum();
        busy = busy && !w->ProgressDVD->isHidden() && !w->ListBox1->isEnabled();
        if (value == 4) {
            if (qEnvironmentVariableIsSet("VANTRELO_SCREENSHOTS")) {
                w->grab().save(qEnvironmentVariable("VANTRELO_SCREENSHOTS") + QStringLiteral("/previews.png"));
                console->grab().save(qEnvironmentVariable("VANTRELO_SCREENSHOTS") + QStringLiteral("/previews_console.png"));
            }
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(console, &esc);
        }
    });
    watch.start();
    EXPECT_TRUE(App()->HandleMenuItem(QStringLiteral("PrévisualisationGénérertout")));
    watch.stop();

    EXPECT_EQ(maximum, 5);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(shownAt.contains(4));
    EXPECT_TRUE(std::is_sorted(shownAt.begin(), shownAt.end()));
    EXPECT_EQ(w->ProgressDVD->value(), 5);
    EXPECT_TRUE(w->ProgressDVD->isHidden());
    EXPECT_TRUE(w->ListBox1->isEnabled());

    for (int row : {0, 1, 4}) {
        const TestSupport::ProbeInfo made = TestSupport::probe(previewOf(row));
        ASSERT_TRUE(made.ok) << row;
        EXPECT_EQ(made.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    }
    EXPECT_EQ(readAll(former), QByteArray("ancien"));
    EXPECT_FALSE(QFileInfo::exists(previewOf(3)));
    EXPECT_EQ(QDir(QFileInfo(previewOf(3)).absolutePath()).entryList({QStringLiteral("*.mov*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_FALSE(QFileInfo::exists(films + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString summary = dialogs.messages.at(0);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Prévisualisation : 3 fichiers sur 5 réussis."))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("En échec :\nligne 3, c.mp4 : ffmpeg a échoué (code "))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 4, d.mp4"))) << summary.toStdString();
}

// "Générer sélection" makes the selected rows' previews only, ticked or not;
// with all made, no message; an empty list changes nothing.
TEST_F(JobListPreviewTest, GenerateSelectionTakesTheSelectedRowsOnly) {
    setType(1);
    TestSupport::ScriptedDialogs dialogs;
    EXPECT_TRUE(App()->HandleMenuItem(QStringLiteral("PrévisualisationGénérertout")));
    EXPECT_TRUE(w->ListBox1->isEnabled());
    EXPECT_TRUE(w->ProgressDVD->isHidden());

    importClips({"a", "b", "c"});
    rows()->SetTicked(2, false);
    select({0, 2});
    EXPECT_TRUE(App()->HandleMenuItem(QStringLiteral("PrévisualisationGénérersélection")));
    EXPECT_EQ(w->ProgressDVD->maximum(), 2);
    EXPECT_EQ(w->ProgressDVD->value(), 2);
    EXPECT_TRUE(TestSupport::probe(previewOf(0)).ok);
    EXPECT_TRUE(TestSupport::probe(previewOf(2)).ok);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(previewOf(1)).absolutePath()));
    // Two stills, made into the movie.
    EXPECT_EQ(QDir(QFileInfo(previewOf(0)).absolutePath()).entryList({QStringLiteral("*.jpeg")}, QDir::Files, QDir::Name),
              QStringList({QStringLiteral("thumb001.jpeg"), QStringLiteral("thumb002.jpeg")}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(TraceText().contains(QStringLiteral("Prévisualisation : 2 fichiers sur 2 réussis.")));
}
