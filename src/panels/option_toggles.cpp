// The check boxes that show other controls or move the outputs: "Créer image
// ISO", "Pré-muxage source" and "Dossier source".

#include "app/window1.h"
#include "core/helpers.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "medialist/joblistview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Module1;

void Window1::Make_ISO_Action() {
    ISO_Name->setVisible(Make_ISO->isChecked());
}

// The frame rate of the pre-mux; hidden, it keeps its choice.
void Window1::Premux_Action() {
    PopupMenu2->setVisible(Premux->isChecked());
    StaticText22->setVisible(Premux->isChecked());
}

// The ticked rows' outputs go beside their sources, or back into the output
// folder, under the names they have.
void Window1::CheckBox1_Action() {
    const bool besideSource = CheckBox1->isChecked();
    BevelButton2->setEnabled(!besideSource);
    EditField2->setEnabled(!besideSource);
    FileListModel *rows = ListBox1->Rows();
    for (int row = 0; row < rows->ListCount(); ++row) {
        if (!rows->Ticked(row))
            continue;
        // The name goes back in its shell-path form, as the column holds it.
        const QString name = Framework::ShellPath(sans_chemin(rows->DestinationPath(row)));
        QString folder;
        if (besideSource) {
            const QString source = Framework::GetFolderItem(rows->SourcePath(row));
            // A source whose folder has gone keeps its output where it was.
            if (source.isEmpty() || !QFileInfo(source).dir().exists())
                continue;
            folder = Framework::ShellPath(POSIXPath(QFileInfo(QFileInfo(source).absolutePath())));
        } else {
            folder = EditField2->text();
        }
        QString destination = folder + QLatin1Char('/') + name;
        // One pass: a folder written with a final "/" gives no doubled one.
        destination.replace(QStringLiteral("//"), QStringLiteral("/"));
        rows->SetDestinationPath(row, destination);
    }
}
