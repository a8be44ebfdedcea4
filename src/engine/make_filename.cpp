/*
 * Turns a file-name mask into an output path by successive replacements on one string: the
 * mediainfo fields, the source's name, the codes of its creation date, then the container and
 * frame count. The extension is added afterwards and the name joined to the folder. A source
 * without a valid creation date leaves early, with only the fields and %S expanded. Both ways out
 * go through notTheSource.
 */
#include "engine/make_filename.h"

#include "app/window1.h"
#include "core/helpers.h"
#include "core/placeholders.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"

#include <QDir>
#include <QLineEdit>

namespace Module1 {

namespace {

// Zeros fill the left side and a longer number is never cut: 7 in width 2 gives "07".
QString padded(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Qt counts Monday as 1 and Sunday as 7. An invalid date gives 0 and would index before the table,
// so the caller checks validity first.
QString frenchWeekday(const QDate &date) {
    static const char *const names[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
    return QString::fromLatin1(names[date.dayOfWeek() - 1]);
}

void replaceCode(QString &name, const char *code, const QString &value) {
    name.replace(QLatin1String(code), value, Qt::CaseSensitive);
}

// Cleaning lets two spellings of a path, such as "a//b" and "a/b", compare equal; links are not
// resolved.
QString plain(const QString &shellPath) {
    return QDir::cleanPath(Framework::FromShellPath(shellPath));
}

// Never hands back the source itself as its own output: converting onto the
// file being read would destroy it.
QString notTheSource(const QString &result, const QString &source) {
    if (plain(result) != plain(source))
        return result;
    // A dot counts only after the last slash: "/v/clip.avi" becomes "/v/clip_1.avi", but
    // "/a.b/clip" becomes "/a.b/clip_1".
    const qsizetype slash = result.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = result.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > slash ? dot : result.size();
    return result.left(at) + QStringLiteral("_1") + result.mid(at);
}

} // namespace

QString Make_filename(const QString &mask, const QString &source, const QString &destination,
                      const QString &folder) {
    trace(QStringLiteral("Make_filename(") + source + QStringLiteral(", ") + destination +
          QStringLiteral(", ") + folder + QStringLiteral(")"));
    const QString sourceName = sans_chemin(source);
    const QString destinationName = sans_chemin(destination);
    const QString file = Framework::FromShellPath(source);

    QString name = Find_champ(mask, source);
    name.replace(QStringLiteral("%S"), CleanFieldValue(sans_extension(sourceName)), Qt::CaseSensitive);

    const QString item = Framework::GetFolderItem(source);
    const QDateTime created = item.isEmpty() ? QDateTime() : Framework::CreationDate(item);
    if (!created.isValid()) {
        // The name as far as it got, as the user will see it in the list.
        trace(QStringLiteral("Make_filename::Erreur"));
        const QString result = folder + QLatin1Char('/') + Framework::ShellPath(name);
        return notTheSource(result, source);
    }
    const QDate d = created.date();
    const QTime t = created.time();
    replaceCode(name, "%A", padded(d.year(), 4));
    replaceCode(name, "%Y", padded(d.year(), 4));
    // Integer division groups the months by three: August gives (8 - 1) / 3 + 1 = 3.
    replaceCode(name, "%T", QString::number((d.month() - 1) / 3 + 1));
    replaceCode(name, "%Q", QString::number(d.month() <= 6 ? 1 : 2));
    // Weeks follow ISO 8601, so they can belong to another year than %A: 30 December 2024 gives
    // week 01.
    replaceCode(name, "%W", padded(d.weekNumber(), 2));
    replaceCode(name, "%K", frenchWeekday(d));
    replaceCode(name, "%M", padded(d.month(), 2));
    replaceCode(name, "%J", padded(d.day(), 2));
    replaceCode(name, "%D", padded(d.day(), 2));
    replaceCode(name, "%H", padded(t.hour(), 2));
    replaceCode(name, "%N", padded(t.minute(), 2));
    replaceCode(name, "%Z", padded(t.second(), 2));

    trace(QStringLiteral("get_mediainfo(") + source + QStringLiteral(",'General;%Format%'))"));
    // The value is computed before the mask is searched, so mediainfo runs even when the code is
    // absent.
    replaceCode(name, "%C", CleanFieldValue(get_mediainfo(file, QStringLiteral("General;%Format%"))));
    replaceCode(name, "%F", CleanFieldValue(get_mediainfo(file, QStringLiteral("Video;%FrameCount%"))));

    // Trimmed before the extension is added, so that no blank is left in front of its dot.
    name = name.trimmed();
    name += QLatin1Char('.') + get_extension(destinationName);
    name.remove(QLatin1Char('\r'));

    // Only the name is escaped here: the folder is already a shell path, and escaping it again
    // would change it.
    const QString result = notTheSource(folder + QLatin1Char('/') + Framework::ShellPath(name), source);
    trace(QStringLiteral("Make_Filename::") + result);
    return result;
}

QString Make_filename(const QString &source, const QString &destination, const QString &folder) {
    return Make_filename(Window1::instance()->Change_name->text(), source, destination, folder);
}

} // namespace Module1
