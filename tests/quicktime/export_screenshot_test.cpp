// Pictures of the "Quicktime Direct" tab and of an exporter's settings
// dialog over a row's first picture, to look at. Taken only with
// VANTRELO_SCREENSHOTS set to a folder, on a real display (xvfb-run -a with
// QT_QPA_PLATFORM=xcb).

#include "app/tabpanel.h"
#include "medialist/joblistview.h"
#include "qtkit/exporterdialog.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>

namespace {
// Saves pictures of the exporter settings dialog and of the main window for someone to look at.
// One row with a real clip is selected, then for each of two exporters the "Options" button is
// pressed: a handler set up beforehand grabs the dialog and accepts it, and the window is grabbed
// afterwards.
class ExportScreenshot : public BatchRigTest {};
} // namespace

TEST_F(ExportScreenshot, TheTabAndTheExporterDialogs) {
    const QString shots = qEnvironmentVariable("VANTRELO_SCREENSHOTS");
    // The offscreen platform counts as no display, even with the folder set.
    if (shots.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "VANTRELO_SCREENSHOTS not set, or no display";
    QDir().mkpath(shots);
    TestSupport::ScriptedDialogs dialogs;
    TestSupport::ClipSpec s;
    s.width = 1280;
    s.height = 720;
    s.duration = 1;
    s.name = QStringLiteral("shotqt");
    addRow(source(QStringLiteral("Vacances à Nice.mp4"), TestSupport::makeClip(s)), out + QStringLiteral("/Vacances à Nice.mkv"));
    w->ListBox1->SetListIndex(0);
    w->TabPanel1->setCurrentIndex(2);
    w->show();
    w->move(0, 0);
    for (const char *subtype : {"Moov", "dvc!"}) {
        w->PopMenu_QTEncoder->setCurrentIndex(w->PopMenu_QTEncoder->findData(QString::fromLatin1(subtype)));
        // The exclamation mark of "dvc!" is kept out of the file names.
        const QString name = QString::fromLatin1(subtype).remove(QLatin1Char('!'));
        bool shot = false;
        // Set up before the button is pressed, because BevelButton14_Action does not return until
        // the dialog is closed.
        TestSupport::WhenModal([&](QWidget *widget) {
            auto *d = qobject_cast<QtKit::ExporterDialog *>(widget);
            if (!d)
                return false;
            // Gives the dialog time to be laid out and painted before it is grabbed.
            TestSupport::Pause(300);
            shot = d->grab().save(QDir(shots).filePath(QStringLiteral("exporter-dialog-%1.png").arg(name)));
            d->accept();
            return true;
        });
        w->BevelButton14_Action();
        EXPECT_TRUE(shot);
        TestSupport::Pause(300);
        EXPECT_TRUE(w->grab().save(QDir(shots).filePath(QStringLiteral("quicktime-direct-%1.png").arg(name))));
    }
}
