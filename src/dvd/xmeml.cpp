/*
 * Exports the ticked rows in three stages: a clip is gathered for each row, the clips are
 * serialised in memory, and the bytes are written to a fixed path in the temporary folder.
 * XmemlClipOf is the stage that looks at the source files and asks mediainfo, while XmemlDocument
 * works from finished clips alone. The rate answer goes through two functions that round in the
 * same way, because the NTSC flag only has a meaning beside the whole timebase it qualifies.
 */
#include "dvd/xmeml.h"

#include "app/window1.h"
#include "core/tools.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "framework/wholefile.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace Module1 {

XmemlClip XmemlClipOf(const QString &shellPath) {
    XmemlClip clip;
    clip.id = shellPath;
    QString plain = Framework::GetFolderItem(shellPath);
    // Taken before the fallback below fills plain, so it tells whether the shell path itself
    // resolved to a file.
    const bool there = !plain.isEmpty() && QFileInfo(plain).isFile();
    // An unresolved path still needs a URL and a name, so they are built from the text of the
    // shell path.
    if (plain.isEmpty())
        plain = QFileInfo(Framework::FromShellPath(shellPath)).absoluteFilePath();
    clip.pathurl = QUrl::fromLocalFile(plain).toString(QUrl::FullyEncoded);
    clip.name = QFileInfo(plain).fileName();
    // A missing source keeps its clip item, with nothing to say of its frames.
    if (there) {
        // mediainfo ends its answer with a line end, which is no part of a count.
        clip.frameCount = get_mediainfo(plain, QStringLiteral("Video;%FrameCount%")).trimmed();
        // The line end can stay on this answer, as both functions below read just the number it
        // begins with.
        const QString rate = get_mediainfo(plain, QStringLiteral("Video;%FrameRate%"));
        clip.timebase = WholeFrameRate(rate);
        clip.ntsc = NtscFrameRate(rate);
    } else {
        // An empty answer goes through the same conversion and gives "0"; the frame count stays
        // empty and the NTSC flag false.
        clip.timebase = WholeFrameRate(QString());
    }
    return clip;
}

QString WholeFrameRate(const QString &answer) {
    // Example: "23.976" plus a half is 24.476, which is cut down to "24"; "12.5" gives "13".
    QString text = answer;
    text.remove(QLatin1Char('\r'));
    // Halfway rates go up, as a person rounds.
    return QString::number(static_cast<qint64>(std::floor(Framework::Text::Val(text) + 0.5)));
}

bool NtscFrameRate(const QString &answer) {
    QString text = answer;
    text.remove(QLatin1Char('\r'));
    const double rate = Framework::Text::Val(text);
    // Example: "29.970" has the whole rate 30, and 30000/1001 is 29.97003, well within 0.005. For
    // "30.000" the gap is about 0.03, so it is no NTSC rate. The lower bound of 10 is needed
    // because the gap shrinks with the rate: an exact 5 lies only 0.004995 away, and an unknown
    // rate of 0 would match itself.
    const double whole = std::floor(rate + 0.5);
    // mediainfo writes three decimals: 29.970, 23.976.
    return whole >= 10 && std::abs(rate - whole * 1000.0 / 1001.0) < 0.005;
}

namespace {

void textElement(QXmlStreamWriter &xml, const QString &name, const QString &text) {
    xml.writeTextElement(name, text);
}

// A clip's rate also says whether it is an NTSC one: without the flag,
// 29.97 would be read as 30 and the clip 0.1 % short.
void rateElement(QXmlStreamWriter &xml, const QString &timebase, std::optional<bool> ntsc = std::nullopt) {
    xml.writeStartElement(QStringLiteral("rate"));
    textElement(xml, QStringLiteral("timebase"), timebase);
    // Without a value the element is left out altogether, which differs from writing FALSE; the
    // sequence's own rate is written that way.
    if (ntsc)
        textElement(xml, QStringLiteral("ntsc"), *ntsc ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    xml.writeEndElement();
}

void clipItem(QXmlStreamWriter &xml, const XmemlClip &clip) {
    xml.writeStartElement(QStringLiteral("clipitem"));
    xml.writeStartElement(QStringLiteral("file"));
    // The id is the shell path, so two rows with the same source path write the same id.
    xml.writeAttribute(QStringLiteral("id"), clip.id);
    textElement(xml, QStringLiteral("pathurl"), clip.pathurl);
    textElement(xml, QStringLiteral("duration"), clip.frameCount);
    textElement(xml, QStringLiteral("name"), clip.name);
    rateElement(xml, clip.timebase, clip.ntsc);
    xml.writeStartElement(QStringLiteral("media"));
    xml.writeEmptyElement(QStringLiteral("video"));
    xml.writeEmptyElement(QStringLiteral("audio"));
    xml.writeEndElement(); // media
    xml.writeEndElement(); // file
    textElement(xml, QStringLiteral("name"), clip.name);
    textElement(xml, QStringLiteral("duration"), clip.frameCount);
    textElement(xml, QStringLiteral("start"), QStringLiteral("0"));
    textElement(xml, QStringLiteral("end"), QStringLiteral("-1"));
    textElement(xml, QStringLiteral("in"), QStringLiteral("0"));
    // From 0 to the frame count, the clip takes the whole source. For a missing file this element
    // and both durations are empty.
    textElement(xml, QStringLiteral("out"), clip.frameCount);
    rateElement(xml, clip.timebase, clip.ntsc);
    xml.writeEndElement(); // clipitem
}

} // namespace

QByteArray XmemlDocument(const QList<XmemlClip> &clips) {
    QByteArray bytes;
    // The writer fills a byte array, not the file, so the caller has the complete document before
    // it touches the disk. Qt writes it as UTF-8.
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("xmeml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("5"));
    xml.writeStartElement(QStringLiteral("sequence"));
    textElement(xml, QStringLiteral("name"), QStringLiteral("Test de sequence"));
    // The sequence keeps 25 frames a second whatever its clips' rates.
    rateElement(xml, QStringLiteral("25"));
    xml.writeStartElement(QStringLiteral("media"));
    xml.writeStartElement(QStringLiteral("video"));
    xml.writeStartElement(QStringLiteral("track"));
    for (const XmemlClip &clip : clips)
        clipItem(xml, clip);
    xml.writeEndDocument(); // closes track, video, media, sequence, xmeml
    return bytes;
}

QString XmemlPath() {
    return QDir(Framework::SpecialFolder::Temporary()).filePath(QStringLiteral("Vantrelo.xml"));
}

void Make_XMLIFF() {
    QList<XmemlClip> clips;
    // Without a window, or with no row ticked, the list stays empty and a document with an empty
    // track is still written over the earlier export.
    if (Window1 *w = Window1::current()) {
        const FileListModel &rows = *w->ListBox1->Rows();
        for (int row = 0; row < rows.ListCount(); ++row)
            if (rows.Ticked(row))
                clips << XmemlClipOf(rows.SourcePath(row));
    }
    const QString path = XmemlPath();
    const QByteArray bytes = XmemlDocument(clips);
    // Put in place of an earlier export only once complete.
    QString why;
    // Only a failure is shown to the user; a successful export ends without a message.
    if (!Framework::WriteWholeFile(path, bytes, &why)) {
        Framework::MsgBox(QStringLiteral("Impossible d'enregistrer l'export XML ") + path + QStringLiteral(" : ") + why);
    }
}

} // namespace Module1
