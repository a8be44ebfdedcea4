#pragma once
// The road from process entry to the running event loop: the module values,
// the file types, the application object with its menu bar and handlers, its
// opening, then the main window.

namespace Startup {

// Runs the whole start-up and then the event loop; returns the exit status.
// A QApplication must exist.
int _Main();
// A logout or `kill` (SIGTERM, SIGHUP) quits through the normal close, which
// saves the settings and stops a running batch: its running command is
// stopped (its partial output dropped) and no further row starts.
void _QuitOnSignals();
void _Startup();
void _InitFileTypes();
// Creates and registers the application object with its menu bar.
void _NewAppInstance();
// Binds every menu item's name to the application object's handler.
void _ApplicationAddMenuHandlers();
// Builds and opens the main window.
void _MakeDefaultView();
// Qt's own windows (file and colour choosers, standard buttons) in French,
// as the rest of the program; false when Qt's French texts are not installed.
bool _LoadQtTranslations();

} // namespace Startup
