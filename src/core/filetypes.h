#pragma once
// The media file types the import dialog offers and the main window accepts as drops.

#include <QString>
#include <QStringList>

struct FileType {
    QString Name;
    QString Extensions; // ".mov;.qt;..." as registered
    QString MacType;
    QString MacCreator;
    QStringList extensionList() const; // lower-case, without the dots
};

namespace FileTypes1 {

extern FileType pQuicktime;
extern FileType pMpeg;
extern FileType pVideoAvi;

void _Initialize();
// "video/quicktime;video/mpeg;video/avi;"
QString All();

// Whether a file belongs to one of the types named in a filter text such as All().
// Extensions are compared regardless of case, so a camera's CLIP.MTS counts.
bool Matches(const QString &fileName, const QString &filter = All());
// The type a file belongs to, or nullptr.
const FileType *TypeOf(const QString &fileName);
// The filter a Qt file dialog takes for a filter text.
QString DialogFilter(const QString &filter = All());

} // namespace FileTypes1
