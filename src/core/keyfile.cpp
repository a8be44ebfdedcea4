#include "core/keyfile.h"

#include "framework/wholefile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Module1 {

namespace {

const QString kEscapedAttribute = QStringLiteral("escaped");

bool isSurrogateAt(const QString &text, qsizetype i, qsizetype *width) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *width = 2;
        return false;
    }
    *width = 1;
    return c.isSurrogate();
}

// A UTF-16 unit that XML 1.0 has no way to write, even as a reference.
bool unwritable(const QString &text, qsizetype i, qsizetype *width) {
    if (isSurrogateAt(text, i, width))
        return true;
    if (*width == 2)
        return false;
    const char16_t u = text.at(i).unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
}

bool needsEscape(const QString &text) {
    qsizetype width = 1;
    for (qsizetype i = 0; i < text.size(); i += width)
        if (unwritable(text, i, &width))
            return true;
    return false;
}

QString escape(const QString &text) {
    QString out;
    out.reserve(text.size() + 16);
    qsizetype width = 1;
    for (qsizetype i = 0; i < text.size(); i += width) {
        if (unwritable(text, i, &width))
            out += QStringLiteral("\\u%1").arg(int(text.at(i).unicode()), 4, 16, QLatin1Char('0'));
        else if (text.at(i) == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else
            out += text.mid(i, width);
    }
    return out;
}

// Undoes escape(); a sequence it never writes is kept as it stands.
QString unescape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            if (text.at(i + 1) == QLatin1Char('\\')) {
                out += c;
                ++i;
                continue;
            }
            if (text.at(i + 1) == QLatin1Char('u') && i + 5 < text.size()) {
                bool ok = false;
                const uint unit = text.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(unit));
                    i += 5;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

// A CR written as it is comes back as LF (XML's line-end rule): write it as a
// character reference, which every reader restores.
void writeText(QXmlStreamWriter &xml, const QString &text) {
    qsizetype from = 0;
    for (qsizetype cr; (cr = text.indexOf(QLatin1Char('\r'), from)) >= 0; from = cr + 1) {
        xml.writeCharacters(text.mid(from, cr - from));
        xml.writeEntityReference(QStringLiteral("#13"));
    }
    xml.writeCharacters(text.mid(from));
}

} // namespace

KeyValue ReadKeyValue(const QString &path, const QString &key) {
    KeyValue result;
    const Framework::WholeFile file = Framework::ReadWholeFile(path);
    if (file.status == Framework::WholeFile::Absent)
        return result;
    if (!file.ok()) {
        result.status = file.status == Framework::WholeFile::NotRegular ? KeyValue::NotRegular : KeyValue::Unreadable;
        result.error = file.error;
        return result;
    }
    // The stream reader keeps a text made only of blanks, which Qt's DOM
    // drops. The whole document is read: a damaged end makes the file unreadable.
    QXmlStreamReader xml(file.bytes);
    bool found = false;
    bool escaped = false;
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
            if (depth == 2 && !found && xml.qualifiedName().compare(key, Qt::CaseInsensitive) == 0) {
                found = inFirstChild = true;
                escaped = xml.attributes().value(kEscapedAttribute) == QLatin1String("True");
            }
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
    if (found) {
        result.status = KeyValue::Found;
        if (escaped)
            result.value = unescape(result.value);
    }
    return result;
}

bool WriteKeyFile(const QString &path, const QList<QPair<QString, QString>> &values, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    // The document is made in memory first: nothing touches the disk unless
    // it is complete.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Preferences"));
    for (const auto &[key, value] : values) {
        xml.writeStartElement(key);
        if (needsEscape(value)) {
            xml.writeAttribute(kEscapedAttribute, QStringLiteral("True"));
            writeText(xml, escape(value));
        } else {
            writeText(xml, value);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError())
        return fail(QStringLiteral("texte impossible à écrire en XML"));

    return Framework::WriteWholeFile(path, bytes, error);
}

} // namespace Module1
