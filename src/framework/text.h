#pragma once
// Text helpers that count from 1 and ignore letter case, as the application's
// string handling does throughout. Positions are 1-based; 0 means "not found".

#include <QString>
#include <QStringList>

namespace Framework::Text {

// Position of find in source at or after start, ignoring case; 0 when absent.
qsizetype InStr(const QString &source, const QString &find, qsizetype start = 1);
// Same, matching exact characters.
qsizetype InStrB(const QString &source, const QString &find, qsizetype start = 1);
// Characters from start (1-based); length < 0 means to the end.
QString Mid(const QString &source, qsizetype start, qsizetype length = -1);
QString Left(const QString &source, qsizetype count);
QString Right(const QString &source, qsizetype count);

// Fields split at a separator (ignoring case), counted from 1.
qsizetype CountFields(const QString &source, const QString &separator);
QString NthField(const QString &source, const QString &separator, qsizetype index);

// Replace the first / every occurrence, ignoring case.
QString Replace(const QString &source, const QString &find, const QString &with);
QString ReplaceAll(const QString &source, const QString &find, const QString &with);

// The leading number of a text in the C locale; 0 when there is none.
double Val(const QString &text);
// Whole number of a text: 0 for an empty or unreadable text.
qint64 ToInteger(const QString &text);
bool IsNumeric(const QString &text);

// The Boolean's text form, and back: only "True" (any case) reads true.
QString BoolText(bool value);
bool TextBool(const QString &text);

} // namespace Framework::Text
