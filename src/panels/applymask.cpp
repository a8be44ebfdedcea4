// "Appliquer", beside the file-name mask field.

#include "app/window1.h"
#include "engine/make_filename.h"
#include "medialist/joblistview.h"

#include <QLineEdit>

// "Appliquer": the ticked rows' outputs named anew from the mask as it stands
// (the button takes no focus, so no clean-up runs first), in the output
// folder, each keeping its own extension.
void Window1::BevelButton9_Action() {
    const QString mask = Change_name->text();
    const QString folder = EditField2->text();
    FileListModel *rows = ListBox1->Rows();
    for (int row = 0; row < rows->ListCount(); ++row) {
        if (rows->Ticked(row))
            rows->SetDestinationPath(
                row, Module1::Make_filename(mask, rows->SourcePath(row), rows->DestinationPath(row), folder));
        // Each new name shows as soon as it is made.
        ListBox1->viewport()->repaint();
    }
}
