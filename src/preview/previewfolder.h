#pragma once
// The preview folder: where each row's thumbnails and preview movies live,
// one sub-folder per row named by its identifier.

#include <QString>

namespace Module1 {

// The folder "Vantrelo" in the root the preferences choose ("folder_preview":
// 0 Temporary, 1 Movies, 2 the folder "foldername_preview", or Temporary when
// that folder is gone); created when missing. Empty when there is none (an
// unknown choice, or a folder that cannot be made), with a trace line.
QString Get_PreviewFolder();

// A row's own folder "<preview folder>/<guid>" (not created); empty when
// there is no preview folder.
QString Get_RowPreviewFolder(const QString &guid);

} // namespace Module1
