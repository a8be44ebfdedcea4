/*
 * Handles the parts of a row cut in several ranges. The caller asks PartPath for a name, writes
 * the part, reports it with Add, and calls Join once all are there. Join writes a list of the
 * added parts and has ffmpeg concatenate them. The destructor deletes parts and list, so the
 * object must outlive the join.
 */
#include "engine/cutparts.h"

#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "framework/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace Module1 {

// Lengths of 0, 5 and 0 seconds leave one range, while 0 and 0 come back unchanged as two.
QList<QTPlgTimeRange64> KeptCutRanges(const QList<QTPlgTimeRange64> &ranges) {
    QList<QTPlgTimeRange64> kept;
    for (const QTPlgTimeRange64 &range : ranges)
        if (range.lengthInSeconds() > 0)
            kept << range;
    return kept.isEmpty() ? ranges : kept;
}

QString CutPartsList(const QStringList &partNames) {
    QString text = QStringLiteral("ffconcat version 1.0\n");
    // Taken by value because replace() edits the string in place. A name such as l'été.mkv is
    // written 'l'\''été.mkv': close the quote, escape one, reopen.
    for (QString name : partNames)
        // Inside single quotes only the quote itself needs care.
        text += QStringLiteral("file '") + name.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                QStringLiteral("'\n");
    return text;
}

// ffmpeg is inserted as given, so it must already be usable in a shell command; only the two paths
// are quoted here.
QString JoinPartsCommand(const QString &ffmpeg, const QString &listPath, const QString &output) {
    return ffmpeg + QStringLiteral(" -y -f concat -safe 0 -i ") + Framework::QuoteForShell(listPath) +
           QStringLiteral(" -map 0 -c copy ") + Framework::QuoteForShell(output);
}

CutParts::CutParts(const QString &output)
    : m_output(output),
      m_stem(Framework::SpecialFolder::WorkFolder() + QStringLiteral("/coupe-") +
             QUuid::createUuid().toString(QUuid::Id128)) {}

CutParts::~CutParts() {
    // Both lists are needed: a part that failed was handed out but never added, and an added one
    // may have another extension. Removing a path twice, or one never created, is harmless.
    for (const QString &path : m_handedOut + m_written)
        QFile::remove(path);
    QFile::remove(m_stem + QStringLiteral(".ffconcat"));
}

QString CutParts::PartPath(int index) {
    const QString suffix = QFileInfo(m_output).suffix();
    // Numbers start at 1: index 0 for an output film.mkv ends in "-1.mkv".
    QString path = m_stem + QStringLiteral("-%1").arg(index + 1);
    if (!suffix.isEmpty())
        path += QLatin1Char('.') + suffix;
    m_handedOut << path;
    return path;
}

void CutParts::Add(const QString &path) {
    m_written << path;
}

RunOutcome CutParts::Join(const QString &ffmpeg, const QString &caption, QWidget *parent) {
    QStringList names;
    // Bare names work because concat resolves them against the list's folder, so each added part
    // must lie in the work folder.
    for (const QString &path : m_written)
        names << QFileInfo(path).fileName();
    const QString list = m_stem + QStringLiteral(".ffconcat");
    // When the list cannot be written, ffmpeg is not run and the reason travels in lastLines.
    if (QString why; !Framework::WriteWholeFile(list, CutPartsList(names).toUtf8(), &why)) {
        RunOutcome failed;
        failed.lastLines = QStringLiteral("impossible d'écrire la liste des parties ") + list + QStringLiteral(" : ") + why;
        return failed;
    }
    const QString command = JoinPartsCommand(ffmpeg, list, m_output);
    trace(QStringLiteral("Parties jointes :: ") + command);
    return Wffmpeg::Run(caption, command, parent);
}

} // namespace Module1
