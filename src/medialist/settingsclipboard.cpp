/*
 * Carries video settings from row to row through one global record: copying stores a row's whole
 * record there, and pasting reads the target's record, lays the copied settings over it and writes
 * the result back.
 */
#include "medialist/settingsclipboard.h"

#include "medialist/filelistmodel.h"

namespace Module1 {

Infofile Copy_Infofile;

// record comes by value, so the caller's own is untouched until the result is stored. A field not
// listed here stays the target's, so a new video setting must be added to be pasted.
Infofile PastedSettings(Infofile record, const Infofile &copied) {
    record.TargetWidth = copied.TargetWidth;
    record.TargetHeight = copied.TargetHeight;
    record.SizeMode = copied.SizeMode;
    record.KeepAspect = copied.KeepAspect;
    record.FlipVertical = copied.FlipVertical;
    record.FlipHorizontal = copied.FlipHorizontal;
    record.Deinterlace = copied.Deinterlace;
    record.Unsharp = copied.Unsharp;
    record.DenoiseMode = copied.DenoiseMode;
    record.DenoiseStrength = copied.DenoiseStrength;
    record.CropLeft = copied.CropLeft;
    record.CropTop = copied.CropTop;
    record.CropRight = copied.CropRight;
    record.CropBottom = copied.CropBottom;
    record.SizePreset = copied.SizePreset;
    record.PadMode = copied.PadMode;
    return record;
}

// The source size serves as the mark of a filled clipboard: the all-zero starting record fails the
// test, and so does a copy from a row with a zero width or height.
bool ClipboardHoldsSettings() {
    return Copy_Infofile.SourceWidth >= 1 && Copy_Infofile.SourceHeight >= 1;
}

void CopySettings(const FileListModel &rows, int row) {
    Copy_Infofile = rows.Info(row);
}

bool PasteSettings(FileListModel &rows, int row) {
    if (!ClipboardHoldsSettings())
        return false;
    rows.SetInfo(row, PastedSettings(rows.Info(row), Copy_Infofile));
    return true;
}

} // namespace Module1
