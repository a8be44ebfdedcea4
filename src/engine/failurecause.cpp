/*
 * Looks for the cause of a failed run in three places: the exit code, the tool's last lines and
 * the state of the output's folder. The tests run in a fixed order and the first match wins, so a
 * full disk the tool reported comes before a folder that cannot be written.
 */
#include "engine/failurecause.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace Module1 {

QString FailureCause(const RunOutcome &run, const QString &output) {
    // A shell gives 128 plus the number of the signal that ended its command.
    if (run.exitCode > 128 && run.exitCode < 128 + 65)
        return QStringLiteral("arrêté par un signal (%1)").arg(run.exitCode - 128);
    const QString &said = run.lastLines;
    auto says = [&](std::initializer_list<const char *> phrases) {
        for (const char *p : phrases)
            if (said.contains(QLatin1String(p), Qt::CaseInsensitive))
                return true;
        return false;
    };
    // Without an output path, the folder and volume tests are skipped and only the printed text
    // counts.
    const QFileInfo folder(QFileInfo(output).absolutePath());
    if (!output.isEmpty() && (!folder.exists() || !folder.isDir()))
        return QStringLiteral("dossier de sortie invalide");
    if (says({"No space left on device", "Disk quota exceeded", "File too large", "disque plein"}))
        return QStringLiteral("disque plein");
    if (says({"Permission denied", "Read-only file system", "Operation not permitted"}) ||
        (!output.isEmpty() && !folder.isWritable()))
        return QStringLiteral("permission refusée");
    if (says({"Not a directory", "Is a directory"}))
        return QStringLiteral("dossier de sortie invalide");
    // Last resort, for a tool that stopped without naming the full disk.
    if (!output.isEmpty()) {
        const QStorageInfo volume(folder.absoluteFilePath());
        if (volume.isValid() && volume.bytesAvailable() == 0)
            return QStringLiteral("disque plein");
    }
    return QString();
}

} // namespace Module1
