/*
 * Builds a throwaway program folder in which three ffmpeg names are shell scripts that log their
 * call and then run the real ffmpeg. BeforeWindow fills the folder and makes it the program's
 * executable folder; TearDown points back to the common one and deletes it. The file "runs.log" in
 * that folder is the shared state: the scripts append to it, runs() reads it and forgetRuns()
 * removes it. The other helpers prepare presets and clips, or look for files that a shell
 * expansion would leave.
 */
#include "toolcommands_rig.h"

#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>

void ToolCommandsRig::BeforeWindow() {
    // The blank in the name makes a command that forgets to quote the program path split in two
    // and fail.
    m_programs = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/outils prog-XXXXXX"));
    const QDir bin(TestSupport::binDir());
    // These names are not linked: the rig writes its own files under them, and a write through a
    // link could reach the shared folder.
    const QStringList own = {QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg64"), QStringLiteral("ffmpegdv"),
                             QStringLiteral("profile.xml")};
    for (const QString &entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!own.contains(entry))
            QFile::link(bin.filePath(entry), m_programs->filePath(entry));
    const QByteArray log = Framework::QuoteForShell(m_programs->filePath(QStringLiteral("runs.log"))).toUtf8();
    const QByteArray real = Framework::QuoteForShell(bin.filePath(QStringLiteral("ffmpeg"))).toUtf8();
    // The first three names are the programs; "profile.xml" is left for writeProfiles().
    for (const QString &name : own.mid(0, 3)) {
        const QString script = m_programs->filePath(name);
        TestSupport::writeFile(script, "#!/bin/sh\nprintf '%s %s\\n' \"${0##*/}\" \"$*\" >> " + log + "\nexec " + real +
                                           " \"$@\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Framework::SpecialFolder::OverrideExecutableFolder(m_programs->path());
}

void ToolCommandsRig::TearDown() {
    // The base class goes first, while the program folder still exists; the reset comes last
    // because it deletes that folder.
    BatchRigTest::TearDown();
    Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir());
    m_programs.reset();
}

QString ToolCommandsRig::programs() const {
    return m_programs->path();
}

void ToolCommandsRig::writeProfiles(const QByteArray &xml) {
    TestSupport::writeFile(m_programs->filePath(QStringLiteral("profile.xml")), xml);
}

// Texts are inserted without XML escaping, so a caller must pass "&" or "<" already escaped.
QByteArray ToolCommandsRig::preset(const QByteArray &type, const QByteArray &title, const QByteArray &options,
                                   const QByteArray &extension) {
    QByteArray xml = "  <profile>\n";
    const auto element = [&xml](const char *name, const QByteArray &text) {
        if (!text.isEmpty())
            xml += QByteArray("    <") + name + '>' + text + "</" + name + ">\n";
    };
    element("type", type);
    element("intitule", title);
    element("parametres", options);
    element("extension", extension);
    return xml + "  </profile>\n";
}

QByteArray ToolCommandsRig::profiles(const QList<QByteArray> &presets) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n";
    for (const QByteArray &p : presets)
        xml += p;
    return xml + "</profiles>\n";
}

void ToolCommandsRig::removeDvBuild() {
    QFile::remove(m_programs->filePath(QStringLiteral("ffmpegdv")));
}

QStringList ToolCommandsRig::runs() const {
    QStringList found;
    // Queries are recognised by the end of their line, which works because the log holds the last
    // argument there.
    for (const QString &run : readText(m_programs->filePath(QStringLiteral("runs.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!run.endsWith(QLatin1String(" -codecs")) && !run.endsWith(QLatin1String(" -version")))
            found << run;
    return found;
}

void ToolCommandsRig::forgetRuns() {
    // The next script run creates the log anew, as ">>" makes the file when there is none.
    QFile::remove(m_programs->filePath(QStringLiteral("runs.log")));
}

QString ToolCommandsRig::clip(const QString &container, const QString &video, const QString &audio, int audioStreams,
                              double seconds) {
    TestSupport::ClipSpec s;
    s.width = 160;
    s.height = 120;
    s.duration = seconds;
    s.container = container;
    s.videoCodec = video;
    s.audioCodec = audio;
    s.audioStreams = audioStreams;
    s.name = QStringLiteral("outils");
    return TestSupport::makeClip(s);
}

QString ToolCommandsRig::readText(const QString &path) {
    return QString::fromUtf8(TestSupport::readFile(path));
}

QStringList ToolCommandsRig::pwned() {
    QStringList found;
    // The current folder is included because a command expanded by a shell runs in the working
    // directory it inherits. Subfolders are not searched.
    for (const QString &folder : {QDir::currentPath(), home().home(), out, home().path(QStringLiteral("sources")),
                                  m_programs->path()})
        for (const QString &name : QDir(folder).entryList({QStringLiteral("pwned")}, QDir::Files))
            found << folder + QLatin1Char('/') + name;
    return found;
}
