// ffmpeg, ffmpeg64 and ffmpegdv beside Vantrelo: accepts the argument forms of
// the older ffmpeg builds, rewrites them for the installed ffmpeg and becomes
// that ffmpeg (same process, so stopping the run stops ffmpeg).

#include "codecs_cache.h"
#include "codecs_report.h"
#include "legacy_rewrite.h"
#include "real_tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

void say(const std::string &line) { std::fprintf(stderr, "adaptateur ffmpeg : %s\n", line.c_str()); }

// The report kept in the cache when it still fits the real ffmpeg and this
// adapter, else made from the two listings (run at the same time) and kept.
int printCodecs(const std::string &real, const std::string &self) {
    const std::string key = LegacyFfmpeg::codecsCacheKey(real, self);
    const std::string folder = LegacyFfmpeg::codecsCacheFolder();
    const std::string file = key.empty() || folder.empty() ? std::string() : LegacyFfmpeg::codecsCacheFile(folder, real);
    std::optional<std::string> report;
    if (!file.empty())
        report = LegacyFfmpeg::readCachedReport(file, key);
    if (!report) {
        std::vector<std::string> listings;
        const std::vector<int> codes = LegacyFfmpeg::runCaptureTogether(
            real, {{"-hide_banner", "-encoders"}, {"-hide_banner", "-decoders"}}, listings);
        if (codes[0] != 0 || codes[1] != 0) {
            say("la liste des codecs de " + real + " n'a pas pu être lue");
            return 1;
        }
        report = LegacyFfmpeg::codecsReport(listings[0], listings[1]);
        // A cache that cannot be written only costs the next run its listings.
        if (!file.empty())
            LegacyFfmpeg::writeCachedReport(file, key, *report);
    }
    std::fwrite(report->data(), 1, report->size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);

    // Never ourselves, nor an adapter that started us (a copy rather than a link).
    std::vector<std::string> excluded{LegacyFfmpeg::selfPath()};
    if (const char *caller = std::getenv("VANTRELO_FFMPEG_ADAPTER"); caller && *caller)
        excluded.emplace_back(caller);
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

    std::vector<char *> v;
    v.push_back(const_cast<char *>(real.c_str()));
    v.push_back(const_cast<char *>("-nostdin"));
    for (const std::string &a : rewritten.args)
        v.push_back(const_cast<char *>(a.c_str()));
    v.push_back(nullptr);
    setenv("VANTRELO_FFMPEG_ADAPTER", excluded.front().c_str(), 1);
    execv(real.c_str(), v.data());
    say("impossible de lancer " + real + " : " + std::strerror(errno));
    return 127;
}
