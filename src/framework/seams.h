#pragma once
// What the application asks of the user and of the desktop, behind one seam:
// message boxes, file and colour dialogs, the modifier keys, opening a web
// address. The application always calls these; tests install a Script that
// answers in place of the user.

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Framework {

// Plain message with one OK button.
void MsgBox(const QString &text, QWidget *parent = nullptr);
// Question with the given buttons; returns the button chosen. An empty
// title gives the program's name.
QMessageBox::StandardButton Ask(const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, QWidget *parent = nullptr,
                                const QString &title = QString());

// File dialogs; an empty result (or list) means the user cancelled.
// GetOpenFiles opens in start and names its accept button acceptLabel, when given.
QStringList GetOpenFiles(const QString &caption, const QString &filter, QWidget *parent = nullptr,
                         const QString &acceptLabel = QString(), const QString &start = QString());
QString GetOpenFile(const QString &caption, const QString &filter, QWidget *parent = nullptr);
// defaultName may hold the folder the dialog opens in; filter limits what it lists.
QString GetSaveFile(const QString &caption, const QString &defaultName, QWidget *parent = nullptr,
                    const QString &filter = QString());
QString GetFolder(const QString &caption, const QString &start = QString(), QWidget *parent = nullptr);
// Colour dialog; false when cancelled.
bool SelectColor(QColor &color, const QString &caption, QWidget *parent = nullptr);

// Opens a web address in the user's browser.
void ShowURL(const QString &url);

namespace Keyboard {
bool CommandKey(); // Ctrl
bool OptionKey();  // Alt
bool ShiftKey();
} // namespace Keyboard

// Answers given in place of the user. Any member left empty falls back to the
// real dialog (or, for the keys, to the real keyboard state).
struct Script {
    std::function<void(const QString &)> msgBox;
    std::function<QMessageBox::StandardButton(const QString &)> ask;
    std::function<QStringList(const QString &caption, const QString &filter)> openFiles;
    std::function<QString(const QString &caption, const QString &defaultName)> saveFile;
    std::function<QString(const QString &caption)> folder;
    std::function<bool(QColor &)> color;
    std::function<void(const QString &)> showUrl;
    std::function<Qt::KeyboardModifiers()> modifiers;
};
// Installs a script (nullptr removes it). The seam does not own it.
void SetScript(Script *script);
Script *CurrentScript();

} // namespace Framework
