#pragma once
// The ticked rows of the job list as one xmeml editing sequence (version 5):
// one video track, one clip item per ticked row, each with its file's place,
// name, frame count and frame rate. Written to "Vantrelo.xml" in the
// Temporary folder.

#include <QByteArray>
#include <QList>
#include <QString>

namespace Module1 {

// What the export says of one row's source.
struct XmemlClip {
    QString id;         // the source's shell path, as the job list keeps it
    QString pathurl;    // a file URL of the source, fully encoded
    QString name;       // the source's file name
    QString frameCount; // mediainfo's answer, the number alone
    QString timebase;   // the whole frame rate ("0" when unknown)
    bool ntsc = false;  // the rate is the whole one times 1000/1001
};

// The clip of a source given by its shell path; mediainfo is asked for its
// frame count and rate. A source that no longer resolves to a file keeps its
// place and name, with empty answers.
XmemlClip XmemlClipOf(const QString &shellPath);

// A frame-rate answer as a whole number: carriage returns dropped, the
// leading number rounded to the nearest whole ("29.970" gives "30"); "0" when
// the text does not begin with a number.
QString WholeFrameRate(const QString &answer);

// Whether a frame-rate answer is an NTSC rate: the whole rate times
// 1000/1001 (23.976, 29.97, 59.94), which an editing program counts on the
// whole timebase with its NTSC flag.
bool NtscFrameRate(const QString &answer);

// The whole document, clips in the given order.
QByteArray XmemlDocument(const QList<XmemlClip> &clips);

// "Vantrelo.xml" in the Temporary folder.
QString XmemlPath();

// Exports the ticked rows of the main window's job list. An earlier export
// is replaced only once the new one is complete.
void Make_XMLIFF();

} // namespace Module1
