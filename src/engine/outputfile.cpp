#include "engine/outputfile.h"

#include "core/trace.h"
#include "engine/outputjournal.h"
#include "framework/specialfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Module1 {

namespace {

std::optional<std::pair<dev_t, ino_t>> fileId(const QString &path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

QString absoluteClean(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The longest file name (in bytes) the usual Linux file systems take.
constexpr qsizetype kNameMax = 255;

bool renameOver(const QString &from, const QString &to) {
    // rename(2) replaces the target in one step: never a moment without a file.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool SameFile(const QString &a, const QString &b) {
    const auto ia = fileId(a);
    return ia && ia == fileId(b);
}

void FileSet::Add(const QString &path, int tag) {
    m_entries.append({absoluteClean(path), tag});
}

std::optional<int> FileSet::Find(const QString &path) const {
    const QString clean = absoluteClean(path);
    const auto id = fileId(clean);
    for (const Entry &e : m_entries) {
        if (e.path == clean || (id && id == fileId(e.path)))
            return e.tag;
    }
    return std::nullopt;
}

QString OutputOfArguments(const QString &arguments, const QString &fallback) {
    // Quote() escapes \ " $ and ` inside its double quotes; outside them a
    // backslash escapes the next character.
    QString last;
    QString current;
    bool quoted = false;
    bool endsQuoted = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QChar c = arguments.at(i);
        endsQuoted = false;
        if (c == QLatin1Char('\\') && i + 1 < arguments.size()) {
            const QChar next = arguments.at(i + 1);
            if (!quoted || QStringLiteral("\\\"$`").contains(next)) {
                if (quoted)
                    current += next;
                ++i;
                continue;
            }
        }
        if (c == QLatin1Char('"')) {
            if (quoted) {
                last = current;
                endsQuoted = true;
            }
            current.clear();
            quoted = !quoted;
            continue;
        }
        if (quoted)
            current += c;
    }
    return endsQuoted && !quoted && !last.isEmpty() ? last : fallback;
}

QString TemporaryNameBeside(const QString &path, const QString &tag, const QString &extension) {
    const QFileInfo info(path);
    const QString tail = QLatin1Char('.') + tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12) +
                         (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    // A name that is near the file system's limit already leaves no room for
    // the tail: its own part is cut (whole characters) so the whole fits.
    QString own = info.fileName();
    const qsizetype room = kNameMax - 1 - QFile::encodeName(tail).size();
    while (!own.isEmpty() && QFile::encodeName(own).size() > room) {
        own.chop(1);
        if (!own.isEmpty() && own.back().isHighSurrogate())
            own.chop(1);
    }
    return info.absolutePath() + QStringLiteral("/.") + own + tail;
}

QString NewFileBeside(const QString &path, const QString &tag, const QString &extension) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString name = TemporaryNameBeside(path, tag, extension);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name))
            break; // no room, no permission: another name would fare no better
    }
    return QString();
}

QString NewPassLogPrefix() {
    return Framework::SpecialFolder::WorkFolder() + QStringLiteral("/passes-") +
           QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".log");
}

OutputGuard::OutputGuard(QString path) : m_path(std::move(path)) {
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink()) {
        m_entry = OutputJournal::Add(m_path, QString(), std::nullopt);
    } else {
        if (info.isDir()) {
            m_ready = false;
            return;
        }
        m_aside = TemporaryNameBeside(m_path, QStringLiteral("ancien"));
        // In the journal before the move, so that no moment leaves it hidden unrecorded.
        m_entry = OutputJournal::Add(m_path, m_aside, OutputJournal::FileIdentity::Of(m_path));
        if (!renameOver(m_path, m_aside)) {
            trace(QStringLiteral("OutputGuard :: impossible de mettre de côté ") + m_path);
            OutputJournal::Remove(m_entry);
            m_aside.clear();
            m_ready = false;
            return;
        }
    }
    // The new file is made here, empty, for the writer to fill (ffmpeg's -y
    // and the movie writer keep the file they find): the journal then knows it
    // by its inode, and never takes another program's file of that name for it.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        trace(QStringLiteral("OutputGuard :: ") + m_path + QStringLiteral(" n'a pas pu être créé d'avance"));
        return;
    }
    if (const auto made = OutputJournal::FileIdentity::Of(m_path))
        OutputJournal::Created(m_entry, *made);
    ::close(fd);
}

OutputGuard::~OutputGuard() {
    if (!m_decided)
        Discard();
}

void OutputGuard::Commit() {
    if (m_decided)
        return;
    m_decided = true;
    // Out of the journal first: a program dying in between leaves a hidden
    // older file, never a complete new one taken for incomplete.
    OutputJournal::Remove(m_entry);
    if (!m_aside.isEmpty())
        QFile::remove(m_aside);
}

void OutputGuard::Discard() {
    if (m_decided)
        return;
    m_decided = true;
    if (!m_ready)
        return; // the path holds what was there before: nothing of ours to remove
    QFile::remove(m_path);
    if (!m_aside.isEmpty() && !renameOver(m_aside, m_path))
        trace(QStringLiteral("OutputGuard :: impossible de remettre ") + m_aside + QStringLiteral(" -> ") + m_path);
    OutputJournal::Remove(m_entry);
}

QStringList PassLogFiles(const QString &prefix) {
    QStringList files;
    for (const char *suffix : {"-0.log", "-0.log.temp", "-0.log.mbtree", "-0.log.mbtree.temp"})
        files << prefix + QLatin1String(suffix);
    return files;
}

} // namespace Module1
