/*
 * Finds the mediainfo and ffmpeg programs, builds their command lines, runs them and turns what
 * they print into answers. Program lookups go through get_cmd_soft, which prefers an item beside
 * the executable and otherwise leaves a bare name. A mediainfo question is first put to the
 * KnownMediainfo objects alive on the calling thread, and a process is started only when none has
 * the answer. The ffmpeg codec report is shared between threads behind a mutex, keyed by the
 * identity of the program file. Parsed into encoder lists, it decides which encoder names
 * find_codec replaces in an argument text.
 */
#include "core/tools.h"

#include "core/prefs.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/specialfolders.h"
#include "framework/text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

namespace Module1 {

QString FallbackToolFolder() {
    return QString();
}

QString get_cmd_soft(const QString &name) {
    const QString folder = Framework::SpecialFolder::ExecutableFolder();
    QString wanted = name;
    if (name.toLower() == QLatin1String("ffmpeg"))
        wanted = Open_PrefsInteger(QStringLiteral("compresseur")) == 1 ? QStringLiteral("ffmpeg64")
                                                                         : QStringLiteral("ffmpeg");
    QString result;
    const QFileInfoList items = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The loop runs on after a match: names differing only in case can sit side by side, and the
    // last in name order is the one kept. Each match is traced, so the final trace line shows the
    // winner.
    for (const QFileInfo &item : items) {
        if (item.fileName().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        result = Framework::ShellPath(item.absoluteFilePath());
        trace(result + QStringLiteral(" (get_cmd_soft)"));
    }
    if (result.isEmpty()) {
        result = Framework::ShellPath(FallbackToolFolder() + wanted);
        // The system's ffmpeg knows none of the older forms the commands use: say why they may fail.
        for (const char *adapter : {"ffmpeg", "ffmpeg64", "ffmpegdv"})
            if (wanted.compare(QLatin1String(adapter), Qt::CaseInsensitive) == 0)
                trace(QStringLiteral("Aucun adaptateur ") + wanted + QStringLiteral(" à côté de l'exécutable (") + folder +
                      QStringLiteral(") : le ffmpeg du système est utilisé"));
    }
    return result;
}

QString Get_mediainfo_EXE() {
    const QString suffix = Open_Prefs(QStringLiteral("mediainfo"));
    QString name = QStringLiteral("mediainfo");
    // A preference of 070700 gives "mediainfo_070700"; an empty or non-numeric one leaves the
    // plain name.
    if (!suffix.isEmpty() && Framework::Text::IsNumeric(suffix))
        name += QLatin1Char('_') + suffix;
    trace(QStringLiteral("get_mediainfo_ex::") + name);
    return name;
}

// Whether a program named by a tool path exists: a bare name is looked up the
// way the shell will look it up.
static bool toolExists(const QString &toolPath) {
    const QString plain = Framework::FromShellPath(toolPath);
    // A slash means the shell would take the text as a path, so the file itself is checked and the
    // program search is skipped.
    if (plain.contains(QLatin1Char('/')))
        return QFileInfo(plain).isFile();
    return !QStandardPaths::findExecutable(plain).isEmpty();
}

// A path already enclosed the way QuoteForShell encloses it.
static bool isQuotedWord(const QString &text) {
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return false;
    // Undoes the backslash escapes between the outer quotes, then quotes the result again. Only
    // text that comes back identical counts as quoted, so a plain file name that merely begins and
    // ends with a quote is not mistaken for one.
    QString plain;
    const QString inner = text.mid(1, text.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\') && i + 1 < inner.size())
            plain += inner.at(++i);
        else
            plain += c;
    }
    return Framework::QuoteForShell(plain) == text;
}

namespace {
// Head of this thread's chain of live objects, innermost first; each links to the one before it
// through m_previous.
thread_local KnownMediainfo *t_known = nullptr;

QString knownKey(const QString &path) {
    // Makes relative and absolute spellings of a path compare equal. Symbolic links are not
    // resolved, so a file reached through a link has a different key.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace

KnownMediainfo::KnownMediainfo() : m_previous(t_known) {
    t_known = this;
}

// Puts back the head saved at construction. Objects must therefore end in reverse order of
// creation and on the thread that created them, as local variables do; otherwise the chain would
// point at a destroyed object.
KnownMediainfo::~KnownMediainfo() {
    t_known = m_previous;
}

void KnownMediainfo::add(const QString &path, const QString &templ, const QString &answer) {
    m_answers << QStringList{knownKey(path), templ, answer};
}

std::optional<QString> KnownMediainfo::find(const QString &path, const QString &templ) {
    // A path already quoted for the shell would be read as a relative file name starting with a
    // quote, so it is never looked up.
    if (!t_known || path.isEmpty() || path.startsWith(QLatin1Char('"')))
        return std::nullopt;
    const QString key = knownKey(path);
    // Inner objects are asked before outer ones; within one object the first answer added for a
    // path and template wins.
    for (const KnownMediainfo *k = t_known; k; k = k->m_previous)
        for (const QStringList &a : k->m_answers)
            if (a.at(0) == key && a.at(1) == templ)
                return a.at(2);
    return std::nullopt;
}

QString MediainfoCommand(const QString &options, const QString &path) {
    const QString quoted = isQuotedWord(path) ? path : Framework::QuoteForShell(path);
    QString program = get_cmd_soft(Get_mediainfo_EXE());
    // When the version chosen by the preference cannot be found, this fixed one is tried instead.
    // Its own existence is not checked, so a missing program shows up only when the command runs.
    if (!toolExists(program))
        program = get_cmd_soft(QStringLiteral("mediainfo_070700"));
    return program + QLatin1Char(' ') + options + QLatin1Char(' ') + quoted;
}

QString get_mediainfo(const QString &path, const QString &templ) {
    if (const std::optional<QString> known = KnownMediainfo::find(path, templ)) {
        trace(QStringLiteral("get_mediainfo::") + templ + QStringLiteral(" (déjà lu) ") + path);
        trace(QStringLiteral("get_mediainfo::") + *known);
        return *known;
    }
    const QString command = MediainfoCommand(QStringLiteral("--Inform=") + Framework::QuoteForShell(templ), path);
    const QString output = Framework::Shell::Run(command, nullptr, Framework::Shell::kProbeLimitMs);
    trace(QStringLiteral("get_mediainfo::") + command);
    trace(QStringLiteral("get_mediainfo::") + output);
    return output;
}

QStringList ParseCodecs(const QString &report, const QString &kind) {
    // The empty first element is there even when nothing matches, so a list without codecs has
    // size 1, not 0.
    QStringList list{QString()};
    const QStringList lines = report.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // " DEV.LS h264   H.264 / AVC ...": encoding flag, kind, then the name from the ninth character.
        if (line.size() < 4 || line.mid(2, 2).compare(kind, Qt::CaseInsensitive) != 0)
            continue;
        // In " DEV.LS h264   H.264", characters 2 and 3 are "EV" and the text from index 8 is
        // "h264   H.264"; cutting at the first blank leaves "h264".
        const QString name = line.mid(8).trimmed();
        const qsizetype blank = name.indexOf(QLatin1Char(' '));
        list << (blank < 0 ? name : name.left(blank));
    }
    return list;
}

// The reports of "-codecs", kept per program file while that file stays the
// same: a batch asks for the encoder lists at every row, and each ask runs
// the real ffmpeg twice behind the adapter.
namespace {
struct CodecsReports {
    QMutex mutex;
    QHash<QString, QString> byProgram; // program identity -> report
};
CodecsReports &codecsReports() {
    static CodecsReports reports;
    return reports;
}
// The program file's path, size and dates; empty when it is no file of its
// own (a bare name left to the shell's program search is never kept).
QString programIdentity(const QString &shellPath) {
    const QFileInfo file(Framework::FromShellPath(shellPath));
    if (!file.isAbsolute() || !file.isFile())
        return QString();
    // The change time is included because a replaced file can keep its size and modification date.
    // A changed program gets a new key, so its old report is no longer found.
    return file.canonicalFilePath() + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|') +
           QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
           QString::number(file.metadataChangeTime().toMSecsSinceEpoch());
}
} // namespace

CodecsQuery CodecsQueryNow() {
    const QString ffmpeg = get_cmd_soft(QStringLiteral("ffmpeg"));
    return CodecsQuery{ffmpeg, programIdentity(ffmpeg)};
}

std::optional<QString> KeptCodecsReport(const CodecsQuery &query) {
    CodecsReports &kept = codecsReports();
    QMutexLocker lock(&kept.mutex);
    if (query.identity.isEmpty() || !kept.byProgram.contains(query.identity))
        return std::nullopt;
    return kept.byProgram.value(query.identity);
}

void KeepCodecsReport(const CodecsQuery &query, const QString &report) {
    if (query.identity.isEmpty())
        return;
    CodecsReports &kept = codecsReports();
    // The lock covers only the table, never a run of ffmpeg. Two threads may both miss and both
    // run it; the later report then replaces the earlier one.
    QMutexLocker lock(&kept.mutex);
    kept.byProgram.insert(query.identity, report);
}

std::optional<QStringList> get_ffmpeg_format(const QString &kind) {
    trace(QStringLiteral("Debut get_ffmpeg_format(") + kind + QLatin1Char(')'));
    const CodecsQuery query = CodecsQueryNow();
    trace(QStringLiteral("ffmpeg = ") + query.program);
    // Stays 0 when a kept report is used, so that path passes the failure test below.
    int code = 0;
    QString output;
    if (const std::optional<QString> kept = KeptCodecsReport(query)) {
        output = *kept;
    } else {
        output = Framework::Shell::Run(query.CommandLine(), &code, Framework::Shell::kProbeLimitMs);
        // Only a report from a clean exit is kept. One with a positive exit code is still parsed
        // for this call, but the next call runs ffmpeg again.
        if (code == 0)
            KeepCodecsReport(query, output);
    }
    trace(QStringLiteral("result = ") + output);
    if (code < 0)
        return std::nullopt;
    const QStringList list = ParseCodecs(output, kind);
    trace(QStringLiteral("Fin get_ffmpeg_format(") + kind + QLatin1Char(')'));
    return list;
}

// Replaces every occurrence outside double-quoted text, matching exact bytes.
static QString replaceOutsideQuotes(const QString &text, const QString &find, const QString &with) {
    // Unquoted text gathers in run and is replaced when a quote opens or the text ends; quoted
    // text goes straight to out. With libx264 replaced by h264, -vcodec libx264 "libx264.avi"
    // becomes -vcodec h264 "libx264.avi".
    QString out;
    QString run; // current unquoted run
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quoted) {
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                // An escaped character, even a quote, stays part of the word.
                run += c;
                run += text.at(++i);
                continue;
            }
            if (c == QLatin1Char('"')) {
                // Must come before quoted is set: the pending run goes out first, then the quote
                // itself follows it into out.
                out += run.replace(find, with, Qt::CaseSensitive);
                run.clear();
                quoted = true;
            }
            (quoted ? out : run) += c;
        } else {
            out += c;
            // Copies an escaped character together with its backslash, so an escaped quote inside
            // a file name does not end the quoted text.
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                out += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
        }
    }
    out += run.replace(find, with, Qt::CaseSensitive);
    return out;
}

QString find_codec(const QString &arguments, const QStringList &audioEncoders, const QStringList &videoEncoders) {
    struct Substitution {
        const char *encoder;
        bool video;
        const char *replacement;
    };
    static const Substitution table[] = {
        {"libxvid", true, "mpeg4"},
        {"libx264", true, "h264"},
        {"libmp3lame", false, "mp3"},
        {"libfaac", false, "aac -strict experimental"},
    };
    QString text = arguments;
    // Each row works on the result of the rows before it. No replacement contains an encoder name
    // from the table, so nothing is substituted twice.
    for (const Substitution &s : table) {
        const QString encoder = QString::fromLatin1(s.encoder);
        const QStringList &list = s.video ? videoEncoders : audioEncoders;
        if (!list.contains(encoder, Qt::CaseInsensitive))
            text = replaceOutsideQuotes(text, encoder, QString::fromLatin1(s.replacement));
    }
    return text;
}

QString find_codec(const QString &arguments) {
    // A missing list counts as an empty one.
    const QStringList audio = get_ffmpeg_format(QStringLiteral("EA")).value_or(QStringList());
    const QStringList video = get_ffmpeg_format(QStringLiteral("EV")).value_or(QStringList());
    return find_codec(arguments, audio, video);
}

} // namespace Module1
