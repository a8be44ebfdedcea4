#pragma once
// What a finished run wrote, compared with what its row asked: ffmpeg ends
// with 0 on a source cut short (a download stopped midway, "partial file")
// and on a cut beyond the end of a source since replaced by a shorter one,
// writing a short file or one without a single frame. Every batch judges
// its outputs here (BatchJob::Judge, the copies), so none of them passes
// such a file for a good one.

#include <QString>

namespace Module1 {

struct RowJob;

// What the written file holds, read from the file itself.
struct WrittenMedia {
    bool readable = false;      // a container our reader knows
    bool hasVideoStream = false;
    bool hasVideoFrame = false; // at least one video frame in it
    bool hasPackets = false;    // at least one frame of any kind
    double seconds = -1;        // its length; -1 when the file gives none worth trusting
};
WrittenMedia ReadWritten(const QString &path);

// The length a row asks for, in seconds: the sum of its cut ranges, else,
// or when wholeSource, the source's; 0 when unknown.
double AskedSeconds(const RowJob &row, bool wholeSource = false);

struct ResultCheck {
    QString failure; // French reason the result is refused; empty when kept
    QString warning; // French remark on a kept result (a short one); empty when none
};

// The judgement itself: no video frame where the source has video (or
// nothing at all) fails; a result shorter than asked by more than a second,
// or by more than 2 % of a long one, is kept with a warning that gives both
// lengths. askedSeconds 0: no length to compare.
ResultCheck JudgeWritten(const WrittenMedia &written, double askedSeconds, bool sourceHasVideo);

// The row's result at path (a plain path) judged against the row.
ResultCheck CheckRowResult(const RowJob &row, const QString &path, bool wholeSource = false);

// A length for the user: "3,9 s", "2 min 05 s", "1 h 02 min 05 s".
QString LengthText(double seconds);

} // namespace Module1
