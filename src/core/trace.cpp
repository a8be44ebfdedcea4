#include "core/trace.h"

#include "framework/specialfolders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace Module1 {

static QMutex &traceMutex() {
    static QMutex mutex;
    return mutex;
}

// Why the last entry could not be written; empty once one was. A loss is
// said once, until an entry is written again.
static QString g_lost;
static bool g_lossSaid = false;

QString TracePath() {
    return Framework::SpecialFolder::Preferences() + QStringLiteral("/vantrelodbg.txt");
}

void trace(const QString &message) {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const QString entry = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(now.time(), QLocale::ShortFormat) + QStringLiteral(" :: ") + message +
                          QLatin1Char('\n');
    // Workers and the event loop write to the same file: one entry at a time,
    // each on disk when the call returns.
    QMutexLocker lock(&traceMutex());
    QFile file(TracePath());
    const QByteArray bytes = entry.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush()) {
        g_lost = file.errorString();
        if (!g_lossSaid)
            qWarning("Vantrelo : le journal %s ne peut pas être écrit (%s)", qUtf8Printable(file.fileName()),
                     qUtf8Printable(g_lost));
        g_lossSaid = true;
        return;
    }
    g_lost.clear();
    g_lossSaid = false;
}

QString TraceReference() {
    QMutexLocker lock(&traceMutex());
    if (g_lost.isEmpty())
        return QStringLiteral("Le détail est dans le journal (") + QFileInfo(TracePath()).fileName() + QStringLiteral(").");
    return QStringLiteral("Le journal ") + TracePath() + QStringLiteral(" n'a pas pu être écrit (") + g_lost +
           QStringLiteral(") : le détail n'est pas conservé.");
}

} // namespace Module1
