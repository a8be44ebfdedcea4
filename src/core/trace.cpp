#include "core/trace.h"

#include "framework/specialfolders.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace Module1 {

static QMutex &traceMutex() {
    static QMutex mutex;
    return mutex;
}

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(entry.toUtf8());
    file.close();
}

} // namespace Module1
