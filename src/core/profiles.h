#pragma once
// The quick models of "profile.xml" beside the executable: each preset holds
// its category ("type"), title ("intitule"), ffmpeg options ("parametres") and
// output extension ("extension"), in that order. The file is read afresh on
// every call and never written.

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace Module1 {

// One preset as the file holds it: its elements' names and texts, in order.
struct ProfileEntry {
    QStringList names;
    QStringList texts;
    // The text of the first element of that name (ignoring case); empty when none.
    QString value(const QString &name) const;
};

// "profile.xml" beside the executable, else in the fallback tool folder;
// empty when neither exists.
QString ProfilePath();

// Every preset of the file, in file order. A file that cannot be parsed gives
// no preset (and a trace line); ok tells the two cases apart.
QList<ProfileEntry> ReadProfiles(bool *ok = nullptr);

// The titles of a category's presets into the quick-model popup. The empty
// category disables and empties the popup without reading the file.
void Open_Profile(QComboBox *modele, const QString &category);
// The same on the main window's quick-model popup Window1.Modele.
void Open_Profile(const QString &category);

// "options^extension" of the first preset with that title (ignoring case);
// empty when no preset has it or there is no file.
QString find_profile(const QString &title);

} // namespace Module1
