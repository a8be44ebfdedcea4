/*
 * Builds the preferences dialog, fills it from the stored preferences and writes them back on OK.
 * The constructor creates the controls, connects them and then calls Event_Open, so the slots
 * already run while stored values go in; Starting keeps the folder popup's slot quiet during that
 * time. Values gathers the controls into key and text pairs, and BevelButton1_Action hands them to
 * Write_Prefs. No preference is stored before OK, whereas the button that clears the previews acts
 * at once and Annuler does not undo it.
 */
#include "core/setup.h"

#include "app/tabpanel.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "preview/previewfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace Framework;

namespace {

// The tab panel sits at (20, 16); the page controls are placed in window coordinates.
constexpr int kPanelLeft = 20;
constexpr int kPanelTop = 16;

// Coordinates are given for the whole window, and a control on a page has the panel's corner taken
// off: (180, 54) becomes (160, 38) within the page. The panel and the buttons under it sit
// directly in the dialog and pass onPage as false.
template <typename W>
W *place(W *w, QWidget *parent, const char *name, int left, int top, int width, int height, bool onPage = true) {
    // The parent comes before the geometry because setParent moves the widget to (0, 0) of its new
    // parent. The parent also becomes the owner that deletes it.
    w->setParent(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (onPage)
        w->setGeometry(left - kPanelLeft, top - kPanelTop, width, height);
    else
        w->setGeometry(left, top, width, height);
    return w;
}

QComboBox *popup(QWidget *parent, const char *name, int left, int top, int width, int height, const QStringList &rows) {
    auto *box = place(new QComboBox, parent, name, left, top, width, height);
    box->addItems(rows);
    return box;
}

QLabel *label(QWidget *parent, const char *name, int left, int top, int width, int height, const QString &text) {
    return place(new QLabel(text), parent, name, left, top, width, height);
}

QSlider *slider(QWidget *parent, const char *name, int left, int top, int width, int height, int min, int max,
                int value, int page) {
    auto *s = place(new QSlider(Qt::Horizontal), parent, name, left, top, width, height);
    s->setRange(min, max);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(page);
    // While the handle is dragged valueChanged waits for its release, so the number beside the
    // slider changes then and not during the drag.
    s->setTracking(false);
    return s;
}

} // namespace

Setup::Setup(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Setup"));
    setWindowTitle(QStringLiteral("Préférences"));
    setFixedSize(397, 287);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);

    TabPanel1 = new TabPanel({QStringLiteral("Général"), QStringLiteral("Prévisualisation"), QStringLiteral("Autres")}, this);
    place(TabPanel1, this, "TabPanel1", 20, 16, 357, 225, false);
    BevelButton1 = place(new QPushButton(QStringLiteral("OK")), this, "BevelButton1", 48, 257, 92, 22, false);
    BevelButton2 = place(new QPushButton(QStringLiteral("Annuler")), this, "BevelButton2", 256, 257, 92, 22, false);
    BevelButton1->setDefault(true);

    QWidget *general = TabPanel1->Page(1);
    StaticText1 = label(general, "StaticText1", 37, 55, 119, 20, QStringLiteral("Encodeur vidéo"));
    PopupMenu1 = popup(general, "PopupMenu1", 180, 54, 177, 20, {QStringLiteral("Intel"), QStringLiteral("Intel 64 bits")});
    StaticText2 = label(general, "StaticText2", 37, 90, 100, 20, QStringLiteral("MediaInfo"));
    PopupMenu2 = popup(general, "PopupMenu2", 180, 89, 177, 20, {});
    StaticText3 = label(general, "StaticText3", 37, 124, 100, 20, QStringLiteral("Thread"));
    MyThread = popup(general, "MyThread", 180, 122, 177, 20, {"0", "1", "2", "3", "4"});
    MyThread->setCurrentIndex(1);
    StaticText4 = label(general, "StaticText4", 37, 157, 131, 20, QStringLiteral("Pré-muxage source"));
    PopupMenu3 = popup(general, "PopupMenu3", 180, 156, 177, 20, {QStringLiteral("MJPEG"), QStringLiteral("REWRAP")});
    Fastopen = place(new QCheckBox(QStringLiteral("Importation rapide")), general, "Fastopen", 47, 188, 217, 20);
    Keepdate = place(new QCheckBox(QStringLiteral("Conserver les dates de création")), general, "Keepdate", 47, 213, 268, 20);

    QWidget *preview = TabPanel1->Page(2);
    Label1 = label(preview, "Label1", 37, 55, 100, 20, QStringLiteral("Emplacement"));
    Folder_Preview = popup(preview, "Folder_Preview", 180, 54, 177, 20,
                           {QStringLiteral("Défaut"), QStringLiteral("Vidéo"), QStringLiteral("Autre")});
    Label2 = label(preview, "Label2", 37, 90, 138, 20, QStringLiteral("Génération"));
    Generate_Preview = place(new QCheckBox(QStringLiteral("Automatique")), preview, "Generate_Preview", 182, 90, 100, 20);
    Label8 = label(preview, "Label8", 37, 122, 138, 20, QStringLiteral("Durée"));
    Type_Preview = popup(preview, "Type_Preview", 180, 122, 177, 20,
                         {QStringLiteral("1 image"), QStringLiteral("2 images"), QStringLiteral("3 images"),
                          QStringLiteral("5 secondes"), QStringLiteral("10 secondes"), QStringLiteral("30 secondes"),
                          QStringLiteral("60 secondes"), QStringLiteral("90 secondes"), QStringLiteral("Complet")});
    Label4 = label(preview, "Label4", 37, 156, 138, 20, QStringLiteral("Qualité"));
    Quality_preview = slider(preview, "Quality_preview", 180, 156, 142, 23, 0, 51, 40, 20);
    Label6 = label(preview, "Label6", 328, 156, 29, 20, QStringLiteral("40"));
    BevelButton3 = place(new QPushButton(QStringLiteral("Clear")), preview, "BevelButton3", 168, 205, 60, 22);
    Label3 = label(preview, "Label3", 37, 193, 138, 20, QStringLiteral("Image Clef"));
    Framecount_Preview = slider(preview, "Framecount_Preview", 182, 193, 140, 34, 1, 100, 9, 5);
    Label5 = label(preview, "Label5", 328, 193, 29, 20, QStringLiteral("9"));
    // These three are neither shown nor usable, but the slider is still loaded by Event_Open and
    // written by Values, so its number goes on being stored.
    for (QWidget *hidden : {static_cast<QWidget *>(Label3), static_cast<QWidget *>(Framecount_Preview),
                            static_cast<QWidget *>(Label5)}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }

    QWidget *others = TabPanel1->Page(3);
    Label7 = label(others, "Label7", 43, 54, 100, 20, QStringLiteral("Modulo"));
    modulo = popup(others, "modulo", 180, 54, 177, 20, {"2", "4", "8", "16"});

    connect(BevelButton1, &QPushButton::clicked, this, &Setup::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &Setup::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &Setup::BevelButton3_Action);
    connect(Folder_Preview, &QComboBox::currentIndexChanged, this, &Setup::Folder_Preview_Change);
    connect(Quality_preview, &QSlider::valueChanged, this, &Setup::Quality_preview_ValueChanged);
    connect(Framecount_Preview, &QSlider::valueChanged, this, &Setup::Framecount_Preview_ValueChanged);

    Event_Open();
}

void Setup::Event_Open() {
    using Module1::Open_Prefs;
    using Module1::Open_PrefsInteger;
    using Module1::Open_PrefsBoolean;
    // A stored row beyond a popup's rows (a hand-edited file) selects nothing there.
    PopupMenu1->setCurrentIndex(int(Open_PrefsInteger(QStringLiteral("compresseur"))));
    PopupMenu3->setCurrentIndex(int(Open_PrefsInteger(QStringLiteral("premux"))));
    // Stored as the text shown and not as a row, so it is looked up by its text: "8" is row 2.
    modulo->setCurrentIndex(Module1::get_index(modulo, Open_Prefs(QStringLiteral("modulo"))));
    Keepdate->setChecked(Open_PrefsBoolean(QStringLiteral("Keepdate")));
    Fastopen->setChecked(Open_PrefsBoolean(QStringLiteral("FastOpen")));
    MyThread->setCurrentIndex(int(Open_PrefsInteger(QStringLiteral("Thread"))));
    if (Open_PrefsInteger(QStringLiteral("Folder_Preview")) == 2) {
        // Row 2 is the folder the user chose: its placeholder "Autre" gives way to the stored path
        // before the row is selected. The row count stays at three, so row 2 keeps its meaning.
        Folder_Preview->removeItem(2);
        Folder_Preview->addItem(Open_Prefs(QStringLiteral("Foldername_Preview")));
    }
    Folder_Preview->setCurrentIndex(int(Open_PrefsInteger(QStringLiteral("Folder_Preview"))));
    Generate_Preview->setChecked(Open_PrefsBoolean(QStringLiteral("generate_Preview")));
    Type_Preview->setCurrentIndex(int(Open_PrefsInteger(QStringLiteral("type_Preview"))));
    const qint64 frames = Open_PrefsInteger(QStringLiteral("Framecount_Preview"));
    // A stored number below 1 gives the starting 9; one above 100 is held to 100 by the slider's
    // range.
    Framecount_Preview->setValue(frames >= 1 ? int(frames) : 9);
    Quality_preview->setValue(int(Open_PrefsInteger(QStringLiteral("Quality_preview"))));
    // The labels follow their sliders even when a value did not change.
    Quality_preview_ValueChanged();
    Framecount_Preview_ValueChanged();

    PopupMenu2->clear();
    // Folders are listed along with files, so a mediainfo kept in a folder of its own is offered
    // too. The list is sorted by name.
    const QStringList names = QDir(SpecialFolder::ExecutableFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (!name.startsWith(QStringLiteral("mediainfo"), Qt::CaseInsensitive))
            continue;
        // Several copies are told apart by the end of their names; one named just "mediainfo" has
        // no such end and shows as "Par défaut".
        const QString suffix = Text::Mid(name, 11);
        PopupMenu2->addItem(suffix.isEmpty() ? QStringLiteral("Par défaut") : suffix);
    }
    // mediainfo usually comes from the system rather than beside the executable.
    if (PopupMenu2->count() == 0)
        PopupMenu2->addItem(QStringLiteral("Par défaut"));
    PopupMenu2->setEnabled(true);
    // Matched by text, because the rows depend on what the folder holds at that moment and a
    // stored row number could point to another copy.
    PopupMenu2->setCurrentIndex(Module1::get_index(PopupMenu2, Open_Prefs(QStringLiteral("mediainfo"))));
    // Cleared last: while it is true Folder_Preview_Change returns at once, so selecting the
    // stored row 2 above does not open the folder picker.
    Starting = false;
}

// Popups are stored by row, so "5 secondes" becomes "3", except that mediainfo, modulo and the
// preview folder's name are stored as the text shown. make_preview has no control in this dialog:
// its value comes from MakePreviewDefault. The forms must match how Event_Open reads each key.
QList<QPair<QString, QString>> Setup::Values() const {
    const auto number = [](int n) { return QString::number(n); };
    return {
        {QStringLiteral("compresseur"), number(PopupMenu1->currentIndex())},
        {QStringLiteral("KeepDate"), Text::BoolText(Keepdate->isChecked())},
        {QStringLiteral("FastOpen"), Text::BoolText(Fastopen->isChecked())},
        {QStringLiteral("Thread"), number(MyThread->currentIndex())},
        {QStringLiteral("mediainfo"), PopupMenu2->currentText()},
        {QStringLiteral("premux"), number(PopupMenu3->currentIndex())},
        {QStringLiteral("folder_preview"), number(Folder_Preview->currentIndex())},
        {QStringLiteral("foldername_preview"), Folder_Preview->currentText()},
        {QStringLiteral("generate_preview"), Text::BoolText(Generate_Preview->isChecked())},
        {QStringLiteral("type_preview"), number(Type_Preview->currentIndex())},
        {QStringLiteral("quality_preview"), number(Quality_preview->value())},
        {QStringLiteral("framecount_preview"), number(Framecount_Preview->value())},
        {QStringLiteral("make_preview"), Module1::MakePreviewDefault()},
        {QStringLiteral("modulo"), modulo->currentText()},
    };
}

// The dialog closes only once the preferences are written; after a failure it stays open with the
// choices in place, so the user can try again or leave with Annuler.
void Setup::BevelButton1_Action() {
    QString why;
    if (!Module1::Write_Prefs(Values(), &why)) {
        // The former file stays as it was (Write_Prefs traces why): say so
        // rather than lose the choices silently.
        MsgBox(QStringLiteral("Impossible d'enregistrer les préférences dans le dossier « %1 » (%2). "
                              "Les préférences enregistrées auparavant sont conservées.")
                   .arg(SpecialFolder::Preferences(), why),
               this);
        return;
    }
    Module1::ResetPrefsWarning();
    accept();
}

void Setup::BevelButton2_Action() {
    reject();
}

void Setup::BevelButton3_Action() {
    const QString folder = Module1::Get_PreviewFolder();
    if (folder.isEmpty())
        return; // no preview folder: nothing to clear
    // With the Command key held the files are deleted outright, with neither the trash nor a
    // question, and the folder itself is not removed here.
    if (Keyboard::CommandKey()) {
        Module1::DeleteFilesFromFolder(folder);
        return;
    }
    if (SpecialFolder::MoveToTrash(folder))
        return;
    // No trash to put it in: the previews would be lost for good, which the
    // user decides.
    Module1::trace(QStringLiteral("Setup :: corbeille indisponible pour ") + folder);
    // No is the default button, so pressing Enter does not delete anything.
    if (Ask(QStringLiteral("La corbeille n'est pas disponible. Supprimer définitivement le dossier de prévisualisation "
                           "« ") +
                folder + QStringLiteral(" » ?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return;
    Module1::DeleteFilesFromFolder(folder);
    QDir().rmdir(folder);
}

void Setup::Folder_Preview_Change() {
    // Only the third row asks for a folder. Picking it again after another row asks again, even
    // when it already shows a path.
    if (Starting || Folder_Preview->currentIndex() != 2)
        return;
    const QString chosen = GetFolder(QStringLiteral("Choisir un emplacement"), SpecialFolder::Movies(), this);
    // Removing the selected row and selecting row 2 again would each call this slot, and the
    // latter would open the picker a second time.
    const QSignalBlocker quiet(Folder_Preview);
    // A cancelled choice goes back to "Défaut", not to the row selected before.
    if (chosen.isEmpty()) {
        Folder_Preview->setCurrentIndex(0);
        return;
    }
    Folder_Preview->removeItem(2);
    // The path goes into the popup in the form that Values stores as foldername_preview and
    // Event_Open puts back.
    Folder_Preview->addItem(ShellPath(chosen));
    Folder_Preview->setCurrentIndex(2);
}

void Setup::Quality_preview_ValueChanged() {
    Label6->setText(QString::number(Quality_preview->value()));
}

void Setup::Framecount_Preview_ValueChanged() {
    Label5->setText(QString::number(Framecount_Preview->value()));
}
