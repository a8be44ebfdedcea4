#pragma once
// The small XML files the program keeps its choices in ("Vantrelo.setup",
// "Vantrelo.settings"): a root element holding one element per key. Reading
// one key parses the whole file again, so a file rewritten or deleted between
// two reads is seen by the second.

#include <QString>

namespace Module1 {

struct KeyValue {
    enum Status {
        Absent,     // no file, or no element of that name under the root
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

} // namespace Module1
