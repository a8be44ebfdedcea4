#pragma once
// The clipboard of row settings: a copy of one row's record, whose video
// settings can be pasted into other rows. It lives as long as the program,
// starts all zero and is never saved.

#include "medialist/infofile.h"

class FileListModel;

namespace Module1 {

extern Infofile Copy_Infofile;

// The record with the sixteen video settings (target size and size mode,
// size preset, aspect lock, pad, crops, flips, deinterlace, sharpen,
// denoise) of copied; everything else stays the record's own.
Infofile PastedSettings(Infofile record, const Infofile &copied);

// A paste needs a copy from a row with a picture size.
bool ClipboardHoldsSettings();

// Copies a row's whole record into the clipboard.
void CopySettings(const FileListModel &rows, int row);
// Pastes the clipboard's settings into a row; false (nothing changed) when
// the clipboard holds none.
bool PasteSettings(FileListModel &rows, int row);

} // namespace Module1
