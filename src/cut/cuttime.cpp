/*
 * Turns typed time text into seconds, trying a clock time first and a bare number second.
 */
#include "cut/cuttime.h"

#include <QRegularExpression>

namespace CutTime {

std::optional<double> ParseEntry(const QString &text) {
    QString t = text;
    const int comma = t.indexOf(u',');
    if (comma >= 0)
        t[comma] = u'.';
    static const QRegularExpression time(QStringLiteral("(\\d{1,2}:\\d{1,2}:\\d{1,2}(\\.)\\d{1,3})"));
    const QRegularExpressionMatch m = time.match(t);
    if (m.hasMatch()) {
        // For "1:02:03,5" the parts are 1, 02 and 03.5, which gives 3600 + 120 + 3.5 = 3723.5
        // seconds.
        const QStringList parts = m.captured(1).split(u':');
        return parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
    }
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (ok)
        return seconds;
    return std::nullopt;
}

} // namespace CutTime
