#pragma once
// The user's special folders, as the application uses them on Linux.

#include <QString>
#include <QStringList>

namespace Framework::SpecialFolder {

// $XDG_CONFIG_HOME/Vantrelo, else ~/.config/Vantrelo; created when missing.
QString Preferences();
// A private folder (0700, owned by the user) inside QDir::tempPath(): the
// application writes fixed names there and /tmp is shared between users.
QString Temporary();
// A folder of this running program's own inside Temporary ("travail-…"), for
// its work files of fixed names ("movietemp.mov", "image.jpg"), so that two
// running copies never write over each other's. Made at the first call and
// removed with its content when the program ends.
QString WorkFolder();
// The work folders of programs that no longer run (killed, crashed), removed
// with their content; one French line for each.
QStringList RemoveAbandonedWorkFolders();
QString Movies();
// Where a dialog for videos opens: Movies when it exists, else the home folder.
QString MoviesOrHome();
QString Documents();
// The folder that holds the executable, and its Resources folder.
QString ExecutableFolder();
// Tests run from elsewhere and point the executable's folder at the build's bin.
void OverrideExecutableFolder(const QString &folder);
QString Resources();
// Moves a file or folder to the desktop trash, made first in the data folder
// ($XDG_DATA_HOME/Trash) when missing; false when that failed (nothing moved).
bool MoveToTrash(const QString &path);

} // namespace Framework::SpecialFolder
