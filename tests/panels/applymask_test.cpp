// "Appliquer": the ticked rows' outputs named anew from the mask.

#include "panelfixture.h"

#include "support/clips.h"

#include "framework/folderitem.h"
#include "framework/quoting.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ApplyMaskTest : public PanelTest {
protected:
    // A 320x240 clip in a folder of the home, created at a known time.
    QString clip(const QString &folder, const QString &name) {
        const QString path = QDir::homePath() + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestSupport::copyClipTo(TestSupport::makeClip(), path);
        EXPECT_TRUE(Framework::SetCreationDate(path, QDateTime(QDate(2011, 3, 5), QTime(9, 7, 3))));
        return Framework::ShellPath(path);
    }
};

} // namespace

// The mask as typed (its "<" and ">" too: the button takes no focus, so the
// field's clean-up has not run), the output folder's text as it is, each
// row's own extension; rows not ticked keep their output.
TEST_F(ApplyMaskTest, TheTickedRowsTakeTheMaskInTheOutputFolder) {
    const QString a = clip(QStringLiteral("Films"), QStringLiteral("Vacances.mov"));
    const QString b = clip(QStringLiteral("Caméra"), QStringLiteral("plage d'été.mp4"));
    addRow(a, QStringLiteral("/ailleurs/Vacances.MP4"));
    addRow(b, QStringLiteral("/ailleurs/à la main.mkv"));
    addRow(a, QStringLiteral("/ailleurs/pas coché.MP4"), false);
    // Outputs beside the sources: "Appliquer" still uses the output folder.
    w->CheckBox1->setChecked(true);
    w->EditField2->setText(QStringLiteral("/sortie/"));
    w->Change_name->setText(QStringLiteral("%S_%A%M%J_{Video;%Width%}<1>"));

    w->BevelButton9->click();

    EXPECT_EQ(w->Change_name->text(), QStringLiteral("%S_%A%M%J_{Video;%Width%}<1>"));
    EXPECT_EQ(destinations(),
              (QStringList{QStringLiteral("/sortie//") + Framework::ShellPath(QStringLiteral("Vacances_20110305_320<1>.MP4")),
                           QStringLiteral("/sortie//") +
                               Framework::ShellPath(QStringLiteral("plage d'été_20110305_320<1>.mkv")),
                           QStringLiteral("/ailleurs/pas coché.MP4")}));
}

TEST_F(ApplyMaskTest, NoTickedRowChangesNothing) {
    const QString a = clip(QStringLiteral("Films"), QStringLiteral("Vacances.mov"));
    addRow(a, QStringLiteral("/ailleurs/Vacances.MP4"), false);
    w->Change_name->setText(QStringLiteral("%A_%S"));
    w->BevelButton9->click();
    EXPECT_EQ(destinations(), QStringList{QStringLiteral("/ailleurs/Vacances.MP4")});
}
