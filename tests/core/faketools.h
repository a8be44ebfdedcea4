#pragma once
// A stand-in for the executable's folder holding scripted programs, so that
// the tool lookups and the mediainfo runs can be driven and watched. Its
// folder name holds a blank, as an application folder may.

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

namespace CoreTest {

class FakeToolFolder {
public:
    FakeToolFolder();
    ~FakeToolFolder(); // the build's bin folder is the executable's folder again

    QString path() const { return m_dir.path(); }
    // Writes an executable shell script; returns its path.
    QString addScript(const QString &name, const QByteArray &body);
    // A mediainfo that prints, for its template, the answer given for
    // "template|file name" or else for "template" (nothing when neither),
    // and records every run.
    void addMediainfo(const QMap<QString, QByteArray> &answers, const QString &name = QStringLiteral("mediainfo"));
    // The runs of the fake mediainfo, in order: template and file path.
    struct Call {
        QString templ;
        QString file;
    };
    QList<Call> calls() const;

private:
    QTemporaryDir m_dir;
};

// Reads a whole file as UTF-8 text ("" when missing).
QString readText(const QString &path);

// Lines of the trace log whose message (after " :: ") starts with prefix.
QStringList traceMessages(const QString &prefix = QString());

// Names of every "pwned" file left in the usual places by a hostile file name.
QStringList pwnedFiles(const QStringList &extraFolders = {});

} // namespace CoreTest
