/*
 * Recognises media files by their extension alone, without opening them. A filter text names
 * types, typesIn() turns it into pointers to the three global records, and the matching and dialog
 * functions walk the extension lists of those records.
 */
#include "core/filetypes.h"

#include <QFileInfo>

QStringList FileType::extensionList() const {
    QStringList out;
    // " .MOV;mov;.qt" gives "mov" and "qt": trimming and lower-casing come before the duplicate
    // test, which relies on them.
    for (QString e : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        e = e.trimmed().toLower();
        if (e.startsWith(QLatin1Char('.')))
            e.remove(0, 1);
        if (!e.isEmpty() && !out.contains(e))
            out << e;
    }
    return out;
}

namespace FileTypes1 {

FileType pQuicktime;
FileType pMpeg;
FileType pVideoAvi;

void _Initialize() {
    pQuicktime = {QStringLiteral("video/quicktime"), QStringLiteral(".moov;.mov;.qt;.mqv"),
                  QStringLiteral("MooV"), QStringLiteral("TVOD")};
    pMpeg = {QStringLiteral("video/mpeg"), QStringLiteral(".mpg;.mod;.tod;.vob;.mpeg;.m2t;.mts;.ts;.m2ts"),
             QStringLiteral("MPEG"), QStringLiteral("TVOD")};
    pVideoAvi = {QStringLiteral("video/avi"), QStringLiteral(".avi;.vfw;.avi;.mkv;.dv;.mp4;.flv"),
                 QStringLiteral("VfW "), QStringLiteral("TVOD")};
}

QString All() {
    return QStringLiteral("video/quicktime;video/mpeg;video/avi;");
}

static QList<const FileType *> typesIn(const QString &filter) {
    // The name of pQuicktime stands for all three records, which are filled together on first use.
    // The pointers returned refer to these globals and need no freeing.
    if (pQuicktime.Name.isEmpty())
        _Initialize();
    QList<const FileType *> out;
    const QStringList names = filter.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The result follows this fixed order, not that of the filter. Type names must match exactly,
    // and unknown ones are ignored.
    for (const FileType *t : {&pQuicktime, &pMpeg, &pVideoAvi})
        if (names.contains(t->Name))
            out << t;
    return out;
}

bool Matches(const QString &fileName, const QString &filter) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    for (const FileType *t : typesIn(filter))
        if (t->extensionList().contains(suffix))
            return true;
    return false;
}

const FileType *TypeOf(const QString &fileName) {
    // suffix() takes what follows the last dot, so "a.b.MOV" is looked up as "mov".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty())
        return nullptr;
    for (const FileType *t : typesIn(All()))
        if (t->extensionList().contains(suffix))
            return t;
    return nullptr;
}

QString DialogFilter(const QString &filter) {
    QStringList patterns;
    for (const FileType *t : typesIn(filter))
        for (const QString &e : t->extensionList()) {
            // Linux file systems are case-sensitive: offer both cases.
            const QString lower = QStringLiteral("*.") + e;
            const QString upper = QStringLiteral("*.") + e.toUpper();
            // Testing the lower-case pattern is enough, because both cases are added together. An
            // extension shared by two types would appear once.
            if (!patterns.contains(lower))
                patterns << lower << upper;
        }
    return QStringLiteral("Vidéos (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace FileTypes1
