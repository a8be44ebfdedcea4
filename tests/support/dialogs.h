#pragma once
// Scripted answers in place of the user, installed for the object's lifetime.
// Messages shown are recorded; queued answers are used in order; a dialog with
// no answer left counts as cancelled.

#include "framework/seams.h"

#include <QList>
#include <QStringList>

namespace TestSupport {

class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();

    QStringList messages;     // every MsgBox and Ask text, in order
    QStringList captions;     // every file or folder dialog caption, in order
    QList<QStringList> openFiles;
    QStringList saveFiles;
    QStringList folders;
    QList<QMessageBox::StandardButton> answers;
    QList<QColor> colors;
    QStringList urls;         // addresses asked to be shown
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

private:
    Framework::Script m_script;
    Framework::Script *m_previous;
};

} // namespace TestSupport
