#pragma once
// Expanding the placeholders of the file-name mask and of the join title:
// media fields ("{General;%Format%}", evaluated by mediainfo) and the title's
// own %-codes.

#include <QDateTime>
#include <QString>

namespace Module1 {

// A value made fit for a file name or a one-line title: line ends dropped,
// "/" turned into "-", other control characters into blanks.
QString CleanFieldValue(const QString &value);

// The template with every "{...}" field replaced, left to right, by what
// mediainfo prints for the text between the braces, for the file given by its
// shell path. Inserted values lose their line ends, "/" becomes "-" and
// control characters blanks, so a field never makes folders or breaks a name;
// a value longer than 100 characters removes its field. Braces inside an
// inserted value are not expanded again. An unclosed "{" ends the expansion.
QString Find_champ(const QString &templ, const QString &shellPath);

// The join title of one source (a shell path) from a title template: media
// fields, then %S %B %A %Y %M %J %D %H %N %Z %C %F (upper case only); trimmed,
// without line ends. Date codes give empty text when the file has no date.
QString Make_Subtitle(const QString &shellPath, const QString &titleTemplate);

// The same from the text of the main window's title field (Quicktitle).
QString Make_Subtitle(const QString &shellPath);

} // namespace Module1
