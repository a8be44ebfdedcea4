/*
 * Finds the preview root from the preferences and creates the program's folder below it; a row's
 * path is built on that. An empty string is the sign of failure, and callers must test for it.
 */
#include "preview/previewfolder.h"

#include "core/prefs.h"
#include "core/trace.h"
#include "framework/folderitem.h"
#include "framework/specialfolders.h"

#include <QDir>
#include <QFileInfo>

namespace Module1 {

QString Get_PreviewFolder() {
    using namespace Framework;
    QString root;
    switch (Open_PrefsInteger(QStringLiteral("folder_preview"))) {
    case 0:
        root = SpecialFolder::Temporary();
        break;
    case 1:
        root = SpecialFolder::Movies();
        break;
    case 2: {
        const QString chosen = GetFolderItem(Open_Prefs(QStringLiteral("foldername_preview")));
        root = !chosen.isEmpty() && QFileInfo(chosen).isDir() ? chosen : SpecialFolder::Temporary();
        break;
    }
    default:
        break;
    }
    // An unknown choice and a root the system cannot give both end up here.
    if (root.isEmpty()) {
        trace(QStringLiteral("Get_PreviewFolder() :: Erreur "));
        return QString();
    }
    const QString folder = QDir(root).filePath(QStringLiteral("Vantrelo"));
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        trace(QStringLiteral("Get_PreviewFolder() :: Erreur "));
        return QString();
    }
    return folder;
}

QString Get_RowPreviewFolder(const QString &guid) {
    const QString folder = Get_PreviewFolder();
    // Without this test an empty folder would give a path relative to the current directory.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(guid);
}

} // namespace Module1
