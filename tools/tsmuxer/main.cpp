// tsMuxeR beside Vantrelo: reads the pre-mux ".meta" control file and copies
// the tracks it names into an MPEG transport stream with the real ffmpeg,
// keeping their PIDs. Run as: tsMuxeR "<file>.meta" "<out>.ts".
// On any failure it exits non-zero and leaves no output behind.

#include "codecs_cache.h"
#include "codecs_report.h"
#include "legacy_rewrite.h"
#include "meta_file.h"
#include "output_watch.h"
#include "real_tool.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void say(const std::string &line) {
    std::fprintf(stdout, "tsMuxeR : %s\n", line.c_str());
    // ffmpeg writes to the same standard output from its own process. Without the flush, lines
    // buffered here could appear after its output when that goes to a pipe or file.
    std::fflush(stdout);
}

bool isFile(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Two names of one file (links included).
bool sameFile(const std::string &a, const std::string &b) {
    struct stat sa {}, sb {};
    // An output that does not exist yet fails its stat and counts as a different file, which is
    // the usual case.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage : tsMuxeR <fichier.meta> <sortie.ts|sortie.m2ts>\n");
        return 2;
    }
    const std::string metaPath = argv[1];
    const std::string output = argv[2];

    std::ifstream in(metaPath, std::ios::binary);
    if (!in) {
        say("fichier de commande illisible : " + metaPath);
        return 1;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, and parseMeta then reports that no track is named.
    text << in.rdbuf();
    std::string error;
    const auto meta = TsMuxer::parseMeta(text.str(), error);
    if (!meta) {
        say(metaPath + " : " + error);
        return 1;
    }

    const std::string self = LegacyFfmpeg::selfPath();
    // The ffmpeg beside this program is the adapter, so it is excluded from the search together
    // with this program itself. The path is empty when no such file exists.
    const std::string adapter = LegacyFfmpeg::canonicalPath(LegacyFfmpeg::folderOf(self) + "/ffmpeg");
    const std::string ffmpeg = LegacyFfmpeg::findRealFfmpeg({self, adapter});
    const std::string ffprobe = ffmpeg.empty() ? std::string() : LegacyFfmpeg::findFfprobe(ffmpeg);
    if (ffmpeg.empty() || ffprobe.empty()) {
        say("ffmpeg ou ffprobe introuvable (réglage VANTRELO_FFMPEG ou PATH)");
        return 127;
    }

    // The sources are read as local media only, like every input of the adapter.
    const std::string demuxers =
        LegacyFfmpeg::cachedListing("demuxers", ffmpeg, adapter.empty() ? self : adapter, {{"-hide_banner", "-demuxers"}},
                                    [](const std::vector<std::string> &o) { return LegacyFfmpeg::localDemuxers(o[0]); })
            .value_or(std::string());
    std::map<std::string, std::vector<TsMuxer::SourceStream>> streams;
    for (const TsMuxer::Track &t : meta->tracks) {
        // Several tracks often name one source; it is checked and probed only once.
        if (streams.count(t.source))
            continue;
        if (!isFile(t.source)) {
            say("fichier source introuvable : " + t.source);
            return 1;
        }
        // This has to be refused before the run, because the final rename would put the new file
        // in place of the source.
        if (sameFile(t.source, output)) {
            say("la sortie " + output + " est le fichier source lui-même : refusé");
            return 1;
        }
        std::vector<std::string> probeArgs{"-v", "error", "-show_entries", "stream=index,codec_name,codec_type,id",
                                           "-of", "compact=p=0", "-protocol_whitelist", std::string(LegacyFfmpeg::kLocalProtocols)};
        if (!demuxers.empty())
            probeArgs.insert(probeArgs.end(), {"-format_whitelist", demuxers});
        probeArgs.push_back(t.source);
        std::string listing;
        const int code = LegacyFfmpeg::runCapture(ffprobe, probeArgs, listing);
        streams[t.source] = TsMuxer::parseProbe(listing);
        // A probe that succeeds but lists no stream is refused too, since no track could be
        // matched to it.
        if (code != 0 || streams[t.source].empty()) {
            say("source illisible : " + t.source);
            return 1;
        }
    }

    // Written under a temporary name beside the output, renamed when complete.
    const std::string partial = output + ".partial-" + std::to_string(getpid());
    // The plan needs both names: the extension of output decides the framing, while ffmpeg writes
    // to partial.
    const TsMuxer::Plan plan = TsMuxer::planMux(*meta, streams, output, partial);
    // Notes come out before the error, so the user also sees what was ignored on the way to it.
    for (const std::string &note : plan.notes)
        say(note);
    if (!plan.error.empty()) {
        say(plan.error);
        return 1;
    }

    // ffmpeg ends with 0 even when the disk filled before it wrote its last bytes.
    std::vector<std::string> sources;
    for (const auto &[source, list] : streams)
        sources.push_back(source);
    LegacyFfmpeg::OutputWatch watch({partial}, sources);
    const int code = LegacyFfmpeg::runForwarding(ffmpeg, LegacyFfmpeg::guardInputs(plan.args, demuxers), &watch);
    struct stat st {};
    const bool written = stat(partial.c_str(), &st) == 0 && st.st_size > 0;
    // The exit code alone does not decide: a stop request, a missing or empty file, or a write
    // failure seen by the watch also discards the result. A vanished owner needs no test of its
    // own, as runForwarding then returns 128 + signal or -1.
    if (code != 0 || LegacyFfmpeg::wasStopped() || !written || watch.outputFailed()) {
        std::remove(partial.c_str());
        // The stop is tested first because it usually brings a non-zero code as well, which would
        // otherwise be reported as a failed mux.
        say(LegacyFfmpeg::wasStopped() || LegacyFfmpeg::ownerGone() ? "arrêté, rien n'est écrit"
            : watch.outputFailed()     ? "la sortie n'a pas pu être écrite entièrement (disque plein ?), rien n'est écrit"
                                       : "le multiplexage a échoué (code " + std::to_string(code) + "), rien n'est écrit");
        return 1;
    }
    // Both names are in one folder, so the rename replaces an older output in a single step; until
    // then that older file stays untouched.
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        say("impossible d'écrire " + output);
        return 1;
    }
    say("écrit : " + output);
    return 0;
}
