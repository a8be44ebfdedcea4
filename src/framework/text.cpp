/*
 * String functions that count positions from 1, and conversions between text and numbers or
 * booleans. Searches, field splitting and replacements ignore case, except in InStrB. Bad input
 * raises no error: it gives 0, an empty string or the source unchanged. ToInteger builds on Val,
 * so both read a number at the head of a longer text.
 */
#include "framework/text.h"

#include <QLocale>
#include <cmath>

namespace Framework::Text {

qsizetype InStr(const QString &source, const QString &find, qsizetype start) {
    if (start < 1)
        start = 1;
    // Shifts to Qt's 0-based index and back: ".mov" in "Film.MOV" is found at 4 and returned as 5,
    // which leaves 0 free to mean not found.
    const qsizetype at = source.indexOf(find, start - 1, Qt::CaseInsensitive);
    return at < 0 ? 0 : at + 1;
}

// Differs from InStr only in respecting case; positions still count QChars, not bytes.
qsizetype InStrB(const QString &source, const QString &find, qsizetype start) {
    if (start < 1)
        start = 1;
    const qsizetype at = source.indexOf(find, start - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : at + 1;
}

QString Mid(const QString &source, qsizetype start, qsizetype length) {
    if (start < 1)
        start = 1;
    if (start > source.size())
        return QString();
    // Qt reads -1 as "to the end", so a negative length returns the whole rest.
    return source.mid(start - 1, length < 0 ? -1 : length);
}

QString Left(const QString &source, qsizetype count) {
    return count <= 0 ? QString() : source.left(count);
}

QString Right(const QString &source, qsizetype count) {
    return count <= 0 ? QString() : source.right(count);
}

qsizetype CountFields(const QString &source, const QString &separator) {
    if (separator.isEmpty())
        return source.isEmpty() ? 0 : 1;
    // Empty fields count: "a,,b" has 3, and an empty source has 1 when the separator is not empty.
    return source.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive).size();
}

QString NthField(const QString &source, const QString &separator, qsizetype index) {
    if (index < 1 || separator.isEmpty())
        return QString();
    const QStringList parts = source.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    return index <= parts.size() ? parts.at(index - 1) : QString();
}

QString Replace(const QString &source, const QString &find, const QString &with) {
    if (find.isEmpty())
        return source;
    // Only the first match is replaced.
    const qsizetype at = source.indexOf(find, 0, Qt::CaseInsensitive);
    if (at < 0)
        return source;
    QString out = source;
    out.replace(at, find.size(), with);
    return out;
}

QString ReplaceAll(const QString &source, const QString &find, const QString &with) {
    if (find.isEmpty())
        return source;
    QString out = source;
    return out.replace(find, with, Qt::CaseInsensitive);
}

// Measures the longest numeric start of the text, then converts just that part: "12.5 Mo" gives
// 12.5, and text without a leading number gives 0.
double Val(const QString &text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('+') || t[end] == QLatin1Char('-')))
        ++end;
    bool digits = false;
    while (end < t.size() && t[end].isDigit()) { ++end; digits = true; }
    if (end < t.size() && t[end] == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t[end].isDigit()) { ++end; digits = true; }
    }
    if (!digits)
        return 0.0;
    if (end < t.size() && (t[end] == QLatin1Char('e') || t[end] == QLatin1Char('E'))) {
        qsizetype e = end + 1;
        if (e < t.size() && (t[e] == QLatin1Char('+') || t[e] == QLatin1Char('-')))
            ++e;
        // An exponent counts only when a digit follows, so "12em" stops before the "e" and gives
        // 12.
        if (e < t.size() && t[e].isDigit()) {
            while (e < t.size() && t[e].isDigit())
                ++e;
            end = e;
        }
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t.left(end), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

qint64 ToInteger(const QString &text) {
    const double v = Val(text);
    // Casting a double outside the qint64 range is undefined, so values near the limit of about
    // 9.22e18 give 0. Others lose their fraction: "-3.9" gives -3.
    if (v >= 9.2e18 || v <= -9.2e18)
        return 0;
    return static_cast<qint64>(v);
}

// Unlike Val, the whole trimmed text must convert: "12px" is refused.
bool IsNumeric(const QString &text) {
    bool ok = false;
    QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && !text.trimmed().isEmpty();
}

QString BoolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextBool(const QString &text) {
    // Anything but "True", in whatever case, reads as false, "1" included.
    return text.trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

} // namespace Framework::Text
