/*
 * Puts questions to the user through Qt dialogs, or takes the answers from an installed script.
 * Each call looks for its own callback in the shared script pointer; when that callback is set,
 * its answer is returned and no dialog opens. Otherwise a modal dialog runs and the caller waits
 * for it to close. The modifier keys follow the same path, without a dialog.
 */
#include "framework/seams.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>

namespace Framework {

// Not owned and read again at each call, so a script must be removed with SetScript(nullptr)
// before it is destroyed.
static Script *g_script = nullptr;

void SetScript(Script *script) { g_script = script; }
Script *CurrentScript() { return g_script; }

// Without a given parent the dialog attaches to the active window; that may be null too, and the
// dialog then has no parent.
static QWidget *parentOr(QWidget *parent) {
    return parent ? parent : QApplication::activeWindow();
}

void MsgBox(const QString &text, QWidget *parent) {
    if (g_script && g_script->msgBox)
        return g_script->msgBox(text);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vantrelo"), text, QMessageBox::Ok, parentOr(parent));
    box.exec();
}

QMessageBox::StandardButton Ask(const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, QWidget *parent, const QString &title) {
    // The script sees only the text: its answer is returned as it is, without a check that it is
    // among the buttons offered.
    if (g_script && g_script->ask)
        return g_script->ask(text);
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? QStringLiteral("Vantrelo") : title, text, buttons,
                    parentOr(parent));
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QStringList GetOpenFiles(const QString &caption, const QString &filter, QWidget *parent, const QString &acceptLabel,
                         const QString &start) {
    if (g_script && g_script->openFiles)
        return g_script->openFiles(caption, filter);
    // An instance rather than the static call: only an instance takes button labels.
    QFileDialog dialog(parentOr(parent), caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString GetOpenFile(const QString &caption, const QString &filter, QWidget *parent) {
    if (g_script && g_script->openFiles) {
        // Shares the openFiles callback with GetOpenFiles: of several scripted files only the
        // first counts, and an empty list reads as a cancel.
        const QStringList files = g_script->openFiles(caption, filter);
        return files.isEmpty() ? QString() : files.first();
    }
    return QFileDialog::getOpenFileName(parentOr(parent), caption, QString(), filter);
}

QString GetSaveFile(const QString &caption, const QString &defaultName, QWidget *parent, const QString &filter) {
    // The filter does not reach the script, which gets only the caption and the default name.
    if (g_script && g_script->saveFile)
        return g_script->saveFile(caption, defaultName);
    return QFileDialog::getSaveFileName(parentOr(parent), caption, defaultName, filter);
}

QString GetFolder(const QString &caption, const QString &start, QWidget *parent) {
    if (g_script && g_script->folder)
        return g_script->folder(caption);
    return QFileDialog::getExistingDirectory(parentOr(parent), caption, start);
}

bool SelectColor(QColor &color, const QString &caption, QWidget *parent) {
    // The script receives the caller's colour by reference and may change it directly; its return
    // value stands for accepted or cancelled.
    if (g_script && g_script->color)
        return g_script->color(color);
    const QColor chosen = QColorDialog::getColor(color, parentOr(parent), caption);
    // A cancelled dialog returns an invalid colour. Leaving before the assignment keeps the
    // caller's colour unchanged.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

void ShowURL(const QString &url) {
    if (g_script && g_script->showUrl)
        return g_script->showUrl(url);
    QDesktopServices::openUrl(QUrl(url));
}

namespace Keyboard {
static Qt::KeyboardModifiers modifiers() {
    if (g_script && g_script->modifiers)
        return g_script->modifiers();
    // Asks the window system for the keys held right now; keyboardModifiers() would give the state
    // known from the last events received.
    return QGuiApplication::queryKeyboardModifiers();
}
bool CommandKey() { return modifiers().testFlag(Qt::ControlModifier); }
bool OptionKey() { return modifiers().testFlag(Qt::AltModifier); }
bool ShiftKey() { return modifiers().testFlag(Qt::ShiftModifier); }
} // namespace Keyboard

} // namespace Framework
