#pragma once
// A row cut in several ranges is made range by range into parts in the work
// folder, each by the row's usual command for one range, and the parts are
// then joined by stream copy into the output. Every form of the command (a
// preset, two passes, a stream copy) stays what it is for a single range,
// and the output holds every range the user kept, in the list's order.

#include "core/wffmpeg.h"
#include "qtkit/timerange.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace Module1 {

// The ranges that keep something: an empty range (in and out on one
// frame) has no part of its own. All of them when every one is empty, so
// the row still fails for want of a picture rather than passing for whole.
QList<QTPlgTimeRange64> KeptCutRanges(const QList<QTPlgTimeRange64> &ranges);

// The list ffmpeg's concat reader takes: the parts by name, in order, all
// in the list's own folder.
QString CutPartsList(const QStringList &partNames);

// The command that joins the parts of listPath (plain path) into output
// (plain path): every stream, copied.
QString JoinPartsCommand(const QString &ffmpeg, const QString &listPath, const QString &output);

class CutParts {
public:
    // The parts take the extension of output (plain path), so each is
    // written by the muxer the output is.
    explicit CutParts(const QString &output);
    // Removes every part and the list: nothing of them outlives the row.
    ~CutParts();
    CutParts(const CutParts &) = delete;
    CutParts &operator=(const CutParts &) = delete;

    // Where part index (from 0) is to be written.
    QString PartPath(int index);
    // A part written whole, at path (the command may have chosen another
    // extension than PartPath's).
    void Add(const QString &path);
    int Count() const { return int(m_written.size()); }

    // Joins the parts added into the output through the run console.
    RunOutcome Join(const QString &ffmpeg, const QString &caption, QWidget *parent = nullptr);

private:
    QString m_output;
    QString m_stem; // work folder and a name of the row's own
    QStringList m_handedOut;
    QStringList m_written;
};

} // namespace Module1
