#include "engine/outputjournal.h"

#include "core/trace.h"
#include "framework/filelock.h"
#include "framework/specialfolders.h"
#include "framework/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Module1::OutputJournal {

namespace {

const QString kOutput = QStringLiteral("sortie");
const QString kAside = QStringLiteral("ancienne");
const QString kOutputId = QStringLiteral("sortie_id");
const QString kAsideId = QStringLiteral("ancienne_id");
const QString kJournalSuffix = QStringLiteral(".json");
const QString kLockSuffix = QStringLiteral(".verrou");

QString folder() {
    return Framework::SpecialFolder::Preferences() + QStringLiteral("/sorties en cours");
}

// A name of its own for this program's journal: unique also between
// machines that share the home folder.
const QString &ownName() {
    static const QString name = QUuid::createUuid().toString(QUuid::Id128);
    return name;
}

QString ownJournal() {
    return folder() + QLatin1Char('/') + ownName() + kJournalSuffix;
}

QString ownLock() {
    return folder() + QLatin1Char('/') + ownName() + kLockSuffix;
}

// Texts, as JSON numbers would round 64-bit values.
QString identityText(const FileIdentity &id) {
    return QStringLiteral("%1:%2:%3:%4:%5").arg(id.device).arg(id.inode).arg(id.size).arg(id.modified).arg(id.born);
}

std::optional<FileIdentity> identityFromText(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 5)
        return std::nullopt;
    bool ok[5] = {};
    FileIdentity id;
    id.device = parts[0].toULongLong(&ok[0]);
    id.inode = parts[1].toULongLong(&ok[1]);
    id.size = parts[2].toLongLong(&ok[2]);
    id.modified = parts[3].toLongLong(&ok[3]);
    id.born = parts[4].toLongLong(&ok[4]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]))
        return std::nullopt;
    return id;
}

struct Entry {
    QString path;
    QString aside;
    std::optional<FileIdentity> made;  // the new file, once made
    std::optional<FileIdentity> older; // the older file set aside
};

struct Journal {
    QMutex mutex;
    QMap<int, Entry> entries;
    int next = 1;
    bool warned = false;
    // Held from the first entry until the program ends: it tells others
    // that the journal's program runs.
    Framework::FileLock lock;

    ~Journal() {
        // Ended with nothing undecided: nothing of the journal stays behind.
        if (entries.isEmpty() && lock.IsTaken())
            lock.RemoveAndRelease();
    }
};

Journal &journal() {
    static Journal j;
    return j;
}

void warnOnce(Journal &j, const QString &why) {
    if (!j.warned)
        trace(QStringLiteral("OutputJournal :: ") + why);
    j.warned = true;
}

// Written whole each time (a handful of entries): a program that dies while
// writing leaves the previous journal.
void save(Journal &j) {
    const QString path = ownJournal();
    if (j.entries.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(folder());
    // The lock first: a journal never stands without the proof that its
    // program runs (the Preferences folder may have changed since).
    if (!j.lock.IsTaken() || j.lock.Path() != ownLock()) {
        if (j.lock.Hold(ownLock()) != Framework::FileLock::Taken)
            warnOnce(j, QStringLiteral("verrou impossible sur ") + ownLock());
    }
    QJsonArray list;
    for (const Entry &e : std::as_const(j.entries)) {
        QJsonObject o{{kOutput, e.path}, {kAside, e.aside}};
        if (e.made)
            o.insert(kOutputId, identityText(*e.made));
        if (e.older)
            o.insert(kAsideId, identityText(*e.older));
        list.append(o);
    }
    QString why;
    if (!Framework::WriteWholeFile(path, QJsonDocument(list).toJson(), &why))
        warnOnce(j, QStringLiteral("impossible d'écrire ") + path + QStringLiteral(" : ") + why);
}

bool renameOver(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts from at to only while nothing stands at to.
bool renameToFree(const QString &from, const QString &to) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                       RENAME_NOREPLACE) == 0;
}

// One entry of a program that is gone: what it left, put right when it is
// surely what the program left; one line said for each file.
void recoverEntry(const QJsonObject &value, QStringList &done) {
    const QString path = value[kOutput].toString();
    const QString aside = value[kAside].toString();
    if (path.isEmpty())
        return;
    const std::optional<FileIdentity> made = identityFromText(value[kOutputId].toString());
    const std::optional<FileIdentity> older = identityFromText(value[kAsideId].toString());
    const std::optional<FileIdentity> atPath = FileIdentity::Of(path);
    const bool pathIsOurs = made && atPath && atPath->sameFile(*made);
    // What another program (another copy of this one) wrote there since is
    // not ours to remove nor to replace.
    const bool pathIsAnothers = atPath && !pathIsOurs && !(older && atPath->sameFile(*older));

    if (!aside.isEmpty()) {
        const std::optional<FileIdentity> atAside = FileIdentity::Of(aside);
        const bool asideIsOurs = older && atAside && *atAside == *older;
        if (asideIsOurs && pathIsOurs) {
            if (renameOver(aside, path))
                done << QStringLiteral("remis en place : ") + path;
            else
                done << QStringLiteral("impossible de remettre en place ") + path + QStringLiteral(" (conservé sous ") +
                            aside + QLatin1Char(')');
        } else if (asideIsOurs && !atPath) {
            if (renameToFree(aside, path))
                done << QStringLiteral("remis en place : ") + path;
            else
                done << QStringLiteral("impossible de remettre en place ") + path + QStringLiteral(" (conservé sous ") +
                            aside + QLatin1Char(')');
        } else if (asideIsOurs && pathIsAnothers) {
            done << path + (made ? QStringLiteral(" a été écrit depuis par un autre programme")
                                 : QStringLiteral(" n'a pas pu être reconnu")) +
                        QStringLiteral(" : laissé tel quel, l'ancienne version est conservée sous ") + aside;
        } else if (atAside && !asideIsOurs) {
            done << aside + QStringLiteral(" a changé depuis : laissé tel quel");
        } else if (pathIsOurs && QFile::remove(path)) {
            // The older file is gone (removed by hand): the new one is incomplete all the same.
            done << QStringLiteral("fichier incomplet supprimé : ") + path;
        }
        return;
    }
    if (pathIsOurs) {
        if (QFile::remove(path))
            done << QStringLiteral("fichier incomplet supprimé : ") + path;
    } else if (atPath && made) {
        done << path + QStringLiteral(" a été écrit depuis par un autre programme : laissé tel quel");
    } else if (atPath) {
        done << path + QStringLiteral(" peut être incomplet (son écriture n'a pas été suivie) : laissé tel quel");
    }
}

} // namespace

std::optional<FileIdentity> FileIdentity::Of(const QString &path) {
    struct statx st {};
    if (path.isEmpty() || ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                                  STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const struct statx_timestamp &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    FileIdentity id;
    id.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    id.inode = st.stx_ino;
    id.size = qint64(st.stx_size);
    id.modified = nanoseconds(st.stx_mtime);
    id.born = (st.stx_mask & STATX_BTIME) ? nanoseconds(st.stx_btime) : 0;
    return id;
}

int Add(const QString &path, const QString &aside, const std::optional<FileIdentity> &older) {
    Journal &j = journal();
    QMutexLocker lock(&j.mutex);
    const int entry = j.next++;
    Entry e;
    e.path = QFileInfo(path).absoluteFilePath();
    if (!aside.isEmpty()) {
        e.aside = QFileInfo(aside).absoluteFilePath();
        e.older = older;
    }
    j.entries.insert(entry, e);
    save(j);
    return entry;
}

void Created(int entry, const FileIdentity &made) {
    Journal &j = journal();
    QMutexLocker lock(&j.mutex);
    const auto found = j.entries.find(entry);
    if (found == j.entries.end())
        return;
    found->made = made;
    save(j);
}

void Remove(int entry) {
    Journal &j = journal();
    QMutexLocker lock(&j.mutex);
    if (j.entries.remove(entry) > 0)
        save(j);
}

QStringList RecoverAbandoned() {
    QStringList done;
    const QDir dir(folder());
    for (const QFileInfo &info : dir.entryInfoList({QLatin1Char('*') + kJournalSuffix}, QDir::Files | QDir::System)) {
        const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        if (info.absoluteFilePath() == ownJournal())
            continue;
        Framework::FileLock lock;
        const Framework::FileLock::Outcome outcome = lock.Take(stem + kLockSuffix);
        if (outcome == Framework::FileLock::Held)
            continue; // its program runs
        if (outcome != Framework::FileLock::Taken) {
            done << QStringLiteral("journal sans verrou utilisable, laissé en place : ") + info.absoluteFilePath();
            continue;
        }
        const Framework::WholeFile file = Framework::ReadWholeFile(info.absoluteFilePath());
        if (!file.ok()) {
            done << QStringLiteral("journal illisible, laissé en place : ") + info.absoluteFilePath() +
                        QStringLiteral(" (") + file.error + QLatin1Char(')');
            continue;
        }
        for (const QJsonValue &value : QJsonDocument::fromJson(file.bytes).array())
            recoverEntry(value.toObject(), done);
        QFile::remove(info.absoluteFilePath());
        lock.RemoveAndRelease();
    }
    // The locks of programs that ended with nothing undecided and could not
    // say so (killed between two runs).
    for (const QFileInfo &info : dir.entryInfoList({QLatin1Char('*') + kLockSuffix}, QDir::Files)) {
        const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        if (QFileInfo::exists(stem + kJournalSuffix))
            continue;
        Framework::FileLock lock;
        if (lock.Take(info.absoluteFilePath()) == Framework::FileLock::Taken)
            lock.RemoveAndRelease();
    }
    return done;
}

} // namespace Module1::OutputJournal
