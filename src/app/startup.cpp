#include "app/startup.h"

#include "app/menubar1.h"
#include "app/modulevalues.h"
#include "app/vantrelo.h"
#include "app/window1.h"
#include "core/filetypes.h"
#include "core/trace.h"
#include "engine/outputjournal.h"
#include "framework/quitsignals.h"
#include "framework/specialfolders.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace Startup {

int _Main() {
    _LoadQtTranslations();
    Module1::_InitModuleValues();
    // Caught from the very start: one that comes while the window opens
    // waits for the event loop.
    _QuitOnSignals();
    _Startup();
    const int status = QApplication::exec();
    std::unique_ptr<Vantrelo> app(App());
    RegisterApp(nullptr);
    return status;
}

void _QuitOnSignals() {
    Framework::QuitOnSignals(qApp, [] {
        Module1::trace(QStringLiteral("Signal de fin reçu : fermeture"));
        if (Vantrelo *app = App())
            app->Quit(0);
        else
            QCoreApplication::exit(0);
    });
}

void _Startup() {
    // A previous session that died in the middle of a run left older files
    // hidden, and its work files: they are put right before anything else
    // is written.
    const QStringList recovered = Module1::OutputJournal::RecoverAbandoned();
    const QStringList removed = Framework::SpecialFolder::RemoveAbandonedWorkFolders();
    // This copy's own work folder, held from the start.
    Framework::SpecialFolder::WorkFolder();
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    // The application opens before its main window does: the window lists
    // what the application's opening prepared.
    App()->Event_Open();
    _MakeDefaultView();
    // The window's opening starts a new trace log: what was put right goes in after.
    for (const QString &line : recovered)
        Module1::trace(QStringLiteral("Sorties d'une session interrompue :: ") + line);
    for (const QString &line : removed)
        Module1::trace(QStringLiteral("Session interrompue :: ") + line);
}

void _InitFileTypes() {
    FileTypes1::_Initialize();
}

void _NewAppInstance() {
    auto *app = new Vantrelo;
    app->Constructor();
    app->SetMenuBar(MenuBar1::instance());
    RegisterApp(app);
}

void _ApplicationAddMenuHandlers() {
    for (const Vantrelo::MenuHandlerBinding &binding : Vantrelo::MenuHandlers()) {
        Vantrelo *app = App();
        if (!app)
            throw NilObjectException("no application object");
        const Vantrelo::Handler handler = binding.handler;
        app->ApplicationAddMenuHandler(binding.name, [app, handler] { return (app->*handler)(); });
    }
}

void _MakeDefaultView() {
    Window1::instance();
}

bool _LoadQtTranslations() {
    auto *french = new QTranslator(qApp);
    if (!french->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete french;
        return false;
    }
    return QCoreApplication::installTranslator(french);
}

} // namespace Startup
