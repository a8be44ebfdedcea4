#pragma once
// Two hidden tool commands that try every preset of "profile.xml" on a file
// of the job list, one ffmpeg run per preset in the run console:
//  - the report ("Test Modèle"): the first 10 seconds of the selected row,
//    outputs in the destination folder, one line per preset in a text file
//    the user names;
//  - the test run ("Simule"): the first 3 seconds of row 0, outputs beside
//    its destination; presets whose output exists are passed over, and the
//    first failure stops the test with its command line on the clipboard.

#include "core/profiles.h"

#include <QList>
#include <QString>

class Window1;

namespace Module1 {

// One planned run of a preset.
struct PresetRun {
    QString title;       // as the console shows it
    QString commandLine; // for /bin/sh
    QString output;      // the plain path it writes
};

// The report's runs, in file order. A "type" starts a new command line (the
// program, " -t 10 -y -i " and the quoted source), "intitule" sets the
// title, "parametres" appends its options and "extension" completes the line
// with the output and runs it. The line and the title carry over from one
// preset to the next: a preset without "type" continues the line before, one
// without "intitule" keeps the title before. A preset with an empty title,
// options or extension, or options before any "type", gives no run.
// program: a shell path; source and folder: plain paths.
QList<PresetRun> ReportRuns(const QList<ProfileEntry> &presets, const QString &program, const QString &source,
                            const QString &folder);

// The report's output of one preset: folder, "/", the source's file name
// without its extension, "(", the title with "/" as "-", ")." and the extension.
QString ReportOutput(const QString &source, const QString &folder, const QString &title, const QString &extension);

// The test run's title of a preset: blanks, ":", "\", brackets, "*", "/",
// "-" and "+" as "_", "é" as "e".
QString SimulationTitle(const QString &title);

// The test run's runs, in file order: each "intitule" with the two elements
// after it (options, extension), whatever their names. An "intitule" without
// two elements after it, or with an empty text among the three, gives no
// run, and the test goes on with the next preset.
// program: a shell path; source and destination: plain paths.
QList<PresetRun> SimulationRuns(const QList<ProfileEntry> &presets, const QString &program, const QString &source,
                                const QString &destination);

// "Test Modèle" on the main window's selected row. No selection, or the save
// dialog cancelled: nothing happens.
void PresetReport(Window1 &w);

// "Simule" on row 0 of the main window's job list.
void PresetSimulation(Window1 &w);

} // namespace Module1
