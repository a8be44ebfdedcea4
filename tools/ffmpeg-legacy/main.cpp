// ffmpeg, ffmpeg64 and ffmpegdv beside Vantrelo: accepts the argument forms of
// the older ffmpeg builds, rewrites them for the installed ffmpeg and runs
// that ffmpeg as its child: a stop request reaches it, its output passes
// through, and a run whose output could not be written or closed ends in
// failure even where ffmpeg itself reports success.

#include "codecs_cache.h"
#include "codecs_report.h"
#include "legacy_rewrite.h"
#include "output_watch.h"
#include "real_tool.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

void say(const std::string &line) { std::fprintf(stderr, "adaptateur ffmpeg : %s\n", line.c_str()); }

int printCodecs(const std::string &real, const std::string &self) {
    const auto report = LegacyFfmpeg::cachedListing("codecs", real, self, {{"-hide_banner", "-encoders"}, {"-hide_banner", "-decoders"}},
                               [](const std::vector<std::string> &o) { return LegacyFfmpeg::codecsReport(o[0], o[1]); });
    if (!report) {
        say("la liste des codecs de " + real + " n'a pas pu être lue");
        return 1;
    }
    std::fwrite(report->data(), 1, report->size(), stdout);
    return 0;
}

// The adapters that led to this one, a colon between each (none when started
// by the application itself).
std::vector<std::string> callers() {
    std::vector<std::string> list;
    const char *chain = std::getenv("VANTRELO_FFMPEG_ADAPTER");
    for (std::string rest = chain ? chain : ""; !rest.empty();) {
        const auto colon = rest.find(':');
        if (colon != 0)
            list.push_back(rest.substr(0, colon));
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    }
    return list;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);

    // Never ourselves, a copy of ourselves, nor an adapter that started us.
    std::vector<std::string> excluded{LegacyFfmpeg::selfPath()};
    const std::vector<std::string> chain = callers();
    excluded.insert(excluded.end(), chain.begin(), chain.end());
    const std::string real = LegacyFfmpeg::findRealFfmpeg(excluded);
    if (real.empty()) {
        say("aucun ffmpeg trouvé (ni le réglage VANTRELO_FFMPEG ni un ffmpeg dans le PATH)");
        return 127;
    }

    if (LegacyFfmpeg::asksForCodecs(args))
        return printCodecs(real, excluded.front());

    const LegacyFfmpeg::Rewrite rewritten = LegacyFfmpeg::rewrite(args);
    for (const std::string &note : rewritten.notes)
        say(note);
    if (!rewritten.error.empty()) {
        say(rewritten.error);
        return 1;
    }

    // Inputs read local media only: no network, no playlist or list file
    // opening other files. The demuxers that do are left out of those ffmpeg
    // may choose by itself.
    std::string demuxers;
    if (LegacyFfmpeg::hasProbedInput(rewritten.args))
        demuxers = LegacyFfmpeg::cachedListing("demuxers", real, excluded.front(), {{"-hide_banner", "-demuxers"}},
                          [](const std::vector<std::string> &o) { return LegacyFfmpeg::localDemuxers(o[0]); })
                       .value_or(std::string());
    std::vector<std::string> command{"-nostdin"};
    for (const std::string &a : LegacyFfmpeg::guardInputs(rewritten.args, demuxers))
        command.push_back(a);

    std::string marks;
    for (const std::string &e : excluded)
        marks += (marks.empty() ? "" : ":") + e;
    setenv("VANTRELO_FFMPEG_ADAPTER", marks.c_str(), 1);
    LegacyFfmpeg::OutputWatch watch(LegacyFfmpeg::outputFiles(rewritten.args), LegacyFfmpeg::inputFiles(rewritten.args));
    const int code = LegacyFfmpeg::runForwarding(real, command, &watch);
    if (LegacyFfmpeg::ownerGone()) {
        say("le programme qui a demandé cette conversion s'est arrêté : ffmpeg est arrêté aussi");
        return 137;
    }
    if (code < 0) {
        say("impossible de lancer " + real);
        return 127;
    }
    if (code == 0 && watch.outputFailed()) {
        say("la sortie n'a pas pu être écrite ou fermée entièrement (disque plein ?) : le fichier est incomplet");
        return 1;
    }
    return code;
}
