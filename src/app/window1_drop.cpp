// Files dropped on the main window join the job list; folders are refused,
// and files of no accepted type are passed over.

#include "app/window1.h"

#include "core/filetypes.h"
#include "core/trace.h"
#include "framework/seams.h"
#include "medialist/import.h"
#include "medialist/importrun.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

void Window1::Event_DropObject(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    QStringList files;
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
            files << path;
    }
    // The files are imported in the background, the window alive meanwhile;
    // a drop during an import follows it. The files the import passes over
    // are named in one message when it ends.
    if (!files.isEmpty())
        Module1::ImportRun::Start(files);
}
