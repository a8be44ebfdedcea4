/*
 * Builds a one-line text from a template and a media file. Brace fields are expanded first, each
 * by a mediainfo query of its own, then every %-code is replaced in a pass of its own over the
 * text left by the pass before. The shell path goes to the name and date lookups, while mediainfo
 * gets the path converted by FromShellPath.
 */
#include "core/placeholders.h"

#include "app/window1.h"
#include "core/helpers.h"
#include "core/tools.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"

#include <QLineEdit>

namespace Module1 {

QString CleanFieldValue(const QString &output) {
    QString value;
    value.reserve(output.size());
    for (const QChar c : output) {
        // Tested before the control category, which line ends also belong to: they vanish instead
        // of leaving a blank. "a/b", CR, LF, "c", tab, "d" gives "a-bc d".
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('/'))
            value += QLatin1Char('-');
        else if (c.category() == QChar::Other_Control)
            value += QLatin1Char(' ');
        else
            value += c;
    }
    return value;
}

QString Find_champ(const QString &templ, const QString &shellPath) {
    const QString file = Framework::FromShellPath(shellPath);
    QString text = templ;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            return text;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            return text;
        const QString inner = text.mid(open + 1, close - open - 1);
        QString value = CleanFieldValue(get_mediainfo(file, inner));
        // The length is taken after cleaning: 100 characters stay, 101 empty the field. An empty
        // value still replaces the braces.
        if (value.size() > 100)
            value.clear();
        // For "a{X}b" answered "M/P", open is 1 and the text becomes "aM-Pb"; the search resumes
        // at 4, on the "b".
        text.replace(open, close - open + 1, value);
        // Go on after the inserted value: its own braces are text.
        from = open + value.size();
    }
}

// 7 gives "07"; a number of two digits or more is unchanged.
static QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString Make_Subtitle(const QString &shellPath, const QString &titleTemplate) {
    const QString file = Framework::FromShellPath(shellPath);
    const QString name = sans_chemin(shellPath);
    QString text = Find_champ(titleTemplate, shellPath);
    text.replace(QStringLiteral("%S"), name, Qt::CaseSensitive);
    text.replace(QStringLiteral("%B"), sans_extension(name), Qt::CaseSensitive);

    // The date is read anew for each code; a file without one gives empty codes.
    const QString item = Framework::GetFolderItem(shellPath);
    // The formatters run only on a valid date, so they need no check of their own. The argument is
    // computed before replace looks for its code, so the date is read even for a title without
    // codes.
    auto datePart = [&item](auto part) {
        const QDateTime created = item.isEmpty() ? QDateTime() : Framework::CreationDate(item);
        return created.isValid() ? part(created) : QString();
    };
    text.replace(QStringLiteral("%A"), datePart([](const QDateTime &d) {
        return QString::number(d.date().year()).rightJustified(4, QLatin1Char('0'));
    }));
    text.replace(QStringLiteral("%Y"), datePart([](const QDateTime &d) {
        return QString::number(d.date().year()).rightJustified(4, QLatin1Char('0'));
    }));
    text.replace(QStringLiteral("%M"), datePart([](const QDateTime &d) { return twoDigits(d.date().month()); }));
    text.replace(QStringLiteral("%J"), datePart([](const QDateTime &d) { return twoDigits(d.date().day()); }));
    text.replace(QStringLiteral("%D"), datePart([](const QDateTime &d) { return twoDigits(d.date().day()); }));
    text.replace(QStringLiteral("%H"), datePart([](const QDateTime &d) { return twoDigits(d.time().hour()); }));
    text.replace(QStringLiteral("%N"), datePart([](const QDateTime &d) { return twoDigits(d.time().minute()); }));
    text.replace(QStringLiteral("%Z"), datePart([](const QDateTime &d) { return twoDigits(d.time().second()); }));
    // Both runs happen whether or not the title holds the code.
    text.replace(QStringLiteral("%C"), get_mediainfo(file, QStringLiteral("General;%Format%")));
    // These two answers skip CleanFieldValue; their line ends go in the steps below, but a "/"
    // stays.
    text.replace(QStringLiteral("%F"), get_mediainfo(file, QStringLiteral("Video;%FrameCount%")));

    // Trimming first leaves a non-blank character at each end, so dropping inner line ends cannot
    // bring a blank to an edge.
    text = text.trimmed();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The title is read from a widget, which ties this form to the GUI thread.
QString Make_Subtitle(const QString &shellPath) {
    return Make_Subtitle(shellPath, Window1::instance()->Quicktitle->text());
}

} // namespace Module1
