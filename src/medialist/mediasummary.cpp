/*
 * Picks values out of star-separated summaries and stream descriptions, turning text into numbers
 * that fit the record's fields.
 */
#include "medialist/mediasummary.h"

#include "framework/text.h"

#include <cmath>
#include <limits>

using namespace Framework::Text;

namespace MediaSummary {

QString Field(const QString &summary, int n) {
    return NthField(summary, QStringLiteral("*"), n);
}

double Number(const QString &summary, int n) {
    return Val(Field(summary, n));
}

double Tail(const QString &summary, const QString &name) {
    // Splits at the star and name together, so the value is found wherever it stands, whatever its
    // field number.
    return Val(NthField(summary, QStringLiteral("*") + name, 2));
}

} // namespace MediaSummary

namespace Module1 {

QStringList StreamList(const QString &queryOutput, bool audio) {
    QString text = queryOutput;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList elements = text.split(QLatin1Char('\n'));
    if (audio) {
        for (QString &e : elements)
            e = Replace(e, QStringLiteral(", Language= ()"), QString());
    }
    // Each blank line cuts off itself and all after it, so the list ends before the first blank:
    // A, blank, B leaves A. Empty output gives an empty list.
    for (qsizetype i = elements.size() - 1; i >= 0; --i) {
        if (elements.at(i).trimmed().isEmpty())
            elements.resize(i);
    }
    return elements;
}

int32_t StreamID(const QString &element) {
    if (InStr(element, QStringLiteral("ID=")) == 0)
        return 0;
    return ToInt32(Val(NthField(element, QStringLiteral("ID="), 2)));
}

int32_t ToInt32(double value) {
    // Converting an out-of-range double is undefined in C++. The lower bound admits -2147483648.9,
    // which truncates to the smallest int32.
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
        return 0;
    return static_cast<int32_t>(value);
}

} // namespace Module1
