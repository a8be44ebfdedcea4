/*
 * Names the application before the startup code runs; its result becomes the exit code.
 */
#include "app/startup.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrelo"));
    QApplication::setApplicationVersion(QStringLiteral(VANTRELO_VERSION));
    return Startup::_Main();
}
