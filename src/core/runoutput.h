#pragma once
// What a run in the console printed, kept within bounds: a flooding command
// must not fill the memory nor the trace log. The start of the output is
// traced as it comes; past that only the end is kept, and traced when the run
// ends after a line saying how much was left out.

#include <QString>

namespace Module1 {

class RunOutput {
public:
    // Characters traced as they come, then characters kept of the end.
    static constexpr qsizetype kHeadChars = 256 * 1024;
    static constexpr qsizetype kTailChars = 64 * 1024;

    void add(const QString &text);
    // What is new of the start since the last call (for one trace entry).
    QString takeHead();
    // Once the run has ended: the kept end, after "[… N caractères omis …]"
    // when some were left out; empty when the start held everything.
    QString takeTail();
    // The newest line that shows ffmpeg's progress ("frame=", "size=",
    // "time=", "fps="), a complete one when there is one; empty when none.
    QString newestProgress() const;
    // The last non-empty lines printed, oldest first, joined by "\n".
    QString lastLines(int count = 10) const;
    qsizetype omitted() const { return m_omitted; }

private:
    QString m_head;      // not yet traced
    qsizetype m_headUsed = 0;
    QString m_tail;      // the end, past the start
    qsizetype m_omitted = 0;
    QString m_newest;    // the last few thousand characters, whatever their part
};

} // namespace Module1
