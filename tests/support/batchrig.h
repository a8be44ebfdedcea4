#pragma once
// A main window with an empty job list and an output folder, for tests that
// run a batch (the conversion, the H.264 tab) on rows of generated clips
// added as an import makes them.

#include "support/appfixture.h"

#include <QString>
#include <QStringList>

class FileListModel;

class BatchRigTest : public AppTest {
protected:
    void SetUp() override;
    // Runs in the temporary home before the window opens (e.g. to replace
    // the program folder's tools).
    virtual void BeforeWindow() {}

    // A copy of a clip under its own name in the temporary home's "sources".
    QString source(const QString &name, const QString &clipPath);
    // A row as the import makes it, from ffprobe's view of src: shell paths,
    // the first video and audio streams chosen, no own bitrate.
    int addRow(const QString &src, const QString &destination, bool ticked = true);
    // The files the batch left in the output folder, hidden ones included.
    QStringList leftovers() const;

    // What pressEscapeAfter did: how often it pressed, and the titles of the
    // windows it pressed in.
    struct Escapes {
        int presses = 0;
        QStringList titles;
    };
    // Presses Escape once in the modal window (the run console) that shows
    // when ms have passed; the batch runs meanwhile. escapes must outlive the
    // batch.
    static void pressEscapeAfter(int ms, Escapes *escapes);

    Window1 *w = nullptr;
    FileListModel *rows = nullptr;
    QString out; // "sorties" in the temporary home, not made: the batch makes it
};
