/*
 * Drives the Setup dialog through its controls and checks what it stores and does: defaults, the
 * setup file's keys, the mediainfo popup, the preview folder choice, the Clear button and a failed
 * save. A typical test makes a dialog, acts on it, presses OK (BevelButton1), Annuler
 * (BevelButton2) or Clear (BevelButton3), then looks at the setup file or the disk; some open a
 * second dialog to see the values come back. TempHomeTest supplies the home that holds preferences
 * and trash. ScriptedDialogs answers folder choosers and message boxes and sets the held keys, so
 * it must exist before the step that needs it.
 */
#include "app/tabpanel.h"
#include "core/prefs.h"
#include "core/setup.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "preview/previewfolder.h"
#include "support/dialogs.h"
#include "support/temphome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QScopeGuard>
#include <QXmlStreamReader>

using TestSupport::TempHomeTest;

namespace {

QStringList rows(const QComboBox *box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The setup file's elements, in order.
QList<QPair<QString, QString>> readSetup() {
    QList<QPair<QString, QString>> out;
    QFile f(Module1::PrefsPath());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    xml.readNextStartElement();
    EXPECT_EQ(xml.name().toString(), QStringLiteral("Preferences"));
    // readElementText stops on the matching end tag, so the reader is placed for the next sibling,
    // and name() gives the same name whichever of the two arguments is evaluated first.
    while (xml.readNextStartElement())
        out << qMakePair(xml.name().toString(), xml.readElementText());
    return out;
}

} // namespace

class SetupTest : public TempHomeTest {};

TEST_F(SetupTest, WithoutSetupFileTheControlsShowTheDefaults) {
    ::Setup w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Préférences"));
    EXPECT_EQ(w.size(), QSize(397, 287));
    EXPECT_EQ(w.TabPanel1->currentIndex(), 0);
    EXPECT_EQ(w.PopupMenu1->currentText(), QStringLiteral("Intel"));
    EXPECT_EQ(w.PopupMenu3->currentText(), QStringLiteral("MJPEG"));
    EXPECT_EQ(w.MyThread->currentText(), QStringLiteral("0"));
    EXPECT_EQ(w.modulo->currentText(), QStringLiteral("2"));
    EXPECT_FALSE(w.Fastopen->isChecked());
    EXPECT_FALSE(w.Keepdate->isChecked());
    EXPECT_EQ(w.Folder_Preview->currentText(), QStringLiteral("Défaut"));
    EXPECT_FALSE(w.Generate_Preview->isChecked());
    EXPECT_EQ(w.Type_Preview->currentText(), QStringLiteral("1 image"));
    EXPECT_EQ(w.Quality_preview->value(), 0);
    EXPECT_EQ(w.Label6->text(), QStringLiteral("0"));
    EXPECT_EQ(w.Framecount_Preview->value(), 9);
    EXPECT_TRUE(w.Framecount_Preview->isHidden());
    EXPECT_EQ(w.PopupMenu2->currentIndex(), 0);
    EXPECT_FALSE(w.Starting);
    // Controls stand where the window places them, counted from the window.
    EXPECT_EQ(w.Type_Preview->mapTo(&w, QPoint(0, 0)), QPoint(180, 122));
    EXPECT_EQ(w.BevelButton1->geometry(), QRect(48, 257, 92, 22));
}

TEST_F(SetupTest, OkWritesTheFourteenKeysAndTheNextOpeningReadsThemBack) {
    {
        ::Setup w;
        w.PopupMenu1->setCurrentIndex(1);
        w.Keepdate->setChecked(true);
        w.MyThread->setCurrentIndex(3);
        w.PopupMenu3->setCurrentIndex(1);
        w.Generate_Preview->setChecked(true);
        w.Type_Preview->setCurrentIndex(4);
        w.Quality_preview->setValue(33);
        w.modulo->setCurrentIndex(3);
        w.BevelButton1->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    const auto stored = readSetup();
    // Order counts as well as values. modulo is stored as its text, so row 3 gives 16, while
    // compresseur, premux and type_preview hold the row number. Keys not touched above, such as
    // framecount_preview, are written with their defaults.
    const QList<QPair<QString, QString>> expected{
        {"compresseur", "1"}, {"KeepDate", "True"}, {"FastOpen", "False"}, {"Thread", "3"},
        {"mediainfo", "Par défaut"}, {"premux", "1"}, {"folder_preview", "0"}, {"foldername_preview", "Défaut"},
        {"generate_preview", "True"}, {"type_preview", "4"}, {"quality_preview", "33"}, {"framecount_preview", "9"},
        {"make_preview", Module1::MakePreviewDefault()}, {"modulo", "16"}};
    EXPECT_EQ(stored, expected);

    ::Setup again;
    EXPECT_EQ(again.PopupMenu1->currentIndex(), 1);
    EXPECT_TRUE(again.Keepdate->isChecked());
    EXPECT_EQ(again.MyThread->currentIndex(), 3);
    EXPECT_EQ(again.PopupMenu3->currentIndex(), 1);
    EXPECT_TRUE(again.Generate_Preview->isChecked());
    EXPECT_EQ(again.Type_Preview->currentIndex(), 4);
    EXPECT_EQ(again.Quality_preview->value(), 33);
    EXPECT_EQ(again.Label6->text(), QStringLiteral("33"));
    EXPECT_EQ(again.modulo->currentText(), QStringLiteral("16"));

    // Annuler writes nothing.
    again.MyThread->setCurrentIndex(0);
    // The unsaved thread choice must leave no trace: the file has to equal what OK wrote earlier,
    // key for key.
    again.BevelButton2->click();
    EXPECT_EQ(readSetup(), expected);
}

TEST_F(SetupTest, MediainfoPopupListsTheProgramsBesideTheExecutable) {
    const QString bin = home().path(QStringLiteral("bin/"));
    TestSupport::writeFile(bin + QStringLiteral("mediainfo"), "#!/bin/sh\n");
    TestSupport::writeFile(bin + QStringLiteral("mediainfo_070700"), "#!/bin/sh\n");
    Framework::SpecialFolder::OverrideExecutableFolder(bin);
    // Row 1 is the suffix of mediainfo_070700. A stored version with no program beside the
    // executable, such as 080000, falls back to row 0, as does an empty one.
    struct { const char *stored; int row; } cases[] = {{"070700", 1}, {"080000", 0}, {"", 0}};
    for (const auto &c : cases) {
        Module1::Write_Prefs({{QStringLiteral("mediainfo"), QString::fromLatin1(c.stored)}});
        ::Setup w;
        EXPECT_EQ(rows(w.PopupMenu2), (QStringList{QStringLiteral("Par défaut"), QStringLiteral("070700")}));
        EXPECT_EQ(w.PopupMenu2->currentIndex(), c.row) << c.stored;
        EXPECT_TRUE(w.PopupMenu2->isEnabled());
    }
    // EXPECT failures do not leave the test, so this line is reached after them and the next test
    // finds the usual tool folder again.
    Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir());
}

TEST_F(SetupTest, PreviewFolderChoiceKeepsThreeRows) {
    const QString chosen = home().path(QStringLiteral("Mes aperçus/"));
    QDir().mkpath(chosen);
    TestSupport::ScriptedDialogs script;
    {
        ::Setup w;
        // The queued folder is the answer to the chooser that selecting row 2 opens; setting the
        // row from code counts as a choice.
        script.folders << chosen;
        w.Folder_Preview->setCurrentIndex(2);
        EXPECT_EQ(script.captions, QStringList{QStringLiteral("Choisir un emplacement")});
        // The chosen folder takes the place of row 2 instead of adding a fourth row, so the row
        // number stored in folder_preview keeps its meaning.
        EXPECT_EQ(w.Folder_Preview->count(), 3);
        EXPECT_EQ(w.Folder_Preview->currentIndex(), 2);
        EXPECT_EQ(w.Folder_Preview->currentText(), Framework::ShellPath(chosen));
        w.BevelButton1->click();
    }
    EXPECT_EQ(Module1::Open_Prefs(QStringLiteral("folder_preview")), QStringLiteral("2"));
    const QString stored = Module1::Open_Prefs(QStringLiteral("foldername_preview"));
    // The preview folder now lives in the chosen folder.
    EXPECT_EQ(Module1::Get_PreviewFolder(), QDir(chosen).filePath(QStringLiteral("Vantrelo")));
    {
        // Reopened: the stored folder shows without a dialog and is written back unchanged.
        ::Setup w;
        // Captions add up over the script's life, so a count still at 1 shows that restoring row 2
        // opened no second chooser.
        EXPECT_EQ(script.captions.size(), 1);
        EXPECT_EQ(w.Folder_Preview->currentIndex(), 2);
        EXPECT_EQ(w.Folder_Preview->currentText(), stored);
        // Choosing "Autre" again and cancelling goes back to "Défaut".
        w.Folder_Preview->setCurrentIndex(1);
        // Row 1 had to come first because the popup already stood on row 2, and a QComboBox
        // signals a change of index only when the index really changes. No folder is queued this
        // time, which the dialog takes as a cancel.
        w.Folder_Preview->setCurrentIndex(2);
        EXPECT_EQ(w.Folder_Preview->currentIndex(), 0);
        EXPECT_EQ(w.Folder_Preview->count(), 3);
    }
}

TEST_F(SetupTest, ClearEmptiesOrTrashesThePreviewFolder) {
    TestSupport::ScriptedDialogs script;
    const QString folder = Module1::Get_PreviewFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(Framework::SpecialFolder::Temporary()));
    TestSupport::writeFile(folder + QStringLiteral("/ABC/thumb001.jpeg"), "x");
    {
        // With Control held, Clear empties the folder and leaves it in place; without it, the
        // folder itself moves to the trash.
        script.modifiers = Qt::ControlModifier;
        ::Setup w;
        w.BevelButton3->click();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
    TestSupport::writeFile(folder + QStringLiteral("/ABC/thumb001.jpeg"), "x");
    {
        script.modifiers = Qt::NoModifier;
        ::Setup w;
        w.BevelButton3->click();
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(QFileInfo::exists(home().home() + QStringLiteral("/.local/share/Trash/files/Vantrelo")));
    }
    {
        // A hand-edited choice gives no preview folder: Clear does nothing and says nothing.
        Module1::Write_Prefs({{QStringLiteral("folder_preview"), QStringLiteral("3")}});
        ::Setup w;
        w.BevelButton3->click();
        EXPECT_TRUE(script.messages.isEmpty());
    }
}

// With no data folder yet, Clear makes the trash where the desktop looks for
// it (~/.local/share/Trash) and puts the folder there, with no "files" nor
// "info" made anywhere else. When no trash can be made, the user is asked
// before anything is deleted for good.
TEST_F(SetupTest, ClearMakesTheTrashWhereTheDesktopLooksOrAsksFirst) {
    // With XDG_DATA_HOME unset, the XDG rules put the data folder at ~/.local/share, so the trash
    // is expected under the test's home.
    TestSupport::ScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    // Qt's own way out makes its folders in the working folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(home().home());
    // The working folder belongs to the whole process, so the guard restores it even when an
    // ASSERT leaves the test early. It holds the old path by reference, so that variable must be
    // declared before it.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const auto strayFolders = [this] {
        return QDir(home().home()).entryList({QStringLiteral("files"), QStringLiteral("info")}, QDir::AllEntries);
    };
    TestSupport::ScriptedDialogs script;
    const QString folder = Module1::Get_PreviewFolder();
    const QString local = home().home() + QStringLiteral("/.local");
    QDir(local).removeRecursively();

    TestSupport::writeFile(folder + QStringLiteral("/ABC/thumb001.jpeg"), "x");
    {
        ::Setup w;
        w.BevelButton3->click();
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(local + QStringLiteral("/share/Trash/files/Vantrelo/ABC/thumb001.jpeg")));
    // The trash specification pairs each trashed item with an info file of the same name, which
    // desktops need to restore it.
    EXPECT_TRUE(QFileInfo::exists(local + QStringLiteral("/share/Trash/info/Vantrelo.trashinfo")));
    EXPECT_TRUE(strayFolders().isEmpty()) << strayFolders().join(' ').toStdString();
    EXPECT_TRUE(script.messages.isEmpty());

    // The data folder's name taken by a file: there is no trash to be had.
    QDir(local).removeRecursively();
    // A file in the way blocks folder creation for root too, which removed write permission would
    // not.
    TestSupport::writeFile(local, "pas un dossier");
    TestSupport::writeFile(folder + QStringLiteral("/ABC/thumb001.jpeg"), "x");
    // No comes first because it leaves the folder in place, so the Yes round still has something
    // to delete. Each round queues a single answer and opens a new dialog.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        script.answers << answer;
        ::Setup w;
        w.BevelButton3->click();
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/ABC/thumb001.jpeg")), answer == QMessageBox::No);
        EXPECT_EQ(QFileInfo::exists(folder), answer == QMessageBox::No);
    }
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[0], QStringLiteral("La corbeille n'est pas disponible. Supprimer définitivement le dossier "
                                                 "de prévisualisation « ") +
                                      folder + QStringLiteral(" » ?"));
    EXPECT_TRUE(strayFolders().isEmpty()) << strayFolders().join(' ').toStdString();
}

TEST_F(SetupTest, OkWhenThePreferencesCannotBeWrittenSaysSoAndKeepsTheWindow) {
    // A file where the Preferences folder should be: nothing can be written there.
    QDir(home().config()).rmdir(QStringLiteral("Vantrelo"));
    TestSupport::writeFile(home().config() + QStringLiteral("/Vantrelo"), "pas un dossier");
    TestSupport::ScriptedDialogs script;
    ::Setup w;
    // The dialog is shown first, since a window that was never shown is not visible and the last
    // check would fail whatever OK did.
    w.show();
    w.BevelButton1->click();
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].startsWith(QStringLiteral("Impossible d'enregistrer les préférences")));
    EXPECT_TRUE(w.isVisible());
}
