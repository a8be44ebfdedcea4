// The category, quick model, codec and container popups driving one another,
// and the destinations they rename.

#include "panelfixture.h"

#include "framework/specialfolders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>

namespace {

// The eight manual settings.
std::array<QComboBox *, 8> manualPopups(const Window1 &w) {
    // The order is part of the contract: the expected row lists below are read by position, so
    // slot 5 is the audio codec and slot 6 the audio bitrate. Inserting or moving a popup shifts
    // those expectations, and the loops that count to 8 must follow the array's size.
    return {w.Codec_video, w.Bitrate_video, w.Framerate, w.Resolution,
            w.Aspect_ratio, w.Codec_audio, w.Bitrate_audio, w.Sample_rate};
}

// Sends the pointer's leaving to a popup.
void leave(QComboBox *popup) {
    // sendEvent delivers before it returns and doesn't take ownership, so the event can live on
    // the stack and the popup has handled it by the time the caller checks anything.
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(popup, &e);
}

// Starts each test with three rows ending in .MPG: b is unticked, to show that renaming ignores
// the tick, and c.final has two dots, to show that only the last suffix is replaced.
class PopupsTest : public PanelTest {
protected:
    // The base SetUp has to run first: it opens the window, and addRow writes into that window's
    // list through w, which is null until then.
    void SetUp() override {
        PanelTest::SetUp();
        addRow(QStringLiteral("/films/a.mov"), QStringLiteral("/sortie/a.MPG"));
        addRow(QStringLiteral("/films/b.mkv"), QStringLiteral("/sortie/b.MPG"), false);
        addRow(QStringLiteral("/films/c.avi"), QStringLiteral("/sortie/c.final.MPG"));
    }

    std::array<QComboBox *, 8> manual() const { return manualPopups(*w); }
    // Current rows in manualPopups order, so a whole set of settings compares in one go; eight
    // zeros mean that each popup is back on its first row.
    QList<int> manualRows() const {
        QList<int> r;
        for (int i = 0; i < 8; ++i)
            r << manual()[i]->currentIndex();
        return r;
    }
    QStringList modelTitles() const {
        QStringList t;
        for (int i = 0; i < w->Modele->count(); ++i)
            t << w->Modele->itemText(i);
        return t;
    }
};

// The complete list expected for "Video PAL", in popup order. Tests pick from it by position:
// kPal[0] is the model selected on entering the category and gives MPG, kPal[2] is a DV model and
// gives DV.
const QStringList kPal = {
    QStringLiteral("DVD PAL 4/3 (MPEG-2)"), QStringLiteral("DVD PAL 16/9 (MPEG-2)"),
    QStringLiteral("DV PAL 4/3"),           QStringLiteral("DV PAL 16/9"),
    QStringLiteral("MPEG-2 PAL 720x576 haute qualité (TS)"), QStringLiteral("SVCD PAL (MPEG-2)"),
};

} // namespace

// Each codec writes its container; "Automatique" follows the import filter.
// Every codec row is offered by the installed ffmpeg ("H.264" through
// libx264, which writes that codec).
TEST_F(PopupsTest, ACodecChoosesItsContainer) {
    struct Case {
        const char *filter;
        const char *codec;
        const char *container;
    };
    // With the codec on "Automatique" the filter decides: MOV gives MOV, while VOB and MTS give
    // AVI. The other cases name a codec and leave the filter automatic. Together they name sixteen
    // different codec rows, the count checked below, so a new codec needs a case here too.
    const Case cases[] = {
        {"Automatique", "x264", "MP4"},        {"Automatique", "Automatique", "MPG"},
        {"MOV", "Automatique", "MOV"},
        {"VOB", "Automatique", "AVI"},         {"Automatique", "MPEG-2", "MPG"},
        {"MTS", "Automatique", "AVI"},         {"Automatique", "DVD", "MPG"},
        {"Automatique", "HuffYUV", "AVI"},     {"Automatique", "Windows Media", "WMV"},
        {"Automatique", "DV", "DV"},           {"Automatique", "Flash", "FLV"},
        {"Automatique", "Apple ProRes", "MOV"}, {"Automatique", "XviD", "AVI"},
        {"Automatique", "MJPEG", "AVI"},       {"Automatique", "DNxHD", "MOV"},
        {"Automatique", "MPEG-1", "MPG"},      {"Automatique", "MPEG-4", "MOV"},
        {"Automatique", "H.264", "MOV"},       {"Automatique", "DivX", "AVI"},
    };
    // Debian's ffmpeg offers an encoder for every row.
    EXPECT_EQ(w->Codec_video->count(), 16);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.codec);
        // choose asserts inside its own function, so a missing text is recorded as a failure and
        // leaves the popup where it was, but the loop carries on with the checks that follow.
        choose(w->PopupMenu1, QString::fromUtf8(c.filter));
        // The user comes to the codec from another one.
        const QString codec = QString::fromUtf8(c.codec);
        // A combo box signals an index change only when the index really changes. Two cases in a
        // row use "Automatique", so the codec is first parked on the last row, or on row 0 for a
        // named codec, to make the next choice a real change.
        w->Codec_video->setCurrentIndex(codec == QLatin1String("Automatique") ? w->Codec_video->count() - 1 : 0);
        choose(w->Codec_video, codec);
        EXPECT_EQ(w->Extension->currentText(), QString::fromUtf8(c.container));
        // Every row follows, ticked or not.
        const QString ext = QLatin1Char('.') + QString::fromUtf8(c.container);
        for (const QString &d : destinations())
            EXPECT_TRUE(d.endsWith(ext)) << d.toStdString();
    }
}

// A user action and what the popups and the destinations show afterwards.
TEST_F(PopupsTest, CascadesOfTheSettingsPopups) {
    struct Case {
        const char *name;
        std::function<void(Window1 &)> act;
        int category;
        bool modelsEnabled;
        // An empty list has two meanings: with modelsEnabled false the popup must hold nothing,
        // with true the titles go unchecked and only a minimum of four is required.
        QStringList models;
        QString model;
        QString container;
        QList<int> manualRows; // empty: not checked
        QStringList destinations;
    };
    // Parentheses matter here: they build eight zeros, whereas braces would build the two-element
    // list 8, 0.
    const QList<int> automatic(8, 0);
    const QStringList mpg = {QStringLiteral("/sortie/a.MPG"), QStringLiteral("/sortie/b.MPG"),
                             QStringLiteral("/sortie/c.final.MPG")};
    const QStringList dv = {QStringLiteral("/sortie/a.DV"), QStringLiteral("/sortie/b.DV"),
                            QStringLiteral("/sortie/c.final.DV")};
    const QStringList flv = {QStringLiteral("/sortie/a.FLV"), QStringLiteral("/sortie/b.FLV"),
                             QStringLiteral("/sortie/c.final.FLV")};
    // Passes through Flash first, which sets the container to FLV, so finding MPG and eight zeros
    // afterwards proves that the category replaced the container and cleared all three manual
    // choices.
    auto manualThenPal = [](Window1 &t) {
        choose(t.Codec_video, QStringLiteral("Flash"));
        choose(t.Bitrate_audio, QStringLiteral("192"));
        choose(t.Resolution, QStringLiteral("VGA"));
        choose(t.Categorie, QStringLiteral("Video PAL"));
    };
    const Case cases[] = {
        {"a codec renames every row", [](Window1 &t) { choose(t.Codec_video, QStringLiteral("Flash")); },
         0, false, {}, {}, QStringLiteral("FLV"), {}, flv},
        {"a category resets the manual popups and picks its first model", manualThenPal, 2, true, kPal, kPal[0],
         QStringLiteral("MPG"), automatic, mpg},
        {"a quick model picks its container",
         [&](Window1 &t) {
             manualThenPal(t);
             choose(t.Modele, kPal[2]);
         },
         2, true, kPal, kPal[2], QStringLiteral("DV"), automatic, dv},
        {"leaving a manual popup that shows a value ends the category",
         [&](Window1 &t) {
             choose(t.Categorie, QStringLiteral("Video PAL"));
             choose(t.Modele, kPal[2]);
             // Choosing a value doesn't end the category by itself; the Leave event sent next
             // does. The 192 then remains as row 10 in slot 6 of the expected list.
             choose(t.Bitrate_audio, QStringLiteral("192"));
             leave(t.Bitrate_audio);
         },
         // Emptying the quick models keeps the container the model chose.
         0, false, {}, {}, QStringLiteral("DV"), {0, 0, 0, 0, 0, 0, 10, 0}, dv},
        {"leaving a manual popup on Automatique changes nothing",
         [&](Window1 &t) {
             choose(t.Categorie, QStringLiteral("Video PAL"));
             choose(t.Modele, kPal[2]);
             for (int i = 0; i < 8; ++i)
                 leave(manualPopups(t)[i]);
         },
         2, true, kPal, kPal[2], QStringLiteral("DV"), automatic, dv},
        {"Manuel keeps the manual values",
         [&](Window1 &t) {
             choose(t.Categorie, QStringLiteral("Video PAL"));
             // No Leave is sent here, so the return to row 0 comes from choosing "Manuel" itself.
             // AAC stays as row 2 in slot 5, and the container remains the MPG of the first PAL
             // model.
             choose(t.Codec_audio, QStringLiteral("AAC"));
             choose(t.Categorie, QStringLiteral("Manuel"));
         },
         0, false, {}, {}, QStringLiteral("MPG"), {0, 0, 0, 0, 0, 2, 0, 0}, mpg},
        {"another category lists its own models",
         [](Window1 &t) { choose(t.Categorie, QStringLiteral("Mobile")); }, 7, true, {}, {},
         QStringLiteral("MP4"), automatic,
         {QStringLiteral("/sortie/a.MP4"), QStringLiteral("/sortie/b.MP4"), QStringLiteral("/sortie/c.final.MP4")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the window as it opened.
        w->Categorie->setCurrentIndex(0);
        // The container is reset last because the codec popup writes it too; set earlier, it could
        // be overwritten by the resets that follow.
        for (int i = 0; i < 8; ++i)
            manual()[i]->setCurrentIndex(0);
        choose(w->PopupMenu1, QStringLiteral("Automatique"));
        choose(w->Extension, QStringLiteral("MPG"));
        // Stops the whole test if the reset failed, since each later case would otherwise be
        // judged from a wrong starting point.
        ASSERT_EQ(destinations(), mpg);

        c.act(*w);
        EXPECT_EQ(w->Categorie->currentIndex(), c.category);
        EXPECT_EQ(w->Modele->isEnabled(), c.modelsEnabled);
        if (!c.models.isEmpty() || !c.modelsEnabled) {
            EXPECT_EQ(modelTitles(), c.models);
        } else {
            EXPECT_GE(w->Modele->count(), 4);
        }
        if (!c.model.isEmpty()) {
            EXPECT_EQ(w->Modele->currentText(), c.model);
        }
        EXPECT_EQ(w->Extension->currentText(), c.container);
        if (!c.manualRows.isEmpty()) {
            EXPECT_EQ(manualRows(), c.manualRows);
        }
        EXPECT_EQ(destinations(), c.destinations);
    }
}

// Choosing the container a popup already shows still renames the rows: a
// destination edited by hand takes the container chosen again.
TEST_F(PopupsTest, ChoosingTheSameContainerAgainRenamesTheRows) {
    choose(w->Codec_video, QStringLiteral("x264"));
    ASSERT_EQ(w->Extension->currentText(), QStringLiteral("MP4"));
    // Written straight to the row list, not through a popup, so the row's suffix now differs from
    // the container on show.
    rows()->SetDestinationPath(0, QStringLiteral("/sortie/a.mkv"));
    choose(w->Codec_video, QStringLiteral("Automatique"));
    choose(w->PopupMenu1, QStringLiteral("MP4"));
    choose(w->Codec_video, QStringLiteral("x264"));
    EXPECT_EQ(rows()->DestinationPath(0), QStringLiteral("/sortie/a.MP4"));
}

// Only the extension changes; a destination without one keeps its folder and
// name and gets it, an empty one stays empty.
TEST_F(PopupsTest, TheContainerReplacesOnlyTheExtension) {
    // Drops the fixture's three rows so that the final comparison covers just the four below.
    rows()->DeleteAllRows();
    addRow(QStringLiteral("/films/a.mov"), QStringLiteral("/sortie.d/clip.final.avi"));
    // The only dot is in the folder name: searching the whole path for the last dot would cut it
    // to "/sortie.MOV" instead of adding a suffix to "clip".
    addRow(QStringLiteral("/films/b.mov"), QStringLiteral("/sortie.d/clip"));
    // A trailing dot counts as an empty extension, so the result is "clip.MOV" and not
    // "clip..MOV".
    addRow(QStringLiteral("/films/c.mov"), QStringLiteral("/sortie/clip."));
    addRow(QStringLiteral("/films/d.mov"), QString());
    // Going through AVI makes MOV a real change whatever container was showing, and renames rows
    // that have just been renamed once.
    choose(w->Extension, QStringLiteral("AVI"));
    choose(w->Extension, QStringLiteral("MOV"));
    EXPECT_EQ(destinations(), (QStringList{QStringLiteral("/sortie.d/clip.final.MOV"),
                                           QStringLiteral("/sortie.d/clip.MOV"), QStringLiteral("/sortie/clip.MOV"),
                                           QString()}));
}

// Opening a popup's list takes the pointer away without leaving; closing
// the list with the pointer elsewhere is leaving.
TEST_F(PopupsTest, OpeningAManualPopupsListIsNotLeavingIt) {
    w->show();
    QCoreApplication::processEvents();
    choose(w->Categorie, QStringLiteral("Video PAL"));
    choose(w->Bitrate_audio, QStringLiteral("192"));
    w->Bitrate_audio->showPopup();
    ASSERT_TRUE(w->Bitrate_audio->view()->window()->isVisible());
    // Sent while the list is visible, so this Leave must be ignored: the category is still on row
    // 2 afterwards.
    leave(w->Bitrate_audio);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Categorie->currentIndex(), 2);

    // Puts the pointer 50 pixels above and to the left of the window's corner, clear of the popup,
    // before the list closes.
    QCursor::setPos(w->mapToGlobal(QPoint(-50, -50)));
    w->Bitrate_audio->hidePopup();
    // Runs events for 50 ms before checking, so that work queued or delayed by the closing has
    // time to finish.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(w->Categorie->currentIndex(), 0);
    EXPECT_FALSE(w->Modele->isEnabled());
}

// Without a presets file a category offers no model: the popup stays empty
// but enabled, and the container falls to the first row.
TEST_F(PopupsTest, ACategoryWithoutPresetsFileLeavesNoModelAndTheFirstContainer) {
    const QString empty = QDir::homePath() + QStringLiteral("/programme");
    QDir().mkpath(empty);
    // The override surrounds only the choice of category, so the presets have to be looked up
    // during that call. The usual folder is put back before the checks, whatever their outcome.
    Framework::SpecialFolder::OverrideExecutableFolder(empty);
    choose(w->Categorie, QStringLiteral("Internet"));
    Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir());
    EXPECT_TRUE(w->Modele->isEnabled());
    EXPECT_EQ(w->Modele->count(), 0);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("AVI"));
    EXPECT_EQ(destinations(), (QStringList{QStringLiteral("/sortie/a.AVI"), QStringLiteral("/sortie/b.AVI"),
                                           QStringLiteral("/sortie/c.final.AVI")}));
}
