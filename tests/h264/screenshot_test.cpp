// A picture of the "AVC H.264" tab with imported rows, to look at. Taken only
// with VANTRELO_SCREENSHOTS set to a folder, on a real display
// (xvfb-run -a with QT_QPA_PLATFORM=xcb).

#include "app/tabpanel.h"
#include "app/window1.h"
#include "medialist/filelistmodel.h"
#include "medialist/import.h"
#include "medialist/joblistview.h"
#include "support/appfixture.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>

namespace {

class H264Screenshot : public AppTest {};

} // namespace

TEST_F(H264Screenshot, TheTabWithThreeRows) {
    const QString shots = qEnvironmentVariable("VANTRELO_SCREENSHOTS");
    if (shots.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "VANTRELO_SCREENSHOTS not set, or no display";
    Window1 *w = openWindow();
    w->ListBox1->Rows()->DeleteAllRows();
    struct Clip {
        const char *name;
        int width, height;
        const char *container;
    };
    for (const Clip &c : {Clip{"Vacances à Nice", 640, 360, "mov"}, Clip{"00001", 1440, 1080, "m2ts"},
                          Clip{"Anniversaire", 320, 240, "mkv"}}) {
        TestSupport::ClipSpec s;
        s.width = c.width;
        s.height = c.height;
        s.duration = 1;
        s.container = QString::fromLatin1(c.container);
        s.name = QStringLiteral("shot%1").arg(c.width);
        const QString clip = TestSupport::makeClip(s);
        Module1::Import_videofile(TestSupport::copyClipTo(
            clip, home().path(QStringLiteral("Films/") + QString::fromUtf8(c.name) + QLatin1Char('.') + s.container)));
    }
    w->TabPanel1->setCurrentIndex(6);
    w->x264_device->setCurrentIndex(w->x264_device->findText(QStringLiteral("Apple iPad")));
    w->x264_mode->setCurrentIndex(w->x264_mode->findText(QStringLiteral("2 passes")));
    w->show();
    w->move(0, 0);
    TestSupport::Pause(500);
    QDir().mkpath(shots);
    EXPECT_TRUE(w->grab().save(QDir(shots).filePath(QStringLiteral("h264-tab.png"))));

    // The other group of the shared places: the quality slider, and a free size.
    w->x264_mode->setCurrentIndex(w->x264_mode->findText(QStringLiteral("Qualité")));
    w->x264_dimension->setCurrentIndex(w->x264_dimension->findText(QStringLiteral("Libre")));
    TestSupport::Pause(300);
    EXPECT_TRUE(w->TabPanel1->grab().save(QDir(shots).filePath(QStringLiteral("h264-tab-qualite.png"))));
}
