#pragma once
// The two ways a path goes onto a /bin/sh command line.

#include <QString>

namespace Framework {

// Encloses text in double quotes, escaping the four characters that stay
// special inside them (\ " $ `). Every file path on a command line goes
// through here, so a hostile file name stays one inert word.
QString QuoteForShell(const QString &text);

// The shell path of a file: its POSIX path with every shell-special
// character escaped by a backslash, so it can stand unquoted as a word.
QString ShellPath(const QString &posixPath);

// Reverses ShellPath: drops the escaping backslashes.
QString FromShellPath(const QString &shellPath);

} // namespace Framework
