/*
 * Turns the text of a control file into an ffmpeg argument list without touching files or
 * processes itself. parseMeta yields the tracks, the caller probes each source they name and
 * passes the listing through parseProbe, and planMux then matches tracks to streams. Text errors
 * come back as an empty optional with a reason, while planning errors come back in the plan, whose
 * arguments are usable only when its error is empty. No state is kept between calls.
 */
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
    // The cast matters for bytes above 127, such as those of accented letters: where char is
    // signed they are negative, and tolower is undefined for them.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A track line: the codec, the source between the first double quote and the
// last one (a name may hold double quotes, even an odd number of them), then
// the items, split at commas. False when the line has no such shape.
bool splitTrackLine(const std::string &line, std::string &codec, std::string &source,
                    std::vector<std::string> &items) {
    // For the line V_MPEG-2, "/a/b "c".mpg", track=4113 the codec ends at the first comma, the
    // source becomes /a/b "c".mpg and one item, track=4113, remains.
    const auto comma = line.find(',');
    if (comma == std::string::npos)
        return false;
    codec = trimmed(line.substr(0, comma));
    const std::string rest = trimmed(line.substr(comma + 1));
    const auto close = rest.rfind('"');
    // close == 0 means that the opening quote is the only one. The empty test comes first because
    // front() needs a character.
    if (rest.empty() || rest.front() != '"' || close == 0 || close == std::string::npos)
        return false;
    source = rest.substr(1, close - 1);
    const std::string after = trimmed(rest.substr(close + 1));
    if (!after.empty() && after.front() != ',')
        return false;
    items.clear();
    if (after.empty())
        return true;
    std::istringstream parts(after.substr(1));
    // Two commas in a row give an empty item here, which parseMeta skips.
    for (std::string item; std::getline(parts, item, ',');)
        items.push_back(trimmed(item));
    return true;
}

// The numbers of a track= value: a PID or track number, or mediainfo's
// "stream-substream" form (an MPEG program stream's private audio). The
// number to match is the last one; nothing when the value is no such number
// or one beyond any PID.
std::optional<int> trackNumber(const std::string &value) {
    int last = -1;
    std::istringstream parts(value);
    int count = 0;
    for (std::string part; std::getline(parts, part, '-');) {
        // "189-128" passes with two parts and gives 128, while "1-2-3" is refused at its third
        // part. The limit of five digits keeps stoi from overflowing before the range test.
        if (part.empty() || part.size() > 5 || ++count > 2 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        last = std::stoi(part);
        if (last > 8191)
            return std::nullopt;
    }
    // getline yields no empty part after a final dash, so "189-" would pass as 189 without this
    // test. An empty value has count 0, which is tested first because back() needs a character.
    if (count == 0 || value.back() == '-')
        return std::nullopt;
    return last;
}

// Audio that an MPEG transport stream carries as it is.
bool fitsTransportStream(const std::string &codec) {
    // These are ffprobe's codec names, not the A_ names of the control file. Audio outside the set
    // is converted to AC-3 by planMux.
    static const std::set<std::string> codecs = {"mp1", "mp2", "mp3", "aac", "aac_latm", "ac3",
                                                 "eac3", "dts", "truehd", "opus", "pcm_bluray"};
    return codecs.count(codec) > 0;
}

bool endsWith(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// The prefix test is case-sensitive. parseMeta refuses a line whose kind is 0, so planMux can
// treat whatever is neither video nor audio as a subtitle.
char Track::kind() const {
    if (codec.rfind("V_", 0) == 0)
        return 'v';
    if (codec.rfind("A_", 0) == 0)
        return 'a';
    if (codec.rfind("S_", 0) == 0)
        return 's';
    return 0;
}

// The first track item decides. parseMeta has already refused invalid numbers, so for its tracks
// an empty result means that the line has no track item.
std::optional<int> Track::trackId() const {
    for (const auto &[key, value] : items)
        if (lower(key) == "track")
            return trackNumber(value);
    return std::nullopt;
}

std::optional<Meta> parseMeta(const std::string &text, std::string &error) {
    Meta meta;
    // A name cut at a NUL byte would name another file.
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        error = "ligne " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
                " : caractère nul, fichier de commande refusé";
        return std::nullopt;
    }
    // A byte order mark, as some editors write it.
    std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank lines and comments are counted too, so the number in an error message matches the
        // one an editor shows.
        ++number;
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("MUXOPT", 0) == 0) {
            std::istringstream words(line.substr(6));
            std::string w;
            // Words from several MUXOPT lines add up in one list.
            while (words >> w)
                meta.muxOptions.push_back(w);
            continue;
        }
        Track t;
        std::vector<std::string> f;
        // splitTrackLine has to run first, since it fills the codec and source that the other two
        // tests read.
        if (!splitTrackLine(line, t.codec, t.source, f) || t.kind() == 0 || t.source.empty()) {
            error = "ligne " + std::to_string(number) + " illisible : " + line;
            return std::nullopt;
        }
        for (const std::string &item : f) {
            if (item.empty())
                continue;
            // Only the first equals sign splits, so a value may contain others. An item without
            // one is kept as a flag with an empty value.
            const auto eq = item.find('=');
            if (eq == std::string::npos)
                t.items.emplace_back(item, std::string());
            else
                t.items.emplace_back(trimmed(item.substr(0, eq)), trimmed(item.substr(eq + 1)));
            // A bare "track" is refused here as well, because its empty value holds no number.
            if (lower(t.items.back().first) == "track" && !trackNumber(t.items.back().second)) {
                error = "ligne " + std::to_string(number) + " : numéro de piste invalide : " + t.items.back().second;
                return std::nullopt;
            }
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
                // Base 0 accepts both hexadecimal and decimal, so id=0x1011 gives 4113, the form
                // in which track= names it. Text that is not wholly a number, such as N/A, gives
                // -1.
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

// Lists the inputs first, then walks the tracks once, adding a -map for each match and gathering
// its options apart. An error returns at once with the arguments half built, so the caller must
// test it before using them.
Plan planMux(const Meta &meta, const std::map<std::string, std::vector<SourceStream>> &streams,
             const std::string &output, const std::string &partialPath) {
    Plan plan;
    // -y lets ffmpeg overwrite a leftover file of the same temporary name; with -nostdin it could
    // not ask and would give up.
    plan.args = {"-hide_banner", "-nostdin", "-loglevel", "warning", "-y"};

    // Variable bitrate muxing is what ffmpeg does; the rest has no equivalent.
    for (const std::string &o : meta.muxOptions)
        if (o != "--vbr")
            plan.notes.push_back("option ignorée : " + o);

    // A source's position in this list is ffmpeg's input number, so each file is opened once, in
    // order of first mention.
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
        // A source without a probe counts as having no streams, so its tracks go through the
        // missing-stream handling below.
        const std::vector<SourceStream> &list = found == streams.end() ? none : found->second;
        const std::string wanted = t.kind() == 'v' ? "video" : t.kind() == 'a' ? "audio" : "subtitle";
        const std::optional<int> id = t.trackId();

        // Streams already taken are skipped, so two audio tracks without numbers get the first and
        // the second audio stream. With byId set, id must hold a value.
        auto firstFree = [&](bool byId) -> const SourceStream * {
            for (const SourceStream &s : list)
                if (!used.count({input, s.index}) && s.type == wanted && (!byId || s.id == *id))
                    return &s;
            return nullptr;
        };
        const std::string label = t.codec + (id ? " (track=" + std::to_string(*id) + ")" : std::string());
        // The number names a stream of another kind: a mistake in the file, not a guess to make.
        if (id)
            for (const SourceStream &s : list)
                if (s.id == *id && s.type != wanted) {
                    plan.error = "piste " + label + " : le flux " + std::to_string(*id) + " de " + t.source +
                                 " est de type " + s.type + ", pas " + wanted;
                    return plan;
                }
        const SourceStream *stream = firstFree(id.has_value());
        // A source without PIDs (Matroska, or a track number mediainfo gave
        // for another numbering): its tracks are taken by kind, in order.
        if (!stream && id && std::none_of(list.begin(), list.end(), [&](const SourceStream &s) { return s.id == *id; })) {
            // This is reached only when no stream carries the number. If one does but an earlier
            // track took it, the track counts as missing instead of getting another stream.
            stream = firstFree(false);
            if (stream)
                plan.notes.push_back("piste " + label + " : aucun flux de ce numéro dans " + t.source +
                                     ", flux " + std::to_string(stream->index) + " pris");
        }
        if (!stream) {
            // A missing video track ends the plan, whereas a missing audio or subtitle track is
            // only noted.
            if (t.kind() == 'v') {
                plan.error = "piste vidéo " + label + " absente de " + t.source;
                return plan;
            }
            plan.notes.push_back("piste " + label + " absente de " + t.source + " : ignorée");
            continue;
        }
        used.insert({input, stream->index});
        // Output streams are numbered by the tracks really mapped. With a video, a missing audio
        // and a second audio, the last one is stream 1, not 2, because the skipped track never
        // reaches the increment.
        const std::string o = std::to_string(outIndex);
        plan.args.push_back("-map");
        plan.args.push_back(std::to_string(input) + ":" + std::to_string(stream->index));
        if (t.kind() == 'a' && !fitsTransportStream(stream->codec)) {
            plan.notes.push_back("piste " + label + " (" + stream->codec + ") convertie en AC-3");
            streamOptions.insert(streamOptions.end(), {"-c:" + o, "ac3"});
        }
        // PIDs below 16 are reserved in a transport stream.
        const int pid = id ? *id : -1;
        // 8191 marks null packets, so it is left out although trackNumber accepts it. Outside this
        // range, or without a number, ffmpeg picks the PID itself; track=4113 on the first output
        // stream gives -streamid 0:4113.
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
            // Whatever remains is reported instead of silently dropped, a lang without a value
            // included.
            plan.notes.push_back("piste " + label + " : " + key + (value.empty() ? "" : "=" + value) +
                                 " ignoré (flux copié tel quel)");
        }
        ++outIndex;
    }
    if (outIndex == 0) {
        plan.error = "aucune piste à multiplexer";
        return plan;
    }
    // ffmpeg lets the last matching option win, so the general copy must precede options such as
    // -c:1 ac3, or the conversion would be undone.
    plan.args.push_back("-c");
    plan.args.push_back("copy");
    plan.args.insert(plan.args.end(), streamOptions.begin(), streamOptions.end());
    // The format has to be named because the temporary file's ending tells ffmpeg nothing.
    plan.args.push_back("-f");
    plan.args.push_back("mpegts");
    // The final name is examined, not partialPath, whose suffix hides the extension; lower case
    // lets .M2TS count as well.
    const std::string out = lower(output);
    if (endsWith(out, ".m2ts") || endsWith(out, ".mts")) {
        plan.args.push_back("-mpegts_m2ts_mode");
        plan.args.push_back("1");
    }
    plan.args.push_back(partialPath);
    return plan;
}

} // namespace TsMuxer
