// Files dropped on the main window join the job list; folders are refused,
// and files of no accepted type are passed over.

#include "app/window1.h"

#include "core/enabling.h"
#include "core/filetypes.h"
#include "core/trace.h"
#include "framework/seams.h"
#include "medialist/import.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

void Window1::Event_DropObject(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    // Enabled again however the loop ends.
    // Its message comes once every file is in and the window is enabled again.
    Module1::ImportReport report;
    Module1::BusyWindow busy(Module1::BusyWindow::Mode::Blocks);
    for (const QUrl &url : urls) {
        // Something other than a local file (a web address) is passed over.
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            Framework::MsgBox(QStringLiteral("Dossier"), this);
        else if (!FileTypes1::Matches(path))
            // The drag was taken for another of its files: this one is no video.
            Module1::trace(QStringLiteral("Event_DropObject() :: type non accepté, non importé : ") + path);
        else
            Module1::Import_videofile(path);
    }
}
