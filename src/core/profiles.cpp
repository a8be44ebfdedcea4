/*
 * Loads encoding presets from profile.xml and finds them by category or by title. A preset is two
 * parallel lists, element names and their texts, and the lookups rely on position: the title
 * follows "type", and the options and extension follow "intitule". Reordering the elements in the
 * file therefore breaks the lookups even if the names are right. Each lookup parses the file
 * again, so an edit is seen by the next one.
 */
#include "core/profiles.h"

#include "app/window1.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/specialfolders.h"
#include "framework/wholefile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace Module1 {

QString ProfileEntry::value(const QString &name) const {
    // The first element of that name wins; a missing one and an empty one both give "".
    for (qsizetype i = 0; i < names.size() && i < texts.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return texts.at(i);
    return QString();
}

QString ProfilePath() {
    const QString beside = QDir(Framework::SpecialFolder::ExecutableFolder()).filePath(QStringLiteral("profile.xml"));
    if (QFileInfo::exists(beside))
        return beside;
    // The file name is appended without a separator, so the folder text has to end with its own.
    const QString fallback = FallbackToolFolder();
    if (!fallback.isEmpty() && QFileInfo::exists(fallback + QStringLiteral("profile.xml")))
        return fallback + QStringLiteral("profile.xml");
    return QString();
}

// No profile.xml at all is not a failure: the list is empty and *ok stays true. An unreadable or
// malformed file sets it to false.
QList<ProfileEntry> ReadProfiles(bool *ok) {
    if (ok)
        *ok = true;
    QList<ProfileEntry> presets;
    const QString path = ProfilePath();
    if (path.isEmpty())
        return presets;
    const Framework::WholeFile file = Framework::ReadWholeFile(path);
    if (!file.ok()) {
        trace(QStringLiteral("profile.xml illisible : ") + file.error);
        if (ok)
            *ok = false;
        return presets;
    }
    // The stream reader keeps a value's blanks, which the DOM would drop.
    QXmlStreamReader xml(file.bytes);
    // Depth 1 is the root, 2 a preset, 3 one of its elements. A preset holding type "Web" then
    // intitule "A" ends with names [type, intitule] and texts [Web, A].
    int depth = 0;
    ProfileEntry current;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2)
                current = ProfileEntry();
            else if (depth == 3) {
                current.names << xml.name().toString();
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // Appended, since the reader may deliver one element's text in several pieces, around
            // a comment for instance. Text between elements or nested deeper is ignored.
            if (depth == 3)
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            // The depth is lowered only after these tests, so an end tag is judged at the level of
            // its start tag. Each name thus gets exactly one text, which lets elementsWith index
            // both lists with the same i.
            if (depth == 3)
                current.texts << text;
            else if (depth == 2)
                presets << current;
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends on an error, so this check must follow it. Presets already completed are
    // dropped too: a damaged file gives none.
    if (xml.hasError()) {
        trace(QStringLiteral("profile.xml illisible, ligne %1 : %2").arg(xml.lineNumber()).arg(xml.errorString()));
        if (ok)
            *ok = false;
        return {};
    }
    return presets;
}

// Every element of that name whose text equals text (letter case aside), with
// its preset and its place there, in file order.
static QList<QPair<ProfileEntry, qsizetype>> elementsWith(const QString &name, const QString &text) {
    // Each match holds its own copy of the preset, independent of the list read here. An
    // unreadable file gives no match.
    QList<QPair<ProfileEntry, qsizetype>> found;
    const QString wanted = text.toLower();
    for (const ProfileEntry &preset : ReadProfiles())
        for (qsizetype i = 0; i < preset.names.size(); ++i)
            if (preset.names.at(i).compare(name, Qt::CaseInsensitive) == 0 && preset.texts.at(i).toLower() == wanted)
                found.append({preset, i});
    return found;
}

void Open_Profile(QComboBox *modele, const QString &category) {
    // No category disables the box, whereas a category without presets leaves it enabled but
    // empty.
    if (category.isEmpty()) {
        modele->setEnabled(false);
        modele->clear();
        return;
    }
    modele->clear();
    modele->setEnabled(true);
    for (const auto &[preset, i] : elementsWith(QStringLiteral("type"), category)) {
        // A preset without a title after its category is left out.
        if (i + 1 >= preset.texts.size() || preset.texts.at(i + 1).isEmpty()) {
            trace(QStringLiteral("profile.xml : modèle sans intitulé ignoré"));
            continue;
        }
        modele->addItem(preset.texts.at(i + 1));
        modele->setCurrentIndex(0);
    }
}

void Open_Profile(const QString &category) {
    if (Window1 *w = Window1::current())
        Open_Profile(w->Modele, category);
}

QString find_profile(const QString &title) {
    // With texts [Web, A, -crf 20, mp4], the title "a" matches at i = 1 and gives "-crf 20^mp4".
    // With the last text missing, i + 2 = 3 reaches the size and the search moves on to the next
    // preset of that title. Only the count is tested, so empty options or an empty extension are
    // returned as they are.
    for (const auto &[preset, i] : elementsWith(QStringLiteral("intitule"), title)) {
        // A preset missing its options or extension counts as absent.
        if (i + 2 >= preset.texts.size()) {
            trace(QStringLiteral("profile.xml : modèle incomplet ignoré : ") + title);
            continue;
        }
        return preset.texts.at(i + 1) + QLatin1Char('^') + preset.texts.at(i + 2);
    }
    return QString();
}

} // namespace Module1
