#pragma once
// The output path of one source from the file-name mask.
//
//   row.DestinationPath = Make_filename(settings.Change_name, row.SourcePath,
//       folder + "/" + sans_extension(sans_chemin(source)) + "." + settings.Extension, folder);
//
// The mask's codes (%S name, %A/%Y year, %T quarter, %Q half-year, %W week,
// %K weekday, %M month, %J/%D day, %H %N %Z time, %C container, %F frame
// count) and its "{mediainfo template}" fields are expanded for the source;
// the destination only gives the extension; the folder is joined unchanged.
// Source and folder are shell paths, and so is the result. It runs mediainfo
// (two runs plus one per field) and touches no widget.

#include <QString>

namespace Module1 {

QString Make_filename(const QString &mask, const QString &source, const QString &destination,
                      const QString &folder);

// The same with the mask of the main window's field. GUI thread only.
QString Make_filename(const QString &source, const QString &destination, const QString &folder);

} // namespace Module1
