/*
 * Reads and writes preferences by key on top of the key file functions, keeping no copy of any
 * value in memory. The integer and boolean readers convert what Open_Prefs returns, so they share
 * its handling of missing and damaged files. The only state is the flag that limits the damage
 * message; a successful write does not clear it, the caller does so through ResetPrefsWarning.
 */
#include "core/prefs.h"

#include "core/keyfile.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "framework/text.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace Module1 {

// Set once the damage box has been claimed. Atomic, since preferences may be read from several
// threads.
static std::atomic_bool g_warned{false};

QString PrefsPath() {
    return Framework::SpecialFolder::Preferences() + QStringLiteral("/Vantrelo.setup");
}

// Write_Prefs does not consult this list: the file gets exactly the pairs its caller passes, in
// their order.
QStringList PrefsKeys() {
    return {QStringLiteral("compresseur"),     QStringLiteral("KeepDate"),
            QStringLiteral("FastOpen"),        QStringLiteral("Thread"),
            QStringLiteral("mediainfo"),       QStringLiteral("premux"),
            QStringLiteral("folder_preview"),  QStringLiteral("foldername_preview"),
            QStringLiteral("generate_preview"), QStringLiteral("type_preview"),
            QStringLiteral("quality_preview"), QStringLiteral("framecount_preview"),
            QStringLiteral("make_preview"),    QStringLiteral("modulo")};
}

// The blank closing the first literal keeps "crf=40" apart from "-c:a". Open_Prefs does not supply
// this text for a missing key.
QString MakePreviewDefault() {
    return QStringLiteral("-preset ultrafast -c:v libx264 -profile:v main -level 3.1 -x264opts crf=40 "
                          "-c:a libmp3lame -b:a 128k -ac 2 -ar 44100");
}

void ResetPrefsWarning() {
    g_warned = false;
}

static void reportDamagedFile(const QString &key, const QString &why) {
    trace(QStringLiteral("Open_Prefs(") + key + QStringLiteral(") :: fichier de préférences illisible : ") + why);
    // One box per run is enough to tell the user which file is damaged and
    // that the defaults stand in for it; a worker thread cannot show one at all.
    const QCoreApplication *app = QCoreApplication::instance();
    // Tested before the flag, so that a worker's read does not use up the one box the GUI thread
    // could show.
    if (!app || QThread::currentThread() != app->thread())
        return;
    // The flag is set before the box opens, so a read made while it is displayed does not open a
    // second one.
    if (g_warned.exchange(true))
        return;
    Framework::MsgBox(QStringLiteral("Le fichier de préférences « ") + PrefsPath() +
                      QStringLiteral(" » est illisible (") + why +
                      QStringLiteral(") : les réglages par défaut sont utilisés jusqu'au prochain enregistrement des préférences."));
}

QString Open_Prefs(const QString &key) {
    const KeyValue read = ReadKeyValue(PrefsPath(), key);
    if (read.status == KeyValue::NotRegular) {
        // Not a file the window ever wrote: the defaults stand, with no box.
        trace(QStringLiteral("Open_Prefs(") + key + QStringLiteral(") :: ") + PrefsPath() + QStringLiteral(" ignoré : ") +
              read.error);
        return QString();
    }
    if (read.status == KeyValue::Unreadable || read.status == KeyValue::Malformed) {
        reportDamagedFile(key, read.error);
        return QString();
    }
    // Absent and Found both end here, so a caller cannot tell a missing key from one saved empty.
    return read.value;
}

qint64 Open_PrefsInteger(const QString &key) {
    return Framework::Text::ToInteger(Open_Prefs(key));
}

bool Open_PrefsBoolean(const QString &key) {
    return Framework::Text::TextBool(Open_Prefs(key));
}

// The reason is collected locally so that it can be traced even when the caller passes no error
// pointer; on success *error is left untouched.
bool Write_Prefs(const QList<QPair<QString, QString>> &values, QString *error) {
    QString why;
    if (WriteKeyFile(PrefsPath(), values, &why))
        return true;
    trace(QStringLiteral("Write_Prefs :: préférences non enregistrées : ") + PrefsPath() + QStringLiteral(" : ") + why);
    if (error)
        *error = why;
    return false;
}

} // namespace Module1
