#include "app/window1.h"
#include "core/filetypes.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrelo"));
    QApplication::setApplicationVersion(QStringLiteral(VANTRELO_VERSION));
    FileTypes1::_Initialize();
    Window1::instance();
    return app.exec();
}
