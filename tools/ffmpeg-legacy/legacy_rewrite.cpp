/*
 * Turns a command line written for older ffmpeg builds into one for ffmpeg 5.1. parse cuts the
 * arguments into segments, one per file with the options before it; rewrite moves options between
 * segments, expands added streams, translates the outputs one by one and adjusts a seek, and
 * serialize puts the segments back into a list. Moving and expanding come before rewriteOutput
 * because their results still need its translation. On an error the caller gets its own arguments
 * back with a text. The public helpers parse their arguments anew, so no state is kept between
 * calls.
 */
#include "legacy_rewrite.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace LegacyFfmpeg {
namespace {

// One option of the command line, written without its leading "-".
struct Item {
    std::string name;
    std::string value;
    bool hasValue = false;
};

// hasValue, not an empty value, tells a switch from an option: -metadata "" keeps its empty word
// when it is written back.
Item opt(std::string name) { return Item{std::move(name), {}, false}; }
Item opt(std::string name, std::string value) { return Item{std::move(name), std::move(value), true}; }

// The options that lead to one file: an input (-i), an output, or the options
// left after the last file.
enum class Kind { Input, Output, Trailing };

// The items stay in command-line order, which matters because ffmpeg lets the last of several like
// options win. file stays empty for options after the last file.
struct Segment {
    Kind kind = Kind::Trailing;
    std::vector<Item> items;
    std::string file;
};

template <std::size_t N>
bool oneOf(std::string_view s, const std::array<std::string_view, N> &list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char &c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// False for empty text, so a caller may convert an accepted text to a number without a further
// check for emptiness.
bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Options of ffmpeg 5.1 and of the older builds that take no value.
constexpr std::array<std::string_view, 66> kSwitches = {
    "L", "h", "?", "help", "-help", "version", "buildconf", "formats", "muxers", "demuxers", "devices",
    "codecs", "decoders", "encoders", "bsfs", "protocols", "filters", "pix_fmts", "layouts", "sample_fmts",
    "dispositions", "colors", "hwaccels", "report", "hide_banner", "y", "n", "ignore_unknown",
    "copy_unknown", "recast_media", "stats", "benchmark", "benchmark_all", "stdin", "dump", "hex", "re",
    "shortest", "bitexact", "copyinkf", "copyts", "start_at_zero", "xerror", "accurate_seek", "debug_ts",
    "vn", "an", "sn", "dn", "psnr", "vstats", "qphist", "force_fps", "autorotate", "autoscale",
    "fix_sub_duration", "find_stream_info", "auto_conversion_filters",
    // the older builds' switches
    "deinterlace", "sameq", "same_quant", "intra", "newaudio", "newvideo", "newsubtitle", "loop_input"};

// "b:a:1" gives "b"; a name without a colon is returned whole.
std::string_view baseName(std::string_view name) { return name.substr(0, name.find(':')); }

// The command split at its files; nothing when an option lacks its value
// (its name, without "-", is then put in missing).
std::optional<std::vector<Segment>> parse(const std::vector<std::string> &args, std::string *missing = nullptr) {
    std::vector<Segment> segments;
    Segment current;
    auto lacking = [&](const std::string &name) -> std::optional<std::vector<Segment>> {
        if (missing)
            *missing = name;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // "--": the next word is an output file even when it starts with "-".
        if (a == "--" && i + 1 < args.size()) {
            current.kind = Kind::Output;
            current.file = args[++i];
            segments.push_back(std::move(current));
            current = Segment();
            continue;
        }
        // A lone "-" has size 1 and falls through to the output branch: it is ffmpeg's name for a
        // pipe.
        if (a.size() > 1 && a[0] == '-') {
            std::string name = a.substr(1);
            if (name == "i") {
                if (i + 1 >= args.size())
                    return lacking(name);
                current.kind = Kind::Input;
                current.file = args[++i];
                segments.push_back(std::move(current));
                current = Segment();
                continue;
            }
            if (takesValue(name)) {
                // The next word is taken as the value whatever it looks like, so "-ss -5" stays
                // one option. The value counts as missing only at the end of the list.
                if (i + 1 >= args.size())
                    return lacking(name);
                current.items.push_back(opt(std::move(name), args[++i]));
            } else {
                current.items.push_back(opt(std::move(name)));
            }
        } else {
            current.kind = Kind::Output;
            current.file = a;
            segments.push_back(std::move(current));
            current = Segment();
        }
    }
    // Options after the last file keep the default kind, Trailing; expandNewStreams looks there
    // too for -newaudio and its like.
    if (!current.items.empty())
        segments.push_back(std::move(current));
    return segments;
}

std::vector<std::string> serialize(const std::vector<Segment> &segments) {
    std::vector<std::string> out;
    for (const Segment &s : segments) {
        for (const Item &it : s.items) {
            out.push_back("-" + it.name);
            if (it.hasValue)
                out.push_back(it.value);
        }
        if (s.kind == Kind::Input) {
            out.push_back("-i");
            out.push_back(s.file);
        } else if (s.kind == Kind::Output) {
            // Needed for a name parse accepted after "--": without the marker the next parse would
            // read it as an option.
            if (s.file.size() > 1 && s.file[0] == '-')
                out.push_back("--");
            out.push_back(s.file);
        }
    }
    return out;
}

// Matches the exact name, so "b:v" does not find "b" or "vb"; callers list the spellings they
// mean.
bool has(const Segment &s, std::string_view name) {
    return std::any_of(s.items.begin(), s.items.end(), [&](const Item &it) { return it.name == name; });
}

// ---------------------------------------------------------------- encoders

bool isX264(std::string_view encoder) {
    return encoder == "libx264" || encoder == "h264" || encoder == "libx264rgb";
}

// Encoders driven by a fixed quantiser, which -sameq (same quantiser as the
// source) maps to their finest scale.
bool isQuantiserEncoder(std::string_view encoder) {
    static constexpr std::array<std::string_view, 19> list = {
        "mpeg1video", "mpeg2video", "mpeg4", "libxvid", "msmpeg4v2", "msmpeg4", "msmpeg4v3",
        "wmv1", "wmv2", "h261", "h263", "h263p", "flv", "mjpeg", "amv", "rv10", "rv20", "libtheora", "ljpeg"};
    return oneOf(encoder, list);
}

// The folder is cut off first, so "a.b/clip" has no extension; "a/CLIP.TS" gives "ts".
std::string extensionOf(std::string_view file) {
    const auto slash = file.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : lower(name.substr(dot + 1));
}

// Expects lower case. An unknown format gives an empty text, which rewriteOutput handles as an
// encoder it knows nothing about.
std::string formatEncoder(std::string_view f) {
    struct Row { std::string_view format, encoder; };
    static constexpr Row rows[] = {
        {"mp4", "libx264"}, {"mov", "libx264"}, {"ipod", "libx264"}, {"psp", "libx264"},
        {"matroska", "libx264"}, {"f4v", "libx264"}, {"h264", "libx264"}, {"3gp", "h263"},
        {"3g2", "h263"}, {"webm", "libvpx-vp9"}, {"flv", "flv"}, {"swf", "flv"}, {"avi", "mpeg4"},
        {"nut", "mpeg4"}, {"m4v", "mpeg4"}, {"mpeg", "mpeg1video"}, {"mpeg1video", "mpeg1video"},
        {"vcd", "mpeg1video"}, {"vob", "mpeg2video"}, {"svcd", "mpeg2video"}, {"dvd", "mpeg2video"},
        {"mpegts", "mpeg2video"}, {"mpeg2video", "mpeg2video"}, {"mxf", "mpeg2video"},
        {"gxf", "mpeg2video"}, {"dv", "dvvideo"}, {"asf", "msmpeg4"}, {"ogg", "libtheora"},
        {"mjpeg", "mjpeg"}, {"gif", "gif"}, {"rawvideo", "rawvideo"}};
    for (const Row &r : rows)
        if (r.format == f)
            return std::string(r.encoder);
    return {};
}

// Kept apart from the format table because the same word can mean different things: "m4v" gives
// libx264 as an extension but mpeg4 as a format.
std::string extensionEncoder(std::string_view ext) {
    struct Row { std::string_view ext, encoder; };
    static constexpr Row rows[] = {
        {"mp4", "libx264"}, {"m4v", "libx264"}, {"mov", "libx264"}, {"mkv", "libx264"},
        {"f4v", "libx264"}, {"psp", "libx264"}, {"264", "libx264"}, {"h264", "libx264"},
        {"3gp", "h263"}, {"3g2", "h263"}, {"webm", "libvpx-vp9"}, {"flv", "flv"}, {"swf", "flv"},
        {"avi", "mpeg4"}, {"nut", "mpeg4"}, {"mpg", "mpeg1video"}, {"mpeg", "mpeg1video"},
        {"m1v", "mpeg1video"}, {"vob", "mpeg2video"}, {"m2v", "mpeg2video"}, {"ts", "mpeg2video"},
        {"m2t", "mpeg2video"}, {"m2ts", "mpeg2video"}, {"mts", "mpeg2video"}, {"mxf", "mpeg2video"},
        {"dv", "dvvideo"}, {"wmv", "msmpeg4"}, {"asf", "msmpeg4"}, {"ogv", "libtheora"},
        {"ogg", "libtheora"}, {"mjpg", "mjpeg"}, {"mjpeg", "mjpeg"}, {"jpg", "mjpeg"},
        {"jpeg", "mjpeg"}, {"png", "png"}, {"bmp", "bmp"}, {"tif", "tiff"}, {"tiff", "tiff"},
        {"gif", "gif"}};
    for (const Row &r : rows)
        if (r.ext == ext)
            return std::string(r.encoder);
    return {};
}

// Searches by position, not by the order of names: for "-c:v libx264 -c copy" the later "-c" wins,
// as in ffmpeg. The pointer leads into items and is good until that list changes.
const Item *lastOf(const std::vector<Item> &items, std::initializer_list<std::string_view> names) {
    const Item *found = nullptr;
    for (const Item &it : items)
        if (it.hasValue && std::find(names.begin(), names.end(), it.name) != names.end())
            found = &it;
    return found;
}

// The video encoder of an output: the last codec option that reaches its
// first video stream, else what -target or the format chooses.
std::string videoEncoder(const Segment &s) {
    if (const Item *c = lastOf(s.items, {"vcodec", "c:v", "codec:v", "c:v:0", "codec:v:0", "c", "codec"}))
        return lower(c->value);
    if (const Item *t = lastOf(s.items, {"target"})) {
        const std::string v = lower(t->value);
        // The order of these tests counts: "pal-svcd" also contains "vcd" and "ntsc-dvd" also
        // contains "dv", so the longer names are tried first.
        if (v.find("dvd") != std::string::npos || v.find("svcd") != std::string::npos)
            return "mpeg2video";
        if (v.find("vcd") != std::string::npos)
            return "mpeg1video";
        if (v.find("dv") != std::string::npos)
            return "dvvideo";
    }
    const Item *f = lastOf(s.items, {"f"});
    return defaultVideoEncoder(f ? std::string_view(f->value) : std::string_view(), s.file);
}

// ---------------------------------------------------------------- values

// The older builds read an audio bitrate below 1000 as kbit/s.
std::string audioBitrate(const std::string &value) {
    // Only plain decimal numbers are touched: "128" becomes "128k", "128000" stays, and "128k"
    // stays because of its letter. A second pass over the result therefore changes nothing, which
    // matters for options that forNewStream has already converted.
    const auto dot = value.find('.');
    const std::string whole = value.substr(0, dot);
    const bool plain = isDigits(whole) && (dot == std::string::npos || isDigits(value.substr(dot + 1)));
    if (plain && std::strtod(value.c_str(), nullptr) < 1000)
        return value + "k";
    return value;
}

bool isAudioBitrateOption(std::string_view name) {
    return name == "ab" || name == "b:a" || (startsWith(name, "b:a:") && isDigits(name.substr(4)));
}

// "-map 0.1" and "-map 0.1:1.0" (stream, then sync stream) of the older builds.
std::optional<std::string> modernMap(const std::string &value) {
    // Accepts digits, a dot and digits. "0.1" becomes "0:1" and "0.1:1.0" becomes "0:1,1:0"; a
    // modern "0:1" fails on its first half and gives nothing, so the caller keeps it as written.
    auto dotted = [](std::string_view part) -> std::optional<std::string> {
        const auto dot = part.find('.');
        if (dot == std::string_view::npos || !isDigits(part.substr(0, dot)) || !isDigits(part.substr(dot + 1)))
            return std::nullopt;
        return std::string(part.substr(0, dot)) + ":" + std::string(part.substr(dot + 1));
    };
    const std::string_view v(value);
    const auto colon = v.find(':');
    if (colon == std::string_view::npos)
        return dotted(v);
    auto stream = dotted(v.substr(0, colon));
    auto sync = dotted(v.substr(colon + 1));
    if (!stream || !sync)
        return std::nullopt;
    return *stream + "," + *sync;
}

struct FlagTerm {
    char sign = 0;  // '+', '-' or 0 (first term written without a sign)
    std::string name;
};

// "mv0+naq-cbp" gives mv0 without a sign, +naq and -cbp. Signs without a name after them are
// dropped.
std::vector<FlagTerm> parseFlags(const std::string &value) {
    std::vector<FlagTerm> terms;
    FlagTerm current;
    bool started = false;
    for (char c : value) {
        if (c == '+' || c == '-') {
            if (started && !current.name.empty())
                terms.push_back(current);
            current = FlagTerm{c, {}};
            started = true;
        } else {
            current.name += c;
            started = true;
        }
    }
    if (!current.name.empty())
        terms.push_back(current);
    return terms;
}

// In ffmpeg a first flag without a sign replaces the default set, while a signed one changes it.
// keepBareFirst preserves that difference; elsewhere a missing sign is written as "+".
std::string joinFlags(const std::vector<FlagTerm> &terms, bool keepBareFirst) {
    std::string out;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const FlagTerm &t = terms[i];
        if (t.sign)
            out += t.sign;
        else if (!(keepBareFirst && i == 0))
            out += '+';
        out += t.name;
    }
    return out;
}

// Flags the older builds carried in -flags or -flags2 that became options of
// their own: of the MPEG video encoders (mpv_flags or a private switch) or of
// libx264.
struct FlagMove {
    std::string_view flag;
    // Mpv flags are gathered into one -mpv_flags, while Switch and X264 flags become an option
    // each, with a value for on or off.
    enum { Mpv, Switch, X264 } kind;
    std::string_view target;
};

constexpr FlagMove kFlagMoves[] = {
    {"qprd", FlagMove::Mpv, "qp_rd"},          {"mv0", FlagMove::Mpv, "mv0"},
    {"naq", FlagMove::Mpv, "naq"},             {"cbp", FlagMove::Mpv, "cbp_rd"},
    {"part", FlagMove::Switch, "data_partitioning"}, {"obmc", FlagMove::Switch, "obmc"},
    {"umv", FlagMove::Switch, "umv"},          {"aiv", FlagMove::Switch, "aiv"},
    {"alt", FlagMove::Switch, "alternate_scan"}, {"slice", FlagMove::Switch, "structured_slices"},
};

constexpr FlagMove kFlag2Moves[] = {
    {"sgop", FlagMove::Mpv, "strict_gop"},     {"skiprd", FlagMove::Mpv, "skip_rd"},
    {"dct8x8", FlagMove::X264, "8x8dct"},      {"wpred", FlagMove::X264, "weightb"},
    {"mixed_refs", FlagMove::X264, "mixed-refs"}, {"mbtree", FlagMove::X264, "mbtree"},
    {"fastpskip", FlagMove::X264, "fast-pskip"}, {"aud", FlagMove::X264, "aud"},
    {"psy", FlagMove::X264, "psy"},            {"ssim", FlagMove::X264, "ssim"},
    {"intra_refresh", FlagMove::X264, "intra-refresh"}, {"bpyramid", FlagMove::X264, "b-pyramid"},
};

template <std::size_t N>
std::vector<Item> translateFlags(const std::string &option, const std::string &value, const FlagMove (&moves)[N]) {
    // Example: "-flags2 +bpyramid-wpred+fast" leaves "+fast" in -flags2 and adds "-b-pyramid
    // normal" and "-weightb 0".
    std::vector<FlagTerm> kept;
    std::vector<FlagTerm> mpv;
    std::vector<Item> extra;
    bool changed = false;
    for (const FlagTerm &t : parseFlags(value)) {
        const FlagMove *move = nullptr;
        for (const FlagMove &m : moves)
            if (m.flag == t.name)
                move = &m;
        if (!move) {
            kept.push_back(t);
            continue;
        }
        changed = true;
        // A flag without a sign counts as switched on.
        const bool on = t.sign != '-';
        switch (move->kind) {
        case FlagMove::Mpv:
            mpv.push_back(FlagTerm{on ? '+' : '-', std::string(move->target)});
            break;
        case FlagMove::Switch:
            extra.push_back(opt(std::string(move->target), on ? "1" : "0"));
            break;
        case FlagMove::X264:
            // b-pyramid takes words instead of 1 and 0.
            if (move->target == "b-pyramid")
                extra.push_back(opt("b-pyramid", on ? "normal" : "none"));
            else
                extra.push_back(opt(std::string(move->target), on ? "1" : "0"));
            break;
        }
    }
    std::vector<Item> out;
    // Nothing moved: the value goes back exactly as written, without being joined anew.
    if (!changed) {
        out.push_back(opt(option, value));
        return out;
    }
    // The first remaining flag stays bare only if it opened the value. When the bare one was moved
    // away, as in "mv0+gray", the rest keeps its sign and becomes "+gray".
    if (!kept.empty())
        out.push_back(opt(option, joinFlags(kept, kept.front().sign == 0 && value[0] != '+' && value[0] != '-')));
    if (!mpv.empty())
        out.push_back(opt("mpv_flags", joinFlags(mpv, false)));
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// -vpre NAME: the libx264 preset files of the older builds.
std::optional<std::vector<Item>> translateX264Preset(const std::string &name) {
    static constexpr std::array<std::string_view, 10> presets = {
        "ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow", "placebo"};
    const std::string n = lower(name);
    if (n == "normal" || n == "default")
        return std::vector<Item>{opt("preset", "medium")};
    if (n == "hq")
        return std::vector<Item>{opt("preset", "slow")};
    if (n == "max")
        return std::vector<Item>{opt("preset", "placebo")};
    if (n == "baseline" || n == "main" || n == "high")
        return std::vector<Item>{opt("profile:v", n)};
    if (n == "ipod320")
        return std::vector<Item>{opt("profile:v", "baseline"), opt("level", "13")};
    if (n == "ipod640")
        return std::vector<Item>{opt("profile:v", "baseline"), opt("level", "30")};
    // An empty list drops the option, whereas nullopt at the end makes the caller keep -vpre as
    // written.
    if (n == "fastfirstpass" || n == "normal_firstpass" || n == "hq_firstpass")
        return std::vector<Item>{};  // current libx264 makes its first pass fast by itself
    if (oneOf(n, presets))
        return std::vector<Item>{opt("preset", n)};
    const std::string firstpass = "_firstpass";
    // "slow_firstpass" becomes preset slow. The size test leaves at least one character for the
    // preset name.
    if (n.size() > firstpass.size() && n.ends_with(firstpass)) {
        const std::string base = n.substr(0, n.size() - firstpass.size());
        if (oneOf(base, presets))
            return std::vector<Item>{opt("preset", base)};
    }
    // "lossless_max" becomes preset placebo with quantiser 0.
    if (startsWith(n, "lossless_")) {
        std::string base = n.substr(9);
        if (base == "max")
            base = "placebo";
        if (oneOf(base, presets))
            return std::vector<Item>{opt("preset", base), opt("qp", "0")};
    }
    return std::nullopt;  // perhaps a preset file that ffmpeg 5.1 itself has
}

// Whatever is neither zero nor xone becomes epzs, unknown words included.
std::string motionEstimation(const std::string &method) {
    const std::string m = lower(method);
    if (m == "zero")
        return "zero";
    if (m == "x1" || m == "xone")
        return "xone";
    return "epzs";
}

// ---------------------------------------------------------------- filters

struct Filters {
    // Gathers the picture options scattered over one output so that chain can write them as a
    // single -vf. crop and pad are indexed by the result of sideIndex.
    bool yadif = false;
    long crop[4] = {0, 0, 0, 0};  // top, bottom, left, right
    long pad[4] = {0, 0, 0, 0};
    std::string padColor;
    std::string scale;            // the -s value that the pad must follow
    std::vector<std::string> chains;

    bool padding() const { return pad[0] || pad[1] || pad[2] || pad[3]; }
    bool cropping() const { return crop[0] || crop[1] || crop[2] || crop[3]; }

    // Writes the steps in a fixed order whatever the command line had: deinterlace, crop, the
    // caller's own filters, scale, pad. Deinterlacing needs the picture's original lines, and the
    // pad has to add its borders to the scaled picture. Empty when there is nothing to do.
    std::string chain() const {
        std::vector<std::string> parts;
        // A first chain that already starts with yadif is not given a second one.
        const bool chainDeinterlaces = !chains.empty() && startsWith(chains.front(), "yadif");
        if (yadif && !chainDeinterlaces)
            parts.push_back("yadif=0:-1:0");
        // Example: top 8, bottom 8, left 4, right 12 gives "crop=iw-16:ih-16:4:8", that is width,
        // height, x and y.
        if (cropping())
            parts.push_back("crop=iw-" + std::to_string(crop[2] + crop[3]) + ":ih-" + std::to_string(crop[0] + crop[1]) +
                            ":" + std::to_string(crop[2]) + ":" + std::to_string(crop[0]));
        for (const std::string &c : chains)
            if (!c.empty())
                parts.push_back(c);
        if (!scale.empty()) {
            const auto x = scale.find('x');
            // "640x480" is written as "scale=640:480"; a named size such as "hd720" goes through
            // the size parameter.
            if (x != std::string::npos && isDigits(scale.substr(0, x)) && isDigits(scale.substr(x + 1)))
                parts.push_back("scale=" + scale.substr(0, x) + ":" + scale.substr(x + 1));
            else
                parts.push_back("scale=size=" + scale);
        }
        if (padding()) {
            std::string p = "pad=iw+" + std::to_string(pad[2] + pad[3]) + ":ih+" + std::to_string(pad[0] + pad[1]) +
                            ":" + std::to_string(pad[2]) + ":" + std::to_string(pad[0]);
            if (!padColor.empty()) {
                // Six hexadecimal digits get the prefix 0x; any other text passes unchanged.
                const bool hex = padColor.size() == 6 &&
                                 std::all_of(padColor.begin(), padColor.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
                p += ":color=" + (hex ? "0x" + padColor : padColor);
            }
            parts.push_back(p);
        }
        std::string out;
        for (const std::string &p : parts)
            out += (out.empty() ? "" : ",") + p;
        return out;
    }
};

// "croptop" with "crop" gives 0 and "padright" with "pad" gives 3. "padcolor" gives -1, which lets
// rewriteOutput handle it separately.
int sideIndex(std::string_view name, std::string_view prefix) {
    static constexpr std::array<std::string_view, 4> sides = {"top", "bottom", "left", "right"};
    if (!startsWith(name, prefix))
        return -1;
    const std::string_view side = name.substr(prefix.size());
    for (std::size_t i = 0; i < sides.size(); ++i)
        if (sides[i] == side)
            return static_cast<int>(i);
    return -1;
}

// The options of the older builds that applied to every output wherever they
// stood: before an input they move to the outputs.
bool appliesToOutputs(std::string_view name) {
    static constexpr std::array<std::string_view, 22> list = {
        "deinterlace", "croptop", "cropbottom", "cropleft", "cropright", "padtop", "padbottom", "padleft",
        "padright", "padcolor", "sameq", "same_quant", "intra", "nr", "directpred", "title", "author",
        "comment", "copyright", "album", "pass", "passlogfile"};
    return oneOf(name, list);
}

// ---------------------------------------------------------------- new streams

// An option given before -newaudio (-newvideo, -newsubtitle) that shapes the
// new stream, under the name that reaches that one stream.
std::optional<Item> forNewStream(const Item &it, char type, int index) {
    // index counts within the kind, so the second audio stream of a file is 1. With it "-ab 128"
    // becomes "-b:a:1 128k" and "-alang fre" becomes "-metadata:s:a:1 language=fre".
    const std::string k = std::to_string(index);
    struct Row { char type; std::string_view name; std::string_view target; };
    static constexpr Row rows[] = {
        {'a', "acodec", "c"}, {'a', "c:a", "c"}, {'a', "codec:a", "c"}, {'a', "ab", "b"}, {'a', "b:a", "b"},
        {'a', "ar", "ar"}, {'a', "ac", "ac"}, {'a', "aq", "q"}, {'a', "q:a", "q"}, {'a', "atag", "tag"},
        {'a', "tag:a", "tag"}, {'a', "af", "filter"}, {'a', "filter:a", "filter"}, {'a', "sample_fmt", "sample_fmt"},
        {'a', "channel_layout", "channel_layout"}, {'a', "alang", "language"},
        {'v', "vcodec", "c"}, {'v', "c:v", "c"}, {'v', "codec:v", "c"}, {'v', "b", "b"}, {'v', "b:v", "b"},
        {'v', "vb", "b"}, {'v', "s", "s"}, {'v', "r", "r"}, {'v', "aspect", "aspect"}, {'v', "pix_fmt", "pix_fmt"},
        {'v', "vtag", "tag"}, {'v', "tag:v", "tag"}, {'v', "vf", "filter"}, {'v', "filter:v", "filter"},
        {'v', "qscale", "q"}, {'v', "q:v", "q"}, {'v', "vlang", "language"},
        {'s', "scodec", "c"}, {'s', "c:s", "c"}, {'s', "codec:s", "c"}, {'s', "stag", "tag"},
        {'s', "tag:s", "tag"}, {'s', "slang", "language"}};
    for (const Row &r : rows) {
        // An option of another kind, or one without a value, finds no row; expandNewStreams then
        // leaves it with the file that follows.
        if (r.type != type || r.name != it.name || !it.hasValue)
            continue;
        if (r.target == "language")
            return opt(std::string("metadata:s:") + type + ":" + k, "language=" + it.value);
        std::string value = it.value;
        if (type == 'a' && r.target == "b")
            value = audioBitrate(value);
        return opt(std::string(r.target) + ":" + type + ":" + k, value);
    }
    return std::nullopt;
}

// -newaudio, -newvideo and -newsubtitle added a stream to the output file
// named before them, fed by the next input stream of that kind and shaped by
// the options given since. Returns an error text, empty when expressed.
std::string expandNewStreams(std::vector<Segment> &segments) {
    const auto inputs = std::count_if(segments.begin(), segments.end(), [](const Segment &s) { return s.kind == Kind::Input; });
    // Streams added so far to each output, in the order audio, video, subtitle.
    std::vector<std::array<int, 3>> added(segments.size(), {0, 0, 0});
    // Tells maps written here from those of the caller: after the first insertion has(out, "map")
    // is true in both cases.
    std::vector<bool> mapsMade(segments.size(), false);
    std::size_t lastOutput = segments.size();  // none yet
    for (std::size_t k = 0; k < segments.size(); ++k) {
        std::vector<Item> kept;
        std::vector<Item> pending;  // given since the last new stream
        // Example: "out.mpg -acodec mp2 -ab 192 -newaudio" after one input. The three options form
        // the segment after out.mpg; that output receives maps for its default video and audio,
        // "-map 0:a:1", "-c:a:1 mp2" and "-b:a:1 192k", and the emptied segment is removed at the
        // end.
        for (const Item &it : segments[k].items) {
            const char type = it.name == "newaudio" ? 'a' : it.name == "newvideo" ? 'v' : it.name == "newsubtitle" ? 's' : 0;
            if (!type) {
                pending.push_back(it);
                continue;
            }
            if (lastOutput == segments.size())
                return "-" + it.name + " doit suivre le fichier de sortie auquel il ajoute un flux";
            Segment &out = segments[lastOutput];
            const std::size_t t = type == 'a' ? 0 : type == 'v' ? 1 : 2;
            // The streams the output had before: one video and one audio
            // unless switched off, a subtitle when a subtitle codec is named.
            const bool video = !has(out, "vn");
            const bool audio = !has(out, "an");
            const bool subtitle = lastOf(out.items, {"scodec", "c:s", "codec:s"}) && !has(out, "sn");
            // The default stream, if there is one, takes index 0, so the first added one becomes
            // 1, or 0 after -an and its like.
            const int base = type == 'a' ? audio : type == 'v' ? video : subtitle;
            const int index = base + added[lastOutput][t]++;

            // With maps of its own the output already names every stream;
            // otherwise the default streams and the new one are mapped here.
            if (mapsMade[lastOutput] || !has(out, "map")) {
                // The maps below name input 0, which is a sure choice only with a single input.
                if (inputs != 1)
                    return "-" + it.name + " sans -map ne peut se traduire qu'avec une seule entrée";
                // A -map turns off ffmpeg's own choice of streams, so the default ones have to be
                // named too. The "?" lets a map pass when the input has no such stream.
                if (!mapsMade[lastOutput]) {
                    std::vector<Item> maps;
                    if (video)
                        maps.push_back(opt("map", "0:v:0?"));
                    if (audio)
                        maps.push_back(opt("map", "0:a:0?"));
                    if (subtitle)
                        maps.push_back(opt("map", "0:s:0?"));
                    out.items.insert(out.items.begin(), maps.begin(), maps.end());
                    mapsMade[lastOutput] = true;
                }
                out.items.push_back(opt("map", std::string("0:") + type + ":" + std::to_string(index)));
            }
            for (const Item &p : pending) {
                if (auto converted = forNewStream(p, type, index))
                    out.items.push_back(*converted);
                else
                    kept.push_back(p);
            }
            // The next added stream starts with an empty set of options.
            pending.clear();
        }
        kept.insert(kept.end(), pending.begin(), pending.end());
        segments[k].items = std::move(kept);
        // Set after the items are handled, because a -newaudio among the options of this output
        // refers to the file before it.
        if (segments[k].kind == Kind::Output)
            lastOutput = k;
    }
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](const Segment &s) { return s.kind == Kind::Trailing && s.items.empty(); }),
                   segments.end());
    return {};
}

// ---------------------------------------------------------------- outputs

void rewriteOutput(Segment &s, Rewrite &r) {
    // Chosen from the options as given, before they are renamed; several translations below depend
    // on it.
    const std::string encoder = videoEncoder(s);
    const bool copy = encoder == "copy";
    const bool noVideo = has(s, "vn");
    const Item *format = lastOf(s.items, {"f"});
    const bool rawU16 = format && format->value == "u16le";

    Filters filters;
    // A separate first pass, since an -s may stand before the pads and its handling depends on
    // whether there are any. Repeated pads add up.
    for (const Item &it : s.items) {
        const int side = sideIndex(it.name, "pad");
        if (side >= 0 && it.hasValue)
            filters.pad[side] += std::strtol(it.value.c_str(), nullptr, 10);
    }

    std::vector<Item> out;
    std::size_t filterAt = std::string::npos;
    // Remembers where the first picture option stood, so that the joined filter takes its place
    // among the other options.
    auto markFilter = [&] {
        if (filterAt == std::string::npos)
            filterAt = out.size();
    };

    for (const Item &it : s.items) {
        const std::string &n = it.name;
        const std::string &v = it.value;
        if (int side = sideIndex(n, "crop"); side >= 0) {
            filters.crop[side] += std::strtol(v.c_str(), nullptr, 10);
            markFilter();
        } else if (sideIndex(n, "pad") >= 0) {
            markFilter();
        } else if (n == "padcolor") {
            filters.padColor = v;
        } else if (n == "deinterlace") {
            filters.yadif = true;
            markFilter();
        } else if (n == "vf" || n == "filter:v") {
            filters.chains.push_back(v);
            markFilter();
        } else if (n == "s" && filters.padding() && !copy && !noVideo) {
            // ffmpeg puts the scaling of an output -s at the end of the filters, which would
            // squeeze the padded picture into that size. With pads the size therefore moves into
            // the chain; without them -s stays an option.
            filters.scale = v;
            markFilter();
        } else if (n == "nr") {
            out.push_back(opt("noise_reduction", v));
        } else if (n == "sameq" || n == "same_quant") {
            // Other encoders get no replacement but a note, with "par défaut" when the encoder is
            // unknown.
            if (isQuantiserEncoder(encoder))
                out.push_back(opt("q:v", "1"));
            else
                r.notes.push_back("-" + n + " ignoré : l'encodeur " + (encoder.empty() ? "par défaut" : encoder) +
                                  " n'a pas d'échelle de quantification fixe");
        } else if (n == "qscale") {
            out.push_back(opt("q:v", v));
        } else if (n == "b") {
            out.push_back(opt("b:v", v));
        } else if (isAudioBitrateOption(n)) {
            // Only "ab" is renamed; "b:a:1" keeps its stream number.
            out.push_back(opt(n == "ab" ? "b:a" : n, audioBitrate(v)));
        } else if (n == "map") {
            auto modern = modernMap(v);
            out.push_back(opt("map", modern ? *modern : v));
        } else if (n == "vpre" && isX264(encoder)) {
            // A preset name that is not recognised passes through as -vpre.
            if (auto items = translateX264Preset(v))
                out.insert(out.end(), items->begin(), items->end());
            else
                out.push_back(it);
        } else if (n == "flags2" && it.hasValue) {
            auto items = translateFlags(n, v, kFlag2Moves);
            out.insert(out.end(), items.begin(), items.end());
        } else if (n == "flags" && it.hasValue) {
            auto items = translateFlags(n, v, kFlagMoves);
            out.insert(out.end(), items.begin(), items.end());
        } else if (n == "directpred") {
            out.push_back(opt("direct-pred", v));
        } else if (n == "intra") {
            out.push_back(opt("g", "1"));
        } else if (n == "title" || n == "author" || n == "comment" || n == "copyright" || n == "album") {
            out.push_back(opt("metadata", n + "=" + v));
        } else if (n == "alang" || n == "vlang" || n == "slang") {
            // The first letter of the option is also the stream letter: "alang" gives
            // "metadata:s:a:0".
            out.push_back(opt(std::string("metadata:s:") + n[0] + ":0", "language=" + v));
        } else if (n == "cqp") {
            out.push_back(opt("qp", v));
        } else if (n == "skipcmp") {
            out.push_back(opt("skip_cmp", v));
        } else if (n == "me_method" && !isX264(encoder) && !encoder.empty() && !copy) {
            // Reached for a known encoder other than libx264; in the remaining cases -me_method
            // stays as written.
            out.push_back(opt("motion_est", motionEstimation(v)));
        } else if (n == "vhook") {
            // The loop goes on, but rewrite sees the error and returns the caller's arguments.
            r.error = "l'option -vhook n'existe plus : donnez le traitement sous forme de filtre (-vf)";
        } else if ((n == "acodec" || n == "c:a" || n == "codec:a" || startsWith(n, "c:a:")) && v == "pcm_u16le" && !rawU16) {
            // No container of ffmpeg 5.1 holds unsigned 16-bit samples: the
            // older builds' "PCM" choice is 16-bit PCM, written signed.
            out.push_back(opt(n, "pcm_s16le"));
        } else {
            out.push_back(it);
        }
    }

    const std::string chain = filters.chain();
    if (!chain.empty() && !noVideo) {
        // A copied picture is not decoded, so filters cannot be applied; ffmpeg refuses -vf
        // together with copy.
        if (copy) {
            r.notes.push_back("filtres vidéo ignorés (" + chain + ") : la vidéo est copiée sans réencodage");
        } else {
            const std::size_t at = std::min(filterAt, out.size());
            // Several -vf values end up in this one option, because ffmpeg would use just the last
            // of them.
            out.insert(out.begin() + static_cast<long>(at), opt("vf", chain));
        }
    }

    // A raw MPEG video stream holds no sound: asked to carry audio as well, the
    // file is written as an MPEG program stream instead of losing the audio.
    for (Item &it : out) {
        if (it.name != "f" || (it.value != "mpeg2video" && it.value != "mpeg1video"))
            continue;
        // Left alone when sound is switched off or when no codec option that could concern audio
        // is given.
        if (has(s, "an") || !lastOf(out, {"acodec", "c:a", "codec:a", "c", "codec"}))
            continue;
        const std::string container = it.value == "mpeg2video" ? "vob" : "mpeg";
        r.notes.push_back("-f " + it.value + " ne peut contenir l'audio demandé : écrit en flux programme MPEG (-f " +
                          container + ")");
        it.value = container;
    }

    // DNxHD knows a few bitrates per frame size; 720-line pictures have no
    // 175 Mbit/s profile (the PAL choice of the older builds' 720 preset): the
    // nearest one is taken instead of a refused run.
    if (encoder == "dnxhd") {
        const Item *size = lastOf(out, {"s"});
        // Points to the last matching option, the one ffmpeg follows.
        Item *rate = nullptr;
        for (Item &it : out)
            if (it.name == "b:v" || it.name == "b:v:0" || it.name == "vb")
                rate = &it;
        // Only whole megabits are adjusted, such as "175M"; the last character is cut off before
        // the digits are checked.
        if (size && size->value == "1280x720" && rate && rate->value.size() > 1 && rate->value.back() == 'M' &&
            isDigits(rate->value.substr(0, rate->value.size() - 1))) {
            static constexpr int valid[] = {60, 75, 90, 110, 120, 145, 180, 220};
            const int wanted = std::atoi(rate->value.c_str());
            // For 175 the distances are 30 to 145 and 5 to 180, so 180 is taken. On a tie the
            // strict comparison keeps the lower rate: 100 gives 90.
            int nearest = valid[0];
            for (int v : valid)
                if (std::abs(v - wanted) < std::abs(nearest - wanted))
                    nearest = v;
            if (nearest != wanted) {
                r.notes.push_back("DNxHD 1280x720 : " + rate->value + " remplacé par " + std::to_string(nearest) + "M");
                rate->value = std::to_string(nearest) + "M";
            }
        }
    }

    // Current libx264 refuses a multi-pass encode without a bitrate: the older
    // builds' default average was 200 kbit/s.
    if (has(s, "pass") && isX264(encoder) && !lastOf(out, {"b:v", "b:v:0", "vb", "b"}))
        out.push_back(opt("b:v", "200k"));

    // From here on the pointers taken from the old list, such as format, are no longer valid.
    s.items = std::move(out);
}

} // namespace

// An option that is not in the list is presumed to take a value. A switch missing from kSwitches
// would therefore swallow the next word, perhaps the output file, and shift the segments after it.
bool takesValue(std::string_view option) {
    const std::string_view base = baseName(option);
    if (oneOf(base, kSwitches))
        return false;
    // "nostats" is "stats" with "no" in front and takes no value either; "noise_reduction" leaves
    // "ise_reduction", which is not a switch.
    if (startsWith(base, "no") && oneOf(base.substr(2), kSwitches))
        return false;
    return true;
}

// Going through parse keeps a "-codecs" that is the value of another option from counting. If the
// command cannot be split, a plain search has to do.
bool asksForCodecs(const std::vector<std::string> &args) {
    if (auto segments = parse(args)) {
        for (const Segment &s : *segments)
            if (has(s, "codecs"))
                return true;
        return false;
    }
    return std::find(args.begin(), args.end(), "-codecs") != args.end();
}

// A given format decides alone: if the table does not know it, the result is empty and the
// extension is not consulted.
std::string defaultVideoEncoder(std::string_view format, std::string_view file) {
    if (!format.empty())
        return formatEncoder(lower(format));
    return extensionEncoder(extensionOf(file));
}

namespace {

// ---------------------------------------------------------------- seeking

// MPEG transport and program streams carry no index: ffmpeg finds the place
// of a -ss given before -i from timestamps read here and there, and when the
// time asked lies some way past a key frame it starts at the next key frame
// instead, up to a GOP late, and fills the gap with copies of that frame. A
// cut range would then start late and frozen. Reading starts a margin
// earlier and the exact time is cut from the decoded frames.
constexpr long long kSeekMarginUs = 5'000'000;
// The input keeps a seek of its own, be it this small: without one, ffmpeg
// counts an output's -ss from the start of the streams it writes, so a pass
// without sound would not start where the pass with sound does.
constexpr long long kLeastSeekUs = 1'000;

// An explicit -f decides before the extension, so "-f avi -i clip.ts" is not an MPEG stream here.
bool isMpegStream(const Segment &input) {
    if (const Item *f = lastOf(input.items, {"f"})) {
        const std::string format = lower(f->value);
        return format == "mpegts" || format == "mpeg" || format == "vob";
    }
    static constexpr std::array<std::string_view, 10> extensions = {"ts",  "m2ts", "mts", "m2t", "tod",
                                                                    "vob", "mpg",  "mpeg", "mod", "m2p"};
    return oneOf(std::string_view(extensionOf(input.file)), extensions);
}

// A time written [[hh:]mm:]ss[.fraction], in microseconds; nothing for any
// other form (units, a sign), which is then left to ffmpeg as written.
std::optional<long long> microseconds(std::string_view text) {
    // "1:02:03.5" runs through 1, then 62, then 3723 seconds, with a fraction of 500000: the
    // result is 3723500000.
    long long seconds = 0;
    long long fraction = 0;
    int fields = 0;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        std::string_view field = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (colon == std::string_view::npos) {
            if (const auto dot = field.find('.'); dot != std::string_view::npos) {
                const std::string_view digits = field.substr(dot + 1);
                if (!digits.empty() && !isDigits(digits))
                    return std::nullopt;
                // Fills up or cuts to six digits: ".5" gives 500000, and a seventh digit is
                // dropped without rounding.
                for (std::size_t i = 0; i < 6; ++i)
                    fraction = fraction * 10 + (i < digits.size() ? digits[i] - '0' : 0);
                field = field.substr(0, dot);
            }
        }
        // At most three fields of nine digits keep the sum, even in microseconds, within a long
        // long. A dot in an earlier field fails here too.
        if (!isDigits(field) || field.size() > 9 || ++fields > 3)
            return std::nullopt;
        seconds = seconds * 60 + std::stoll(std::string(field));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    return seconds * 1'000'000 + fraction;
}

// Meant for times from 0 up. The zeros in front matter: 65000 microseconds are "0.065000", not
// "0.65000".
std::string secondsText(long long us) {
    std::string fraction = std::to_string(us % 1'000'000);
    fraction.insert(0, 6 - fraction.size(), '0');
    return std::to_string(us / 1'000'000) + "." + fraction;
}

std::size_t countOf(const std::vector<Item> &items, std::string_view name) {
    return std::count_if(items.begin(), items.end(), [&](const Item &it) { return it.name == name; });
}

// One MPEG-TS or -PS input read from a time into one output: the input is
// read from a margin before that time, the output cut at it.
void seekAfterDecoding(std::vector<Segment> &segments, Rewrite &r) {
    // These point into segments, so no segment may be added or removed while they are in use.
    std::vector<Segment *> inputs, outputs;
    for (Segment &s : segments) {
        if (s.kind == Kind::Input)
            inputs.push_back(&s);
        else if (s.kind == Kind::Output)
            outputs.push_back(&s);
        // These options change how times are counted or where reading ends, so one of them in any
        // segment leaves the command as it is.
        for (const Item &it : s.items)
            if (it.name == "copyts" || it.name == "sseof" || it.name == "to" || it.name == "itsoffset")
                return;
    }
    // Just one input followed by one output is handled. Both pointers lead into one vector, so
    // comparing them compares positions.
    if (inputs.size() != 1 || outputs.size() != 1 || outputs[0] < inputs[0])
        return;
    Segment &input = *inputs[0];
    Segment &output = *outputs[0];
    if (!isMpegStream(input) || has(output, "ss") || has(output, "t") || countOf(input.items, "ss") != 1 ||
        countOf(input.items, "t") > 1)
        return;
    // The -ss is known to be there, as exactly one was counted above, so the result of lastOf can
    // be used without a test.
    const std::optional<long long> at = microseconds(lastOf(input.items, {"ss"})->value);
    const Item *t = lastOf(input.items, {"t"});
    const std::optional<long long> length = t ? microseconds(t->value) : std::nullopt;
    if (!at || *at <= kLeastSeekUs || (t && !length))
        return;
    // A cut at 12 s reads from 7 s and drops 5 s. A cut at 3 s would start below zero, so it reads
    // from 0.001 s and drops 2.999 s.
    const long long from = std::max(kLeastSeekUs, *at - kSeekMarginUs);
    // Left on the input, -t would count from the earlier start and end the cut up to 5 s too soon.
    // Its length was read above, because t must not be used after this.
    std::erase_if(input.items, [](const Item &it) { return it.name == "t"; });
    for (Item &it : input.items)
        if (it.name == "ss")
            it = opt("ss", secondsText(from));
    std::vector<Item> cut{opt("ss", secondsText(*at - from))};
    if (length)
        cut.push_back(opt("t", secondsText(*length)));
    output.items.insert(output.items.begin(), cut.begin(), cut.end());
    r.notes.push_back("flux MPEG sans index : lecture à partir de " + secondsText(from) + " s, coupe exacte à " +
                      secondsText(*at) + " s");
}

} // namespace

Rewrite rewrite(const std::vector<std::string> &args) {
    Rewrite r;
    std::string missing;
    auto parsed = parse(args, &missing);
    if (!parsed) {
        // ffmpeg would call an older option it does not know "unrecognized".
        r.args = args;
        r.error = "l'option -" + missing + " attend une valeur, il n'y en a pas";
        return r;
    }
    std::vector<Segment> &segments = *parsed;
    // Without an output there is nowhere to move them, so the options stay with the input.
    const bool hasOutput = std::any_of(segments.begin(), segments.end(), [](const Segment &s) { return s.kind == Kind::Output; });

    // Inputs: the older builds' options that belonged to the outputs move there.
    std::vector<Item> forOutputs;
    for (Segment &s : segments) {
        if (s.kind != Kind::Input)
            continue;
        std::vector<Item> kept;
        for (Item &it : s.items) {
            if (it.name == "loop_input")
                kept.push_back(opt("loop", "1"));
            else if (hasOutput && appliesToOutputs(it.name))
                forOutputs.push_back(it);
            else
                kept.push_back(it);
        }
        s.items = std::move(kept);
    }
    // Placed in front of the output's own options, so that a value given there comes later and
    // wins. Crops and pads add up instead.
    if (!forOutputs.empty())
        for (Segment &s : segments)
            if (s.kind == Kind::Output)
                s.items.insert(s.items.begin(), forOutputs.begin(), forOutputs.end());

    // -fflags genpts after the input: regenerating timestamps is a reading flag.
    std::vector<Item> readingFlags;
    // Without an input the flag stays where it is.
    const bool hasInput = std::any_of(segments.begin(), segments.end(), [](const Segment &s) { return s.kind == Kind::Input; });
    for (Segment &s : segments) {
        if (s.kind == Kind::Input || !hasInput)
            continue;
        auto genpts = [](const Item &it) { return it.name == "fflags" && it.value.find("genpts") != std::string::npos; };
        for (const Item &it : s.items)
            if (genpts(it))
                readingFlags.push_back(it);
        s.items.erase(std::remove_if(s.items.begin(), s.items.end(), genpts), s.items.end());
    }
    // An input that already asks for genpts keeps its own -fflags.
    if (!readingFlags.empty())
        for (Segment &s : segments)
            if (s.kind == Kind::Input && !std::any_of(s.items.begin(), s.items.end(), [](const Item &it) {
                    return it.name == "fflags" && it.value.find("genpts") != std::string::npos;
                }))
                s.items.insert(s.items.end(), readingFlags.begin(), readingFlags.end());

    // Before rewriteOutput, which still has to see the options this adds to an output.
    if (std::string error = expandNewStreams(segments); !error.empty()) {
        r.error = error;
        r.args = args;
        return r;
    }

    for (Segment &s : segments)
        if (s.kind == Kind::Output)
            rewriteOutput(s, r);
    // After the translation, and on the whole command, since it has to compare input and output.
    seekAfterDecoding(segments, r);

    // The segments may be half translated by now, so they are dropped in favour of the arguments
    // as given.
    if (!r.error.empty()) {
        r.args = args;
        return r;
    }
    r.args = serialize(segments);
    return r;
}

namespace {
// The inputs whose format ffmpeg chooses by itself from their content.
bool probed(const Segment &s) { return s.kind == Kind::Input && !has(s, "f") && !has(s, "format_whitelist"); }
} // namespace

// False also when the arguments cannot be split.
bool hasProbedInput(const std::vector<std::string> &args) {
    const auto segments = parse(args);
    return segments && std::any_of(segments->begin(), segments->end(), probed);
}

// Files come in command-line order; a command that cannot be split gives none.
static std::vector<std::string> filesOf(const std::vector<std::string> &args, Kind kind) {
    std::vector<std::string> files;
    if (const auto segments = parse(args))
        for (const Segment &s : *segments)
            if (s.kind == kind)
                files.push_back(s.file);
    return files;
}

std::vector<std::string> inputFiles(const std::vector<std::string> &args) { return filesOf(args, Kind::Input); }
std::vector<std::string> outputFiles(const std::vector<std::string> &args) { return filesOf(args, Kind::Output); }

// Restricts what the inputs may open, without overruling a whitelist the caller gave. A command
// that cannot be split comes back unchanged.
std::vector<std::string> guardInputs(const std::vector<std::string> &args, const std::string &demuxers) {
    auto segments = parse(args);
    if (!segments)
        return args;
    for (Segment &s : *segments) {
        if (s.kind != Kind::Input)
            continue;
        // An empty list is not passed on, and an input with its own -f is not limited by format.
        if (probed(s) && !demuxers.empty())
            s.items.push_back(opt("format_whitelist", demuxers));
        // This one applies to inputs with an explicit -f as well.
        if (!has(s, "protocol_whitelist"))
            s.items.push_back(opt("protocol_whitelist", std::string(kLocalProtocols)));
    }
    return serialize(*segments);
}

} // namespace LegacyFfmpeg
