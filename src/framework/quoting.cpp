/*
 * Builds shell words from text and turns one of the two forms back. QuoteForShell wraps the text
 * in double quotes, while ShellPath leaves it unquoted and escapes character by character.
 * FromShellPath undoes only the second form, so the two must change together.
 */
#include "framework/quoting.h"

namespace Framework {

QString QuoteForShell(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

static bool isShellSpecial(QChar c) {
    static const QString specials = QStringLiteral(" \t\n\\'\"`$&|;<>()[]{}*?!#~=%^,");
    return specials.contains(c);
}

QString ShellPath(const QString &posixPath) {
    QString out;
    out.reserve(posixPath.size() + 8);
    for (const QChar c : posixPath) {
        if (c == QLatin1Char('\n')) {
            // A backslash before a newline would join lines: quote it instead.
            out += QStringLiteral("'\n'");
            continue;
        }
        if (isShellSpecial(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString FromShellPath(const QString &shellPath) {
    QString out;
    out.reserve(shellPath.size());
    for (qsizetype i = 0; i < shellPath.size(); ++i) {
        const QChar c = shellPath.at(i);
        // The escaped character is copied unseen, so an escaped quote cannot open the newline form
        // below. A lone backslash at the end stays as it is.
        if (c == QLatin1Char('\\') && i + 1 < shellPath.size()) {
            out += shellPath.at(++i);
            continue;
        }
        // ShellPath escapes real quotes, so a bare one here starts its three-character newline
        // form.
        if (c == QLatin1Char('\'') && shellPath.mid(i, 3) == QStringLiteral("'\n'")) {
            out += QLatin1Char('\n');
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace Framework
