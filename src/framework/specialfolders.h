#pragma once
// The user's special folders, as the application uses them on Linux.

#include <QString>

namespace Framework::SpecialFolder {

// $XDG_CONFIG_HOME/Vantrelo, else ~/.config/Vantrelo; created when missing.
QString Preferences();
// A private folder (0700, owned by the user) inside QDir::tempPath(): the
// application writes fixed names there and /tmp is shared between users.
QString Temporary();
QString Movies();
// Where a dialog for videos opens: Movies when it exists, else the home folder.
QString MoviesOrHome();
QString Documents();
// The folder that holds the executable, and its Resources folder.
QString ExecutableFolder();
// Tests run from elsewhere and point the executable's folder at the build's bin.
void OverrideExecutableFolder(const QString &folder);
QString Resources();
// Moves a file or folder to the desktop trash; false when that failed.
bool MoveToTrash(const QString &path);

} // namespace Framework::SpecialFolder
