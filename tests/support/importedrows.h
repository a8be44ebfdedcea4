#pragma once
// Job-list rows made the way a user makes them: real files imported into the
// opened main window's list by the import itself (probes, thumbnail, record).

#include "support/clips.h"
#include "support/menus.h"

#include "app/window1.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "medialist/filelistmodel.h"
#include "medialist/import.h"
#include "medialist/joblistview.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <gtest/gtest.h>

namespace TestSupport {

// Imports a file into the main window's job list; the new row's index, or -1
// (and a test failure) when the import added none.
inline int importRow(const QString &path) {
    FileListModel *rows = Window1::instance()->ListBox1->Rows();
    const int before = rows->ListCount();
    Module1::Import_videofile(path);
    EXPECT_EQ(rows->ListCount(), before + 1) << path.toStdString();
    return rows->ListCount() > before ? rows->LastIndex() : -1;
}

// A copy of a clip under its own name in a folder, imported.
inline int importCopy(const QString &clip, const QString &folder, const QString &name) {
    QDir().mkpath(folder);
    return importRow(copyClipTo(clip, folder + QLatin1Char('/') + name));
}

// A file with sound only (which the clip maker does not make), in a folder.
inline QString soundOnlyFile(const QString &folder, const QString &name = QStringLiteral("son.m4a")) {
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    int code = -1;
    Framework::Shell::Run(QStringLiteral("ffmpeg -v error -y -f lavfi -i sine=d=2 -c:a aac ") +
                              Framework::QuoteForShell(path),
                          &code);
    EXPECT_EQ(code, 0);
    return path;
}

// Selects the row and picks the items of its contextual menu whose tags are
// given, in order, as the user would ("Astream#001" in its Audio menu); false
// (and a test failure) when one is not there.
inline bool pickFromRowMenu(int row, const QStringList &tags) {
    Window1 *w = Window1::instance();
    w->ListBox1->SetListIndex(row);
    for (const QString &tag : tags) {
        QMenu menu;
        w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
        QAction *pick = findTag(&menu, tag);
        if (!pick) {
            ADD_FAILURE() << "no item " << tag.toStdString() << " in the row's menu";
            return false;
        }
        w->ListBox1_ContextualMenuAction(pick);
    }
    return true;
}

// A copy of a clip at path imported as the list's only row, holding that
// many sound tracks, then its contextual menu picked through as
// pickFromRowMenu does; false (and a test failure) when any step fails.
inline bool importWithSoundPicks(const QString &clip, const QString &path, int soundTracks, const QStringList &picks) {
    const QFileInfo at(path);
    const int row = importCopy(clip, at.absolutePath(), at.fileName());
    const FileListModel *rows = Window1::instance()->ListBox1->Rows();
    EXPECT_EQ(row, 0);
    if (row != 0)
        return false;
    EXPECT_EQ(rows->AudioStreams(0).size(), soundTracks);
    return rows->AudioStreams(0).size() == soundTracks && pickFromRowMenu(0, picks);
}

// The file name of a row's source (shell path in the list), without its extension.
inline QString rowName(const FileListModel &rows, int row) {
    return QFileInfo(Framework::FromShellPath(rows.SourcePath(row))).completeBaseName();
}

} // namespace TestSupport
