#include "app/window1.h"

#include <QWidget>

Window1 *Window1::s_instance = nullptr;

Window1::Window1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Vantrelo"));
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("Window1Content"));
    content->setFixedSize(942, 702);
    setCentralWidget(content);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QObject::destroyed, [] { s_instance = nullptr; });
}

Window1 *Window1::instance() {
    if (!s_instance) {
        s_instance = new Window1;
        s_instance->show();
    }
    return s_instance;
}
