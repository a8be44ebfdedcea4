#pragma once
// The application object: one instance, created at start-up, holding the menu
// bar and the handlers its items are bound to by name.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

class MenuBar1;

// Raised where an object the caller needs is missing (no application object,
// no menu bar).
class NilObjectException : public std::runtime_error {
public:
    explicit NilObjectException(const char *what) : std::runtime_error(what) {}
};

class Vantrelo : public QObject {
    Q_OBJECT
public:
    Vantrelo();
    ~Vantrelo() override;

    // The application's opening: fills Module1::resolutions.
    void Event_Open();
    void Constructor();

    // Menu handlers, one per item, named after it. True when the command was
    // handled.
    bool _FileQuit_Action();
    bool _ImportationAutomatique_Action();
    bool _ImportationFichier_Action();
    bool _ImportationDossier_Action();
    bool _AffichagePetit_Action();
    bool _AffichageMoyen_Action();
    bool _AffichageGrand_Action();
    bool _EditionSupprimersélection_Action();
    bool _EditionSupprimertout_Action();
    bool _EditSelectAll_Action();
    bool _EditionToutdéselectionner_Action();
    bool _FichierQuitter_Action();
    bool _FichierAproposdeVantrelo_Action();
    bool _FichierPréférences_Action();
    bool _EncodeItem_Action();
    bool _OutilsExporterXML_Action();
    bool _appmn_editRafraichir_Action();
    bool _appmn_toolsTestModèle_Action();
    bool _appmn_viewLogsView_Action();
    bool _ParamètresColler_Action();
    bool _ParamètresCopier_Action();
    bool _ParamètresEditer_Action();
    bool _PrévisualisationGénérersélection_Action();
    bool _PrévisualisationGénérertout_Action();
    bool _ParamètresCouper_Action();

    using Handler = bool (Vantrelo::*)();
    struct MenuHandlerBinding {
        QString name;
        Handler handler;
    };
    // The item names and their handlers, in binding order.
    static const std::vector<MenuHandlerBinding> &MenuHandlers();

    // Binds a handler to a menu item's name (replacing any earlier one).
    void ApplicationAddMenuHandler(const QString &itemName, std::function<bool()> handler);
    bool HasMenuHandler(const QString &itemName) const;
    // Runs the handler bound to an item; false when none is bound.
    bool HandleMenuItem(const QString &itemName);

    MenuBar1 *MenuBar() const;
    void SetMenuBar(MenuBar1 *bar);

    // Quits with an exit code, closing the open windows first.
    void Quit(int exitCode);

    static int MajorVersion();
    static int MinorVersion();
    static int BugVersion();
    static int NonReleaseVersion();
    static QString ExecutableFile();

private:
    QHash<QString, std::function<bool()>> m_menuHandlers;
    QPointer<MenuBar1> m_menuBar;
};

// The registered application object; nullptr when none is registered.
Vantrelo *App();
// Registers (or, with nullptr, forgets) the application object.
void RegisterApp(Vantrelo *app);
