/*
 * Builds a temporary folder of shell scripts that takes the place of the executable's folder, and
 * reads back what the scripts and the trace log have recorded. The answers given to addMediainfo
 * are stored as files beside the script, which looks them up at each run and appends its arguments
 * to a "calls" file. calls() parses that file afterwards, so the script and the parser must agree
 * on the separators.
 */
#include "faketools.h"

#include "core/trace.h"
#include "framework/specialfolders.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CoreTest {

FakeToolFolder::FakeToolFolder() : m_dir(QDir::tempPath() + QStringLiteral("/tools dir-XXXXXX")) {
    Framework::SpecialFolder::OverrideExecutableFolder(m_dir.path());
}

// This body runs before m_dir is destroyed, so the override stops pointing at the folder before it
// is removed.
FakeToolFolder::~FakeToolFolder() {
    Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir());
}

QString FakeToolFolder::addScript(const QString &name, const QByteArray &body) {
    const QString file = m_dir.path() + QLatin1Char('/') + name;
    TestSupport::writeFile(file, "#!/bin/sh\n" + body);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file;
}

void FakeToolFolder::addMediainfo(const QMap<QString, QByteArray> &answers, const QString &name) {
    const QString data = m_dir.path() + QStringLiteral("/answers");
    QDir().mkpath(data);
    int i = 0;
    // Each answer becomes a pair key.N and val.N. The number alone links the two, so the template
    // and file name may hold characters unfit for a file name.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it, ++i) {
        TestSupport::writeFile(data + QStringLiteral("/key.%1").arg(i), it.key().toUtf8());
        TestSupport::writeFile(data + QStringLiteral("/val.%1").arg(i), it.value());
    }
    const QByteArray d = QFile::encodeName(data);
    // For "--Inform=Video;%Duration%" and "/x/a.mov" the script looks for "Video;%Duration%|a.mov"
    // in all the keys, then for "Video;%Duration%". The run is recorded before the search, so
    // unanswered runs count too.
    addScript(name, "D='" + d + "'\n"
                    "t=\"${1#--Inform=}\"\n"
                    "printf '%s\\037%s\\036' \"$t\" \"$2\" >> \"$D/calls\"\n"
                    "for want in \"$t|${2##*/}\" \"$t\"; do\n"
                    "  for k in \"$D\"/key.*; do\n"
                    "    [ -e \"$k\" ] || continue\n"
                    "    if [ \"$(cat \"$k\")\" = \"$want\" ]; then cat \"$D/val.${k##*.}\"; exit 0; fi\n"
                    "  done\n"
                    "done\n");
}

QList<FakeToolFolder::Call> FakeToolFolder::calls() const {
    QList<Call> list;
    const QString text = readText(m_dir.path() + QStringLiteral("/answers/calls"));
    // 0x1e and 0x1f are the octal 036 and 037 written by the script. Each record ends with 0x1e,
    // so the empty piece after the last one is dropped. Without a calls file the list is empty.
    for (const QString &record : text.split(QChar(0x1e), Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(QChar(0x1f));
        list << Call{parts.value(0), parts.value(1)};
    }
    return list;
}

QString readText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList traceMessages(const QString &prefix) {
    QStringList found;
    const QString log = readText(Module1::TracePath());
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        // The first " :: " ends the line's head, so a later one stays part of the message.
        const qsizetype at = line.indexOf(QStringLiteral(" :: "));
        if (at < 0)
            continue;
        const QString message = line.mid(at + 4);
        if (message.startsWith(prefix))
            found << message;
    }
    return found;
}

QStringList pwnedFiles(const QStringList &extraFolders) {
    QStringList folders = extraFolders;
    // Folders are not compared with each other, so one marker file may be listed twice when two of
    // them are the same. Test for an empty list, not for a count.
    folders << QDir::currentPath() << QDir::homePath() << QDir::tempPath() << QStringLiteral("/tmp")
            << Framework::SpecialFolder::ExecutableFolder() << TestSupport::binDir();
    QStringList found;
    for (const QString &folder : folders) {
        const QString candidate = folder + QStringLiteral("/pwned");
        if (QFileInfo::exists(candidate))
            found << candidate;
    }
    return found;
}

} // namespace CoreTest
