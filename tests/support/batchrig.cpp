/*
 * Opens a main window with an emptied job list and turns generated clips into rows for a batch.
 * SetUp has to run first, since addRow works on the list taken from that window. source places a
 * clip in the temporary home, addRow probes it and fills a row, and leftovers reads the output
 * folder afterwards.
 */
#include "support/batchrig.h"

#include "framework/quoting.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

void BatchRigTest::SetUp() {
    AppTest::SetUp();
    BeforeWindow();
    w = openWindow();
    rows = w->ListBox1->Rows();
    rows->DeleteAllRows();
    out = home().path(QStringLiteral("sorties"));
}

QString BatchRigTest::source(const QString &name, const QString &clipPath) {
    return TestSupport::copyClipTo(clipPath, home().path(QStringLiteral("sources/") + name));
}

int BatchRigTest::addRow(const QString &src, const QString &destination, bool ticked) {
    FileListRow r;
    r.Ticked = ticked;
    r.SourcePath = Framework::ShellPath(src);
    r.DestinationPath = Framework::ShellPath(destination);
    const TestSupport::ProbeInfo info = TestSupport::probe(src);
    // The row count before the add, padded to 36 digits, serves as Guid: the first row gets all
    // zeros, the third ends in 2.
    r.Info.Guid = QStringLiteral("%1").arg(rows->ListCount(), 36, 10, QLatin1Char('0'));
    r.RowGuid = r.Info.Guid;
    if (const auto *v = info.first(QStringLiteral("video"))) {
        r.Info.SourceWidth = r.Info.TargetWidth = v->width;
        r.Info.SourceHeight = r.Info.TargetHeight = v->height;
        r.Info.VideoStreamID = v->id;
    }
    r.Info.KeepAspect = true;
    r.Info.PixelAspect = 1;
    r.Info.FrameRate = info.frameRate;
    r.Info.DurationMs = info.duration * 1000;
    r.Info.VideoBitrate = -1;
    // Stream indexes count from 0: two sound tracks give a last index of 1, and a silent clip
    // gives -1 here and below.
    r.Info.AudioLastIndex = info.count(QStringLiteral("audio")) - 1;
    r.Info.AudioStream = info.count(QStringLiteral("audio")) ? 0 : -1;
    if (const auto *a = info.first(QStringLiteral("audio")))
        r.Info.AudioStreamID = a->id;
    r.Info.SubtitleLastIndex = -1;
    r.Info.SubtitleStream = -1;
    return rows->AddRow(r);
}

QStringList BatchRigTest::leftovers() const {
    return QDir(out).entryList(QDir::Files | QDir::Hidden);
}

void BatchRigTest::pressEscapeAfter(int ms, Escapes *escapes) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The clock starts at the call, not when the window shows. Returning false makes WhenModal ask
    // again 20 ms later, so ms must stay below its limit of 20000.
    TestSupport::WhenModal([=](QWidget *console) {
        if (clock->elapsed() < ms)
            return false;
        // The title is read first, as Escape may close the window.
        escapes->titles << console->windowTitle();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(console, &esc);
        ++escapes->presses;
        return true;
    });
}
