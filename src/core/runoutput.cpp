/*
 * Splits a run's output three ways as add receives it: a start that is handed out piece by piece
 * through takeHead, an end that takeTail gives once the run is over, and a short rolling window of
 * the newest characters. The progress and last-line queries read only that window, so they work
 * whichever part the text went to.
 */
#include "core/runoutput.h"

#include <QRegularExpression>
#include <QStringList>

namespace Module1 {

namespace {
constexpr qsizetype kNewestChars = 4096;

const QRegularExpression &lineEnds() {
    static const QRegularExpression ends(QStringLiteral("[\r\n]"));
    return ends;
}
} // namespace

void RunOutput::add(const QString &text) {
    if (text.isEmpty())
        return;
    m_newest += text;
    if (m_newest.size() > 2 * kNewestChars)
        m_newest = m_newest.right(kNewestChars);

    // Room left in the start, counted on everything put there so far rather than on m_head, which
    // takeHead empties. With 10 characters of room, a 25-character text gives 10 to the start and
    // 15 to the end.
    const qsizetype intoHead = std::min(text.size(), kHeadChars - m_headUsed);
    if (intoHead > 0) {
        m_head += text.left(intoHead);
        m_headUsed += intoHead;
    }
    if (intoHead == text.size())
        return;
    m_tail += intoHead > 0 ? text.mid(intoHead) : text;
    // Cut in batches, so a flood costs one copy per tail's worth.
    if (m_tail.size() > 2 * kTailChars) {
        m_omitted += m_tail.size() - kTailChars;
        m_tail = m_tail.right(kTailChars);
    }
}

QString RunOutput::takeHead() {
    QString head;
    head.swap(m_head);
    return head;
}

QString RunOutput::takeTail() {
    // add lets the end grow to twice kTailChars between cuts, so a last cut is needed here for the
    // kept length and the omitted count to be exact.
    if (m_tail.size() > kTailChars) {
        m_omitted += m_tail.size() - kTailChars;
        m_tail = m_tail.right(kTailChars);
    }
    QString tail;
    tail.swap(m_tail);
    if (m_omitted > 0)
        tail = QStringLiteral("[… %1 caractères de la sortie omis …]\n").arg(m_omitted) + tail;
    return tail;
}

QString RunOutput::newestProgress() const {
    static const QStringList markers{QStringLiteral("frame="), QStringLiteral("size="), QStringLiteral("time="),
                                     QStringLiteral("fps=")};
    auto hasMarker = [](QStringView line) {
        for (const QString &marker : markers)
            if (line.contains(marker, Qt::CaseInsensitive))
                return true;
        return false;
    };
    const QStringList lines = m_newest.split(lineEnds());
    // The last piece has no line end yet: it may be cut short.
    for (qsizetype i = lines.size() - 2; i >= 0; --i)
        if (hasMarker(lines.at(i)))
            return lines.at(i);
    return !lines.isEmpty() && hasMarker(lines.last()) ? lines.last() : QString();
}

QString RunOutput::lastLines(int count) const {
    QStringList lines = m_newest.split(lineEnds(), Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

} // namespace Module1
