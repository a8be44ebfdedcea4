// Files dropped on the main window join the job list; folders are refused.

#include "app/window1.h"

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
        else
            files << path;
    }
    // The files are imported in the background, the window alive meanwhile;
    // a drop during an import adds nothing.
    if (!files.isEmpty())
        Module1::ImportRun::Start(files);
}
