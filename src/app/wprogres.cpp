/*
 * Shares one small fixed-size dialog through a QPointer. Closing deletes the dialog, which clears
 * that pointer by itself, so the next instance() call builds a fresh one; hiding leaves the
 * pointer and the child widgets in place.
 */
#include "app/wprogres.h"

#include "app/canvas.h"
#include "app/window1.h"
#include "framework/progresswheel.h"

#include <QKeyEvent>

QPointer<Wprogres> Wprogres::s_instance;

Wprogres *Wprogres::instance() {
    if (!s_instance) {
        s_instance = new Wprogres(Window1::current());
        s_instance->show();
    }
    return s_instance;
}

Wprogres *Wprogres::current() {
    return s_instance;
}

Wprogres::Wprogres(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Wprogres"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false); // the job goes on while it shows
    setFixedSize(300, 139);

    Canvas1 = new Canvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(61, 14, 178, 100);
    ProgressWheel1 = new Framework::ProgressWheel(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(16, 14, 33, 30);
}

void Wprogres::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Period && (event->modifiers() & Qt::ControlModifier)) {
        // reject() ends in done(), which also deletes a dialog marked WA_DeleteOnClose, so ask
        // current() again afterwards rather than keep an old pointer.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
