#include "engine/outputjournal.h"

#include "core/trace.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <cstdio>

namespace Module1::OutputJournal {

namespace {

const QString kOutput = QStringLiteral("sortie");
const QString kAside = QStringLiteral("ancienne");

QString folder() {
    return Framework::SpecialFolder::Preferences() + QStringLiteral("/sorties en cours");
}

// "<pid>-<start time>.json": the program it belongs to, so that one still
// running is told from one that died.
QString ownJournal() {
    return folder() + QLatin1Char('/') + Framework::OwnerMark().replace(QLatin1Char(':'), QLatin1Char('-')) +
           QStringLiteral(".json");
}

struct Entry {
    QString path;
    QString aside;
};

struct Journal {
    QMutex mutex;
    QMap<int, Entry> entries;
    int next = 1;
    bool warned = false;
};

Journal &journal() {
    static Journal j;
    return j;
}

// Written whole each time (a handful of entries): a program that dies while
// writing leaves the previous journal.
void save(Journal &j) {
    const QString path = ownJournal();
    if (j.entries.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QJsonArray list;
    for (const Entry &e : std::as_const(j.entries))
        list.append(QJsonObject{{kOutput, e.path}, {kAside, e.aside}});
    QDir().mkpath(folder());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(list).toJson()) < 0 || !file.commit()) {
        if (!j.warned)
            trace(QStringLiteral("OutputJournal :: impossible d'écrire ") + path);
        j.warned = true;
    }
}

bool stillRuns(const QString &journalName) {
    const QStringList parts = QFileInfo(journalName).completeBaseName().split(QLatin1Char('-'));
    return parts.size() == 2 && !parts[1].isEmpty() && Framework::ProcessStartTime(parts[0].toLongLong()) == parts[1];
}

bool renameOver(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

int Add(const QString &path, const QString &aside) {
    Journal &j = journal();
    QMutexLocker lock(&j.mutex);
    const int entry = j.next++;
    j.entries.insert(entry, {QFileInfo(path).absoluteFilePath(), aside.isEmpty() ? QString() : QFileInfo(aside).absoluteFilePath()});
    save(j);
    return entry;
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
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        if (info.absoluteFilePath() == ownJournal() || stillRuns(info.fileName()))
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
        file.close();
        for (const QJsonValue &value : list) {
            const QString path = value[kOutput].toString();
            const QString aside = value[kAside].toString();
            if (path.isEmpty())
                continue;
            if (!aside.isEmpty() && QFileInfo(aside).isFile()) {
                if (renameOver(aside, path))
                    done << QStringLiteral("remis en place : ") + path;
                else
                    done << QStringLiteral("impossible de remettre en place ") + path + QStringLiteral(" (conservé sous ") +
                                aside + QLatin1Char(')');
            } else if (aside.isEmpty() && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
                if (QFile::remove(path))
                    done << QStringLiteral("fichier incomplet supprimé : ") + path;
            }
        }
        QFile::remove(info.absoluteFilePath());
    }
    for (const QString &line : std::as_const(done))
        trace(QStringLiteral("Sorties d'une session interrompue :: ") + line);
    return done;
}

} // namespace Module1::OutputJournal
