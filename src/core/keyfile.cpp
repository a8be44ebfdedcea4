#include "core/keyfile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace Module1 {

KeyValue ReadKeyValue(const QString &path, const QString &key) {
    KeyValue result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = KeyValue::Unreadable;
        result.error = file.errorString();
        return result;
    }
    // The stream reader keeps a text made only of blanks, which Qt's DOM
    // drops. The whole document is read: a damaged end makes the file unreadable.
    QXmlStreamReader xml(&file);
    bool found = false;
    bool inFirstChild = false; // reading the matching element's first child node
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (inFirstChild) {
            if (token == QXmlStreamReader::Characters) {
                // text and CDATA pieces of one text node
                result.hasChild = true;
                result.value += xml.text();
                continue;
            }
            if (token != QXmlStreamReader::EndElement)
                result.hasChild = true; // a child that is no text has no value
            inFirstChild = false;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && !found && xml.qualifiedName().compare(key, Qt::CaseInsensitive) == 0)
                found = inFirstChild = true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError()) {
        result.status = KeyValue::Malformed;
        result.error = xml.errorString();
        result.hasChild = false;
        result.value.clear();
        return result;
    }
    if (found)
        result.status = KeyValue::Found;
    return result;
}

} // namespace Module1
