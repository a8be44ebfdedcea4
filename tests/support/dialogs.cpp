/*
 * Answers the program's dialogs from a script and handles real modal windows from a timer. The
 * script's callbacks record requests and take answers from the head of a queue. WhenModal and
 * Pause work through the event loop, and a modal window's own loop keeps the timer going too.
 */
#include "support/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace TestSupport {

// The callbacks hold this, so the object must stay where it was built. Nested objects have to end
// in reverse order, as each puts back the script it found.
ScriptedDialogs::ScriptedDialogs() : m_previous(Framework::CurrentScript()) {
    m_script.msgBox = [this](const QString &t) { messages << t; };
    m_script.ask = [this](const QString &t) {
        messages << t;
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    };
    m_script.openFiles = [this](const QString &caption, const QString &) {
        captions << caption;
        return openFiles.isEmpty() ? QStringList() : openFiles.takeFirst();
    };
    m_script.saveFile = [this](const QString &caption, const QString &defaultName) {
        captions << caption;
        saveDefaults << defaultName;
        return saveFiles.isEmpty() ? QString() : saveFiles.takeFirst();
    };
    m_script.folder = [this](const QString &caption) {
        captions << caption;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    };
    m_script.color = [this](QColor &c) {
        if (colors.isEmpty())
            return false;
        c = colors.takeFirst();
        return true;
    };
    m_script.showUrl = [this](const QString &u) { urls << u; };
    m_script.modifiers = [this] { return modifiers; };
    Framework::SetScript(&m_script);
}

ScriptedDialogs::~ScriptedDialogs() {
    Framework::SetScript(m_previous);
}

// Returns at once; a timer then polls every 20 ms. What handle captures by pointer must live until
// it returns true or the limit passes.
void WhenModal(std::function<bool(QWidget *)> handle, int limitMs) {
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, handle = std::move(handle), limitMs] {
        QWidget *modal = QApplication::activeModalWidget();
        // deleteLater is needed because deleting the timer here would destroy the lambda while it
        // runs.
        if ((modal && handle(modal)) || clock->elapsed() > limitMs)
            timer->deleteLater();
    });
    timer->start();
}

void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace TestSupport
