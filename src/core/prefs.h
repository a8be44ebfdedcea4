#pragma once
// The preferences store: "Vantrelo.setup" in the Preferences folder, an XML
// document whose root holds one element per key. Every read opens and parses
// the file again, so a value saved a moment ago is what the next read returns.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Module1 {

// The text of a key's value, the key matched without regard to letter case
// (the first element of that name wins); "" for a missing file, key or value.
// A damaged file also reads as "": the user is shown the Preferences folder's
// path once per run (on the GUI thread only) and every such read is traced.
QString Open_Prefs(const QString &key);

// The same read turned into the readers' forms: 0 and false when absent.
qint64 Open_PrefsInteger(const QString &key);
bool Open_PrefsBoolean(const QString &key);

// "Vantrelo.setup" in the Preferences folder.
QString PrefsPath();

// The keys in the order the preferences window writes them.
QStringList PrefsKeys();
// The fixed value of "make_preview".
QString MakePreviewDefault();

// Writes the whole file anew (root "Preferences", one element per pair, in
// order), replacing the former one only once the new one is complete.
// False when it could not be written: the former file is left as it was, a
// trace line says why, and `error` (when given) receives the reason.
bool Write_Prefs(const QList<QPair<QString, QString>> &values, QString *error = nullptr);

// Lets a damaged file be reported again; the preferences window calls it once
// it has written a sound file.
void ResetPrefsWarning();

} // namespace Module1
