/*
 * Carries a recording date from a source to a file made from it. CopyTemps asks Get_moi first,
 * which locates the side file and hands its first bytes to ParseMoi. A failure on that path yields
 * nothing, and the creation date of the source takes over. Without a valid date from either, the
 * destination is left untouched.
 */
#include "core/filedates.h"

#include "core/helpers.h"
#include "core/trace.h"
#include "framework/folderitem.h"
#include "framework/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

namespace Module1 {

std::optional<QDateTime> ParseMoi(const QByteArray &bytes) {
    if (bytes.size() < 14)
        return std::nullopt;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    if (qFromBigEndian<quint16>(b) != 22070) // "V6"
        return std::nullopt;
    // The year takes bytes 6-7, then month, day, hour and minute one byte each. Bytes 07 D9 03 0E
    // 0A 1E 30 39 give 2009-03-14 10:30 and 12345 ms, so 10:30:12.
    const int year = qFromBigEndian<quint16>(b + 6);
    const int month = b[8], day = b[9], hour = b[10], minute = b[11];
    const int milliseconds = qFromBigEndian<quint16>(b + 12);
    const QDate date(year, month, day);
    // The last field counts milliseconds within the minute, seconds included; its 16 bits could
    // hold 65535, which would make second 65.
    if (!date.isValid() || hour > 23 || minute > 59 || milliseconds > 59999)
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, milliseconds / 1000), Qt::LocalTime);
}

// The side file beside a source: "<name>.moi", or the same name in other
// letter case, as camcorders write "MOV001.MOI".
static QString sideFile(const QString &sourcePath) {
    const QString base = sans_extension(sourcePath);
    if (base.isEmpty())
        return QString(); // a name without extension has no side file
    const QString wanted = base + QStringLiteral(".moi");
    // The exact name is tried first, so the folder is listed only when that fails.
    if (QFileInfo(wanted).isFile())
        return wanted;
    const QFileInfo info(wanted);
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        return QString();
    const QString name = info.fileName();
    // When several entries differ only in case, the first one listed wins.
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

std::optional<QDateTime> Get_moi(const QString &shellPath) {
    const QString source = Framework::GetFolderItem(shellPath);
    if (source.isEmpty())
        return std::nullopt;
    const QString path = sideFile(source);
    if (path.isEmpty())
        return std::nullopt;
    // A camcorder's side file is a few hundred bytes.
    const Framework::WholeFile file = Framework::ReadWholeFile(path, 64 * 1024);
    if (!file.ok())
        return std::nullopt;
    // A shorter file stays shorter here, and ParseMoi turns it down.
    return ParseMoi(file.bytes.left(14));
}

void CopyTemps(const QString &source, const QString &destination) {
    const QString src = Framework::GetFolderItem(source);
    const QString dst = Framework::GetFolderItem(destination);
    if (src.isEmpty() || dst.isEmpty())
        return;
    QDateTime date;
    if (const auto recorded = Get_moi(source))
        date = *recorded;
    else
        date = Framework::CreationDate(src);
    if (!date.isValid())
        return; // no source to take a date from
    trace(source + QStringLiteral(" -> ") + destination + QStringLiteral("(date creation : ") +
          QLocale().toString(date.date(), QLocale::ShortFormat) + QLatin1Char(')'));
    Framework::SetCreationDate(dst, date);
}

} // namespace Module1
