// The check boxes that show other controls, and "Dossier source", which moves
// the ticked rows' outputs between their sources' folders and the output folder.

#include "panelfixture.h"

#include "framework/quoting.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class TogglesTest : public PanelTest {
protected:
    // A source file in a folder of the temporary home, as a shell path.
    QString source(const QString &folder, const QString &name) {
        const QString dir = QDir::homePath() + QLatin1Char('/') + folder;
        QDir().mkpath(dir);
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return Framework::ShellPath(f.fileName());
    }
    QString home() const { return Framework::ShellPath(QDir::homePath()); }
};

} // namespace

TEST_F(TogglesTest, TheIsoAndPremuxBoxesShowTheirControls) {
    // As the window opens: no image, so no volume name.
    EXPECT_FALSE(w->Make_ISO->isChecked());
    EXPECT_TRUE(w->ISO_Name->isHidden());
    w->Make_ISO->setChecked(true);
    EXPECT_FALSE(w->ISO_Name->isHidden());
    EXPECT_EQ(w->ISO_Name->text(), QStringLiteral("Vantrelo"));
    w->Make_ISO->setChecked(false);
    EXPECT_TRUE(w->ISO_Name->isHidden());

    EXPECT_TRUE(w->PopupMenu2->isHidden());
    EXPECT_TRUE(w->StaticText22->isHidden());
    w->Premux->setChecked(true);
    EXPECT_FALSE(w->PopupMenu2->isHidden());
    EXPECT_FALSE(w->StaticText22->isHidden());
    w->PopupMenu2->setCurrentIndex(4);
    w->Premux->setChecked(false);
    EXPECT_TRUE(w->PopupMenu2->isHidden());
    EXPECT_TRUE(w->StaticText22->isHidden());
    w->Premux->setChecked(true);
    EXPECT_EQ(w->PopupMenu2->currentText(), QStringLiteral("24000/1001"));
}

// Rows from two folders go each beside its own source and back into the
// output folder under the same names; a row not ticked stays where it is.
TEST_F(TogglesTest, SourceFolderMovesTheTickedRowsBetweenTheirFoldersAndTheOutputFolder) {
    const QString films = source(QStringLiteral("Films"), QStringLiteral("Vacances.MOV"));
    const QString camera = source(QStringLiteral("Caméra 1"), QStringLiteral("a b$(touch x)`.mts"));
    const QString other = source(QStringLiteral("Films"), QStringLiteral("autre.mov"));
    addRow(films, QStringLiteral("/Volumes/Sortie/Vacances.MP4"));
    addRow(camera, QStringLiteral("/Volumes/Sortie/a\\ b\\$\\(touch\\ x\\)\\`.MP4"));
    addRow(other, QStringLiteral("/Volumes/Sortie/autre.MP4"), false);
    // A name the user typed by hand keeps its form.
    addRow(films, QStringLiteral("/Volumes/Sortie/Mon film.final.mkv"));

    w->CheckBox1->setChecked(true);
    EXPECT_FALSE(w->EditField2->isEnabled());
    EXPECT_FALSE(w->BevelButton2->isEnabled());
    EXPECT_EQ(destinations(), (QStringList{home() + QStringLiteral("/Films/Vacances.MP4"),
                                           home() + QStringLiteral("/Caméra\\ 1/a\\ b\\$\\(touch\\ x\\)\\`.MP4"),
                                           QStringLiteral("/Volumes/Sortie/autre.MP4"),
                                           home() + QStringLiteral("/Films/Mon\\ film.final.mkv")}));

    // Back into the output folder; its final "/" makes no doubled one.
    w->EditField2->setText(QStringLiteral("/Volumes/Sortie/"));
    w->CheckBox1->setChecked(false);
    EXPECT_TRUE(w->EditField2->isEnabled());
    EXPECT_TRUE(w->BevelButton2->isEnabled());
    EXPECT_EQ(destinations(), (QStringList{QStringLiteral("/Volumes/Sortie/Vacances.MP4"),
                                           QStringLiteral("/Volumes/Sortie/a\\ b\\$\\(touch\\ x\\)\\`.MP4"),
                                           QStringLiteral("/Volumes/Sortie/autre.MP4"),
                                           QStringLiteral("/Volumes/Sortie/Mon\\ film.final.mkv")}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST_F(TogglesTest, SourceFolderEdgeCases) {
    const QString gone = source(QStringLiteral("Parti"), QStringLiteral("clip.mov"));
    addRow(QStringLiteral("/Vacances.MOV"), QStringLiteral("/Volumes/Sortie/Vacances.MP4"));
    addRow(gone, QStringLiteral("/Volumes/Sortie/clip.MP4"));
    QDir(QDir::homePath() + QStringLiteral("/Parti")).removeRecursively();

    // A source in the root folder; a source whose folder has gone keeps its output.
    w->CheckBox1->setChecked(true);
    EXPECT_EQ(destinations(), (QStringList{QStringLiteral("/Vacances.MP4"), QStringLiteral("/Volumes/Sortie/clip.MP4")}));

    // A single pass over the doubled "/"; an empty output folder is the root.
    w->EditField2->setText(QStringLiteral("/Volumes/Sortie//"));
    w->CheckBox1->setChecked(false);
    EXPECT_EQ(destinations(), (QStringList{QStringLiteral("/Volumes/Sortie//Vacances.MP4"),
                                           QStringLiteral("/Volumes/Sortie//clip.MP4")}));
    w->CheckBox1->setChecked(true);
    w->EditField2->clear();
    w->CheckBox1->setChecked(false);
    EXPECT_EQ(destinations(), (QStringList{QStringLiteral("/Vacances.MP4"), QStringLiteral("/clip.MP4")}));

    // An empty list: only the two controls change.
    rows()->DeleteAllRows();
    w->CheckBox1->setChecked(true);
    EXPECT_FALSE(w->EditField2->isEnabled());
    EXPECT_FALSE(w->BevelButton2->isEnabled());
}
