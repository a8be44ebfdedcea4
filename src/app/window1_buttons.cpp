// The main window's buttons: the three imports, "Convertir", "Choisir" and
// "Créer", and the tab panel's page change. Each job runs with the window
// made busy by a guard, so that a job that fails never leaves it disabled.

#include "app/tabpanel.h"
#include "app/window1.h"
#include "core/enabling.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/trace.h"
#include "dvd/dvd.h"
#include "engine/encode.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/text.h"
#include "medialist/import.h"
#include "medialist/joblistview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

using namespace Module1;

// The imports leave the menu bar alone; every control of the window is
// enabled again afterwards, whatever its state before.
void Window1::BevelButton5_Action() {
    BusyWindow busy(BusyWindow::Mode::EveryControl);
    import_dir();
}

void Window1::BevelButton7_Action() {
    BusyWindow busy(BusyWindow::Mode::EveryControl);
    import_auto();
}

void Window1::BevelButton8_Action() {
    BusyWindow busy(BusyWindow::Mode::EveryControl);
    import_file();
}

// "Convertir": with the category "Manuel", popups all left on "Automatique"
// get the choices of the last close (or the built-in ones) first.
void Window1::BevelButton1_Action() {
    BusyWindow busy;
    if (Categorie->currentIndex() == 0)
        trace(QStringLiteral("Mode auto ? ") + Framework::Text::BoolText(ismodeauto()));
    Encode();
}

// "Choisir": the output folder, and the ticked rows' outputs moved into it
// under their own file names.
void Window1::BevelButton2_Action() {
    const QString folder = Framework::GetFolder(QStringLiteral("Choisir un dossier"), QString(), this);
    if (folder.isEmpty())
        return;
    EditField2->setText(Framework::ShellPath(folder));
    FileListModel *rows = ListBox1->Rows();
    for (int row = 0; row < rows->ListCount(); ++row) {
        if (!rows->Ticked(row))
            continue;
        // The name goes back in its shell-path form, as the column holds it.
        const QString name = Framework::ShellPath(sans_chemin(rows->DestinationPath(row)));
        rows->SetDestinationPath(row, EditField2->text() + QLatin1Char('/') + name);
    }
}

// "Créer": the DVD authoring, with the window and the menu bar busy.
void Window1::BevelButton6_Action() {
    BusyWindow busy;
    create_dvd();
}

// The H.264 page writes MP4: showing it chooses that container, and the
// destinations show it. Leaving it gives the other pages back the container
// they had, so that "Convertir" writes what its own settings show; a
// container chosen meanwhile (a codec, a device preset, the popup) stays.
void Window1::TabPanel1_Change() {
    const QString caption = TabPanel1->tabText(TabPanel1->currentIndex());
    if (Framework::Text::InStr(caption, QStringLiteral("264")) > 0) {
        if (m_containerBeforeH264 < 0)
            m_containerBeforeH264 = Extension->currentIndex();
        Extension->setCurrentIndex(get_index(Extension, QStringLiteral("MP4")));
        m_containerOfH264 = Extension->currentIndex();
    } else if (m_containerBeforeH264 >= 0) {
        const int before = std::exchange(m_containerBeforeH264, -1);
        if (Extension->currentIndex() == std::exchange(m_containerOfH264, -1))
            Extension->setCurrentIndex(before);
    }
}

// "Dossier source": outputs go beside their sources, so the output folder
// cannot be chosen while it is ticked.
void Window1::CheckBox1_Open() {
    {
        // Its state comes from the file; the box's own Action is the user's.
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(Framework::Text::TextBool(Open_PrefsSettings(QStringLiteral("PathIsSource"))));
    }
    BevelButton2->setEnabled(!CheckBox1->isChecked());
    EditField2->setEnabled(!CheckBox1->isChecked());
}
