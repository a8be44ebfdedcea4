#pragma once
// The rig of the hidden tool commands' tests: a main window with an empty
// job list, and a program folder of its own (its name holds a blank) where
// ffmpeg, ffmpeg64 and ffmpegdv are scripts that record their name and
// arguments and hand over to the real adapter, beside the test's own
// "profile.xml".

#include "support/batchrig.h"
#include "support/clips.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ToolCommandsRig : public BatchRigTest {
protected:
    void BeforeWindow() override;
    void TearDown() override;

    // The program folder.
    QString programs() const;
    // Writes the program folder's "profile.xml".
    void writeProfiles(const QByteArray &xml);
    // One preset as "profile.xml" holds it; an empty text leaves its element out.
    static QByteArray preset(const QByteArray &type, const QByteArray &title, const QByteArray &options,
                             const QByteArray &extension);
    // Presets inside the root element.
    static QByteArray profiles(const QList<QByteArray> &presets);
    // Removes ffmpegdv from the program folder.
    void removeDvBuild();

    // The recorded encoding runs, "name arguments" each (no codec queries).
    QStringList runs() const;
    void forgetRuns();

    // A short small clip of the clip maker, with that container and codecs.
    static QString clip(const QString &container, const QString &video = QString(), const QString &audio = QString(),
                        int audioStreams = 1, double seconds = 1.0);

    static QString readText(const QString &path);
    // "pwned" files a hostile name's command would have made.
    QStringList pwned();

private:
    std::unique_ptr<QTemporaryDir> m_programs;
};
