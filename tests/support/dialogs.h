#pragma once
// Scripted answers in place of the user, installed for the object's lifetime.
// Messages shown are recorded; queued answers are used in order; a dialog with
// no answer left counts as cancelled.

#include "framework/seams.h"

#include <QList>
#include <QStringList>

#include <functional>

class QWidget;

namespace TestSupport {

class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();

    QStringList messages;     // every MsgBox and Ask text, in order
    QStringList captions;     // every file or folder dialog caption, in order
    QList<QStringList> openFiles;
    QStringList saveFiles;
    QStringList saveDefaults; // the name each save dialog proposed, in order
    QStringList folders;
    QList<QMessageBox::StandardButton> answers;
    QList<QColor> colors;
    QStringList urls;         // addresses asked to be shown
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

private:
    Framework::Script m_script;
    Framework::Script *m_previous;
};

// Calls `handle` with the active modal window as soon as one shows (a window
// may run a command before it shows), until it returns true; gives up after
// `limitMs`. For the modal windows a test opens and must close.
void WhenModal(std::function<bool(QWidget *)> handle, int limitMs = 20000);

// Lets the event loop run for ms (a window settles, a picture paints).
void Pause(int ms);

// Closes the first modal window of type T that shows and counts it.
template <typename T>
void CloseWhenShown(int *count) {
    WhenModal([count](QWidget *w) {
        auto *t = qobject_cast<T *>(w);
        if (!t)
            return false;
        ++*count;
        t->close();
        return true;
    });
}

} // namespace TestSupport
