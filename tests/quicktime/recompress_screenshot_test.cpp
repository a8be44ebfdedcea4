// Pictures of the "Quicktime" tab, of its compression dialog over a row's
// first picture and of the progress window in the middle of a row, to look at.
// Taken only with VANTRELO_SCREENSHOTS set to a folder, on a real display
// (xvfb-run -a with QT_QPA_PLATFORM=xcb).

#include "app/tabpanel.h"
#include "app/wprogres.h"
#include "medialist/filelistmodel.h"
#include "qtkit/compressiondialog.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QSlider>
#include <QTimer>

namespace {
class RecompressScreenshot : public BatchRigTest {};
} // namespace

TEST_F(RecompressScreenshot, TheTabTheDialogAndTheProgressWindow) {
    const QString shots = qEnvironmentVariable("VANTRELO_SCREENSHOTS");
    if (shots.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "VANTRELO_SCREENSHOTS not set, or no display";
    QDir().mkpath(shots);
    TestSupport::ScriptedDialogs dialogs;
    TestSupport::ClipSpec s;
    s.width = 1280;
    s.height = 720;
    s.duration = 4;
    s.container = QStringLiteral("mov");
    s.name = QStringLiteral("shotqt");
    addRow(source(QStringLiteral("Vacances à Nice.mov"), TestSupport::makeClip(s)), out + QStringLiteral("/Vacances à Nice.mp4"));
    w->TabPanel1->setCurrentIndex(1);
    w->PopupMenu3->setCurrentIndex(w->PopupMenu3->findData(QStringLiteral("apcn")));
    w->Slider1->setValue(80);
    w->CheckBox2->setChecked(true);
    w->show();
    w->move(0, 0);
    TestSupport::Pause(500);
    EXPECT_TRUE(w->grab().save(QDir(shots).filePath(QStringLiteral("quicktime-tab.png"))));

    bool progressShot = false;
    TestSupport::WhenModal([&](QWidget *widget) {
        auto *d = qobject_cast<QtKit::CompressionDialog *>(widget);
        if (!d)
            return false;
        TestSupport::Pause(300);
        EXPECT_TRUE(d->grab().save(QDir(shots).filePath(QStringLiteral("compression-dialog.png"))));
        d->Codec->setCurrentIndex(d->Codec->findData(QStringLiteral("apch"))); // slow enough for a picture
        d->accept();
        QTimer::singleShot(1000, [&] {
            if (Wprogres *p = Wprogres::current(); p && p->isVisible())
                progressShot = p->grab().save(QDir(shots).filePath(QStringLiteral("progress-window.png")));
        });
        return true;
    });
    w->BevelButton10_Action();
    EXPECT_TRUE(progressShot);
}
