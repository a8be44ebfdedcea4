#include "app/vantrelo.h"

#include "framework/quitsignals.h"

#include "app/apropos.h"
#include "app/logs.h"
#include "app/menubar1.h"
#include "app/modulevalues.h"
#include "app/window1.h"
#include "core/setup.h"
#include "dvd/presettests.h"
#include "dvd/xmeml.h"
#include "medialist/rowwindows.h"
#include "engine/encode.h"
#include "framework/quitsignals.h"
#include "medialist/import.h"
#include "medialist/joblistview.h"
#include "medialist/settingsclipboard.h"
#include "preview/previewbatch.h"

#include "qtkit/movieplayer.h"

#include <QApplication>

namespace {
Vantrelo *g_app = nullptr;
}

Vantrelo *App() {
    return g_app;
}

void RegisterApp(Vantrelo *app) {
    g_app = app;
}

Vantrelo::Vantrelo() {
    setObjectName(QStringLiteral("Vantrelo"));
}

Vantrelo::~Vantrelo() {
    if (g_app == this)
        g_app = nullptr;
}

void Vantrelo::Event_Open() {
    static const char *const sizes[] = {
        "libre*720*576",     "QCIF*176*144",      "CGA*320*200",
        "QVGA*320*240",      "CIF*352*288",       "VGA*640*480",
        "DV/D1 PAL*720*576", "DV/D1 NTSC*720*480", "AVI 16/9*720*404",
        "HD480*852*480",     "HD720 ou HD READY*1280*720", "WXGA*1366*768",
        "WSXGA*1600*1024",   "HDV*1440*1080",     "HD1080 ou FULL HD*1920*1080",
    };
    static_assert(std::size(sizes) == std::tuple_size_v<decltype(Module1::resolutions)>);
    for (std::size_t i = 0; i < Module1::resolutions.size(); ++i)
        Module1::resolutions[i] = QString::fromUtf8(sizes[i]);
}

void Vantrelo::Constructor() {}

const std::vector<Vantrelo::MenuHandlerBinding> &Vantrelo::MenuHandlers() {
#define BIND(item) {QStringLiteral(#item), &Vantrelo::_##item##_Action}
    static const std::vector<MenuHandlerBinding> bindings = {
        BIND(FileQuit),
        BIND(ImportationAutomatique),
        BIND(ImportationFichier),
        BIND(ImportationDossier),
        BIND(AffichagePetit),
        BIND(AffichageMoyen),
        BIND(AffichageGrand),
        BIND(EditionSupprimersélection),
        BIND(EditionSupprimertout),
        BIND(EditSelectAll),
        BIND(EditionToutdéselectionner),
        BIND(FichierQuitter),
        BIND(FichierAproposdeVantrelo),
        BIND(FichierPréférences),
        BIND(EncodeItem),
        BIND(OutilsExporterXML),
        BIND(appmn_editRafraichir),
        BIND(appmn_toolsTestModèle),
        BIND(appmn_viewLogsView),
        BIND(ParamètresColler),
        BIND(ParamètresCopier),
        BIND(ParamètresEditer),
        BIND(PrévisualisationGénérersélection),
        BIND(PrévisualisationGénérertout),
        BIND(ParamètresCouper),
    };
#undef BIND
    return bindings;
}

void Vantrelo::ApplicationAddMenuHandler(const QString &itemName, std::function<bool()> handler) {
    m_menuHandlers.insert(itemName, std::move(handler));
}

bool Vantrelo::HasMenuHandler(const QString &itemName) const {
    return m_menuHandlers.contains(itemName);
}

bool Vantrelo::HandleMenuItem(const QString &itemName) {
    const auto it = m_menuHandlers.constFind(itemName);
    if (it == m_menuHandlers.constEnd() || !*it)
        return false;
    // A copy: the handler may rebind items while it runs.
    const std::function<bool()> handler = *it;
    return handler();
}

MenuBar1 *Vantrelo::MenuBar() const {
    return m_menuBar;
}

void Vantrelo::SetMenuBar(MenuBar1 *bar) {
    m_menuBar = bar;
}

void Vantrelo::Quit(int exitCode) {
    // Marked first: closing the run console stops the running command, and
    // a batch must then start no further row.
    Framework::RequestQuit();
    QApplication::closeAllWindows();
    QCoreApplication::exit(exitCode);
}

int Vantrelo::MajorVersion() { return VANTRELO_VERSION_MAJOR; }
int Vantrelo::MinorVersion() { return VANTRELO_VERSION_MINOR; }
int Vantrelo::BugVersion() { return VANTRELO_VERSION_PATCH; }
int Vantrelo::NonReleaseVersion() { return VANTRELO_VERSION_TWEAK; }

QString Vantrelo::ExecutableFile() {
    return QCoreApplication::applicationFilePath();
}

// ---- Menu handlers ------------------------------------------------------
// The commands behind most items arrive with their features; until then an
// item reports itself handled and does nothing.

bool Vantrelo::_FileQuit_Action() {
    Quit(0);
    return true;
}

bool Vantrelo::_FichierQuitter_Action() {
    Quit(0);
    return true;
}

bool Vantrelo::_OutilsExporterXML_Action() {
    Module1::Make_XMLIFF();
    return true;
}

bool Vantrelo::_appmn_toolsTestModèle_Action() {
    if (Window1 *w = Window1::current())
        Module1::PresetReport(*w);
    return true;
}

// Preview material for the selected rows, or for all rows, ticked or not.
bool Vantrelo::_PrévisualisationGénérersélection_Action() {
    Module1::MakePreviews(true);
    return true;
}

bool Vantrelo::_PrévisualisationGénérertout_Action() {
    Module1::MakePreviews(false);
    return true;
}

// The imports and the conversion run as the buttons run them, but leave the
// window and the menu bar enabled.
bool Vantrelo::_ImportationAutomatique_Action() {
    Module1::import_auto();
    return true;
}

bool Vantrelo::_ImportationFichier_Action() {
    Module1::import_file();
    return true;
}

bool Vantrelo::_ImportationDossier_Action() {
    Module1::import_dir();
    return true;
}

bool Vantrelo::_EncodeItem_Action() {
    Module1::Encode();
    return true;
}

// The about box and the preferences are modal: the command returns once
// they are closed.
bool Vantrelo::_FichierAproposdeVantrelo_Action() {
    Apropos::instance()->exec();
    return true;
}

bool Vantrelo::_FichierPréférences_Action() {
    Setup setup(Window1::current());
    setup.exec();
    return true;
}

bool Vantrelo::_appmn_viewLogsView_Action() {
    logs *window = logs::instance();
    window->show();
    window->raise();
    return true;
}

// Editing and cutting work on the selected row: with none, the command is
// not handled.
bool Vantrelo::_ParamètresEditer_Action() { return Module1::ShowPreviewWindow(Window1::instance()->ListBox1); }

bool Vantrelo::_ParamètresCouper_Action() { return Module1::ShowCutWindow(Window1::instance()->ListBox1); }

// ---- The job list's commands ----------------------------------------------

namespace {

// Row heights of "Petit", "Moyen" and "Grand"; the painting follows them.
bool setRowHeight(int pixels) {
    Window1::instance()->ListBox1->SetDefaultRowHeight(pixels);
    return true;
}

// Ticks (or unticks) every row; the selection stays as it is.
bool tickAll(bool ticked) {
    FileListModel *rows = Window1::instance()->ListBox1->Rows();
    for (int r = 0; r < rows->ListCount(); ++r)
        rows->SetTicked(r, ticked);
    return true;
}

} // namespace

bool Vantrelo::_AffichagePetit_Action() { return setRowHeight(32); }
bool Vantrelo::_AffichageMoyen_Action() { return setRowHeight(48); }
bool Vantrelo::_AffichageGrand_Action() { return setRowHeight(64); }
bool Vantrelo::_EditSelectAll_Action() { return tickAll(true); }
bool Vantrelo::_EditionToutdéselectionner_Action() { return tickAll(false); }

// Removes the first selected row alone, and selects the row above it (or
// the new first row).
bool Vantrelo::_EditionSupprimersélection_Action() {
    JobListView *list = Window1::instance()->ListBox1;
    const int i = list->ListIndex();
    if (i < 0)
        return true;
    list->Rows()->RemoveRow(i);
    if (i - 1 >= 0)
        list->SetListIndex(i - 1);
    else if (list->Rows()->ListCount() > 0)
        list->SetListIndex(0);
    return true;
}

// Every row goes; no file on disk is touched.
bool Vantrelo::_EditionSupprimertout_Action() {
    Window1::instance()->ListBox1->Rows()->DeleteAllRows();
    return true;
}

// A refresh still under way is left to finish; the command then does nothing.
bool Vantrelo::_appmn_editRafraichir_Action() {
    Window1::instance()->StartThread1();
    return true;
}

bool Vantrelo::_ParamètresCopier_Action() {
    JobListView *list = Window1::instance()->ListBox1;
    if (list->SelCount() > 0)
        Module1::CopySettings(*list->Rows(), list->ListIndex());
    return true;
}

// Pastes into every selected row, ticked or not.
bool Vantrelo::_ParamètresColler_Action() {
    JobListView *list = Window1::instance()->ListBox1;
    if (list->SelCount() == 0 || !Module1::ClipboardHoldsSettings())
        return true;
    FileListModel *rows = list->Rows();
    for (int r = 0; r < rows->ListCount(); ++r)
        if (list->Selected(r))
            Module1::PasteSettings(*rows, r);
    return true;
}
