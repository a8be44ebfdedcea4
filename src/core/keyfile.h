#pragma once
// The small XML files the program keeps its choices in ("Vantrelo.setup",
// "Vantrelo.settings"): a root element holding one element per key. Reading
// one key parses the whole file again, so a file rewritten or deleted between
// two reads is seen by the second.
//
// Any text a user can type must survive a save: the characters XML 1.0
// cannot carry (C0 controls but tab, LF and CR; lone surrogates; U+FFFE and
// U+FFFF) are written as "\uXXXX" in an element marked escaped="True", where a
// backslash is written "\\". Every other element holds its text as it is, so
// files written before the marking read the same.

#include <QList>
#include <QPair>
#include <QString>

namespace Module1 {

struct KeyValue {
    enum Status {
        Absent,     // no file, or no element of that name under the root
        NotRegular, // a FIFO, a device or a folder stands under the file's name
        Unreadable, // the file could not be opened
        Malformed,  // the file is not well-formed XML
        Found,
    };
    Status status = Absent;
    bool hasChild = false; // Found: the element has a first child node
    QString value;         // Found: that child's text, blanks kept ("" for another kind of node)
    QString error;         // Unreadable, Malformed: why
};

// The first element under the root whose name is the key, letter case aside.
KeyValue ReadKeyValue(const QString &path, const QString &key);

// Writes the whole file anew: root "Preferences", one element per pair in
// order. The former file is replaced only once every byte of the new one is
// on disk; on any failure (a full disk included) it stays as it was, and
// `error` receives the reason in French.
bool WriteKeyFile(const QString &path, const QList<QPair<QString, QString>> &values, QString *error = nullptr);

} // namespace Module1
