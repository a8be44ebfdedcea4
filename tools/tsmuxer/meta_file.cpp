#include "meta_file.h"
#include "text_util.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace TsMuxer {
namespace {

using ToolText::trimmed;

std::string lower(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits a track line at the commas that stand outside double quotes.
std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(trimmed(current));
            current.clear();
        } else {
            current += c;
        }
    }
    out.push_back(trimmed(current));
    return out;
}

std::string unquoted(const std::string &s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// Audio that an MPEG transport stream carries as it is.
bool fitsTransportStream(const std::string &codec) {
    static const std::set<std::string> codecs = {"mp1", "mp2", "mp3", "aac", "aac_latm", "ac3",
                                                 "eac3", "dts", "truehd", "opus", "pcm_bluray"};
    return codecs.count(codec) > 0;
}

bool endsWith(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

char Track::kind() const {
    if (codec.rfind("V_", 0) == 0)
        return 'v';
    if (codec.rfind("A_", 0) == 0)
        return 'a';
    if (codec.rfind("S_", 0) == 0)
        return 's';
    return 0;
}

std::optional<int> Track::trackId() const {
    for (const auto &[key, value] : items) {
        if (lower(key) != "track")
            continue;
        char *end = nullptr;
        const long id = std::strtol(value.c_str(), &end, 10);
        if (end != value.c_str() && *end == '\0' && id >= 0)
            return static_cast<int>(id);
    }
    return std::nullopt;
}

std::optional<Meta> parseMeta(const std::string &text, std::string &error) {
    Meta meta;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("MUXOPT", 0) == 0) {
            std::istringstream words(line.substr(6));
            std::string w;
            while (words >> w)
                meta.muxOptions.push_back(w);
            continue;
        }
        const std::vector<std::string> f = fields(line);
        Track t;
        t.codec = f[0];
        if (f.size() < 2 || t.kind() == 0 || f[1].size() < 2 || f[1].front() != '"' || f[1].back() != '"') {
            error = "ligne " + std::to_string(number) + " illisible : " + line;
            return std::nullopt;
        }
        t.source = unquoted(f[1]);
        for (std::size_t i = 2; i < f.size(); ++i) {
            if (f[i].empty())
                continue;
            const auto eq = f[i].find('=');
            if (eq == std::string::npos)
                t.items.emplace_back(f[i], std::string());
            else
                t.items.emplace_back(trimmed(f[i].substr(0, eq)), trimmed(f[i].substr(eq + 1)));
        }
        meta.tracks.push_back(std::move(t));
    }
    if (meta.tracks.empty()) {
        error = "aucune piste dans le fichier de commande";
        return std::nullopt;
    }
    return meta;
}

std::vector<SourceStream> parseProbe(const std::string &listing) {
    std::vector<SourceStream> out;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty())
            continue;
        SourceStream s;
        bool indexed = false;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            const auto eq = part.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = part.substr(0, eq);
            const std::string value = part.substr(eq + 1);
            if (key == "index") {
                s.index = std::atoi(value.c_str());
                indexed = true;
            } else if (key == "id") {
                char *end = nullptr;
                const long id = std::strtol(value.c_str(), &end, 0);
                s.id = (end != value.c_str() && *end == '\0') ? static_cast<int>(id) : -1;
            } else if (key == "codec_type") {
                s.type = value;
            } else if (key == "codec_name") {
                s.codec = value;
            }
        }
        // Streams listed again under their program count once.
        if (indexed && std::none_of(out.begin(), out.end(), [&](const SourceStream &o) { return o.index == s.index; }))
            out.push_back(s);
    }
    return out;
}

Plan planMux(const Meta &meta, const std::map<std::string, std::vector<SourceStream>> &streams,
             const std::string &output, const std::string &partialPath) {
    Plan plan;
    plan.args = {"-hide_banner", "-nostdin", "-loglevel", "warning", "-y"};

    // Variable bitrate muxing is what ffmpeg does; the rest has no equivalent.
    for (const std::string &o : meta.muxOptions)
        if (o != "--vbr")
            plan.notes.push_back("option ignorée : " + o);

    std::vector<std::string> sources;
    for (const Track &t : meta.tracks)
        if (std::find(sources.begin(), sources.end(), t.source) == sources.end())
            sources.push_back(t.source);
    for (const std::string &s : sources) {
        plan.args.push_back("-i");
        plan.args.push_back(s);
    }

    std::vector<std::string> streamOptions;
    std::set<std::pair<std::size_t, int>> used;  // (source, stream index)
    int outIndex = 0;
    for (const Track &t : meta.tracks) {
        const std::size_t input = static_cast<std::size_t>(std::find(sources.begin(), sources.end(), t.source) - sources.begin());
        const auto found = streams.find(t.source);
        const std::vector<SourceStream> none;
        const std::vector<SourceStream> &list = found == streams.end() ? none : found->second;
        const std::string wanted = t.kind() == 'v' ? "video" : t.kind() == 'a' ? "audio" : "subtitle";
        const std::optional<int> id = t.trackId();

        auto firstFree = [&](bool byId) -> const SourceStream * {
            for (const SourceStream &s : list)
                if (!used.count({input, s.index}) && (byId ? s.id == *id : s.type == wanted))
                    return &s;
            return nullptr;
        };
        const std::string label = t.codec + (id ? " (track=" + std::to_string(*id) + ")" : std::string());
        const SourceStream *stream = firstFree(id.has_value());
        // A source without PIDs (Matroska, or a track number mediainfo gave
        // for another numbering): its tracks are taken by kind, in order.
        if (!stream && id && std::none_of(list.begin(), list.end(), [&](const SourceStream &s) { return s.id == *id; })) {
            stream = firstFree(false);
            if (stream)
                plan.notes.push_back("piste " + label + " : aucun flux de ce numéro dans " + t.source +
                                     ", flux " + std::to_string(stream->index) + " pris");
        }
        if (!stream) {
            if (t.kind() == 'v') {
                plan.error = "piste vidéo " + label + " absente de " + t.source;
                return plan;
            }
            plan.notes.push_back("piste " + label + " absente de " + t.source + " : ignorée");
            continue;
        }
        used.insert({input, stream->index});
        const std::string o = std::to_string(outIndex);
        plan.args.push_back("-map");
        plan.args.push_back(std::to_string(input) + ":" + std::to_string(stream->index));
        if (t.kind() == 'a' && !fitsTransportStream(stream->codec)) {
            plan.notes.push_back("piste " + label + " (" + stream->codec + ") convertie en AC-3");
            streamOptions.insert(streamOptions.end(), {"-c:" + o, "ac3"});
        }
        // PIDs below 16 are reserved in a transport stream.
        const int pid = id ? *id : -1;
        if (pid >= 16 && pid <= 8190)
            streamOptions.insert(streamOptions.end(), {"-streamid", o + ":" + std::to_string(pid)});
        for (const auto &[key, value] : t.items) {
            const std::string k = lower(key);
            if (k == "track" || (k == "ar" && lower(value) == "as source"))
                continue;
            if (k == "lang" && !value.empty()) {
                streamOptions.insert(streamOptions.end(), {"-metadata:s:" + o, "language=" + value});
                continue;
            }
            plan.notes.push_back("piste " + label + " : " + key + (value.empty() ? "" : "=" + value) +
                                 " ignoré (flux copié tel quel)");
        }
        ++outIndex;
    }
    if (outIndex == 0) {
        plan.error = "aucune piste à multiplexer";
        return plan;
    }
    plan.args.push_back("-c");
    plan.args.push_back("copy");
    plan.args.insert(plan.args.end(), streamOptions.begin(), streamOptions.end());
    plan.args.push_back("-f");
    plan.args.push_back("mpegts");
    const std::string out = lower(output);
    if (endsWith(out, ".m2ts") || endsWith(out, ".mts")) {
        plan.args.push_back("-mpegts_m2ts_mode");
        plan.args.push_back("1");
    }
    plan.args.push_back(partialPath);
    return plan;
}

} // namespace TsMuxer
