#pragma once
// Finding the command-line programs beside the executable and the short
// synchronous runs of mediainfo and ffmpeg.

#include <QString>
#include <QStringList>
#include <optional>

namespace Module1 {

// Where a program is looked for when it is not beside the executable: empty,
// so the bare name is left to the shell's program search (mediainfo,
// dvdauthor and mkisofs come from the system).
QString FallbackToolFolder();

// The shell path of a program, ready to stand unquoted as the first word of a
// command line. "ffmpeg" (any case) becomes "ffmpeg64" when the preference
// "compresseur" is 1. The last item of the executable's folder whose name
// matches (ignoring case) wins; without one, FallbackToolFolder() + name.
QString get_cmd_soft(const QString &name);

// "mediainfo", or "mediainfo_" + the preference "mediainfo" when it is numeric.
QString Get_mediainfo_EXE();

// Everything mediainfo prints for one file with an "--Inform=" template
// (e.g. "General;%Duration%"), line ends included. The path is the file's
// plain path; a path already quoted for the shell is taken as it is.
QString get_mediainfo(const QString &path, const QString &templ);

// The command line that runs the chosen mediainfo with options (already
// quoted where they need it) on a file, its path quoted as get_mediainfo does.
QString MediainfoCommand(const QString &options, const QString &path);

// Answers of mediainfo already read for a file (as part of a wider query):
// while an object lives, get_mediainfo gives them on its thread without
// running mediainfo again for the same answer.
class KnownMediainfo {
public:
    KnownMediainfo();
    ~KnownMediainfo();
    KnownMediainfo(const KnownMediainfo &) = delete;
    KnownMediainfo &operator=(const KnownMediainfo &) = delete;
    void add(const QString &path, const QString &templ, const QString &answer);
    // The answer known on this thread, or nothing.
    static std::optional<QString> find(const QString &path, const QString &templ);

private:
    QList<QStringList> m_answers; // path, template, answer
    KnownMediainfo *m_previous;
};

// How the current ffmpeg is asked for its "-codecs" report, and the identity
// (program file, size, dates) under which its answer is kept for the run;
// an empty identity is never kept.
struct CodecsQuery {
    QString program; // the shell path of ffmpeg
    QString identity;
    QString CommandLine() const { return program + QStringLiteral(" -codecs"); }
};
CodecsQuery CodecsQueryNow();
// The report kept for that ffmpeg, if it was read already.
std::optional<QString> KeptCodecsReport(const CodecsQuery &query);
// Keeps a report read for that ffmpeg (by whoever ran the query).
void KeepCodecsReport(const CodecsQuery &query, const QString &report);

// The encoders of the installed ffmpeg of one kind ("EV" video, "EA" audio):
// element 0 is empty, then the codec names in the report's order. No list
// when ffmpeg could not be run.
std::optional<QStringList> get_ffmpeg_format(const QString &kind);

// An ffmpeg argument text with every encoder the installed ffmpeg lacks
// replaced by a built-in one (libxvid, libx264, libmp3lame, libfaac). Text
// between double quotes (file paths) is never touched.
QString find_codec(const QString &arguments);

// The substitution on given encoder lists, without running ffmpeg.
QString find_codec(const QString &arguments, const QStringList &audioEncoders, const QStringList &videoEncoders);

// The encoder list that a "-codecs" report gives for one kind: the empty
// element 0, then the codec names.
QStringList ParseCodecs(const QString &report, const QString &kind);

} // namespace Module1
