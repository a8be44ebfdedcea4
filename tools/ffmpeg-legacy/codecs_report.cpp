/*
 * Parses ffmpeg's listings and prints them in other forms. codecsReport has read merge encoders
 * and decoders into one map sorted by name, then writes a line per name; localDemuxers reduces a
 * demuxer listing to a comma-separated list of names. Both skip the lines up to the dashed rule,
 * so a listing without that rule yields no entries.
 */
#include "codecs_report.h"
#include "text_util.h"

#include <map>
#include <set>
#include <sstream>

namespace LegacyFfmpeg {
namespace {

struct Entry {
    bool decodes = false;
    bool encodes = false;
    char kind = ' ';
    std::string description;
};

using ToolText::trimmed;

// Lines of " VFXSBD name   description" after the " ------" rule.
void read(const std::string &listing, bool encoders, std::map<std::string, Entry> &entries) {
    std::istringstream in(listing);
    std::string line;
    bool listed = false;
    while (std::getline(in, line)) {
        if (!listed) {
            listed = trimmed(line).starts_with("------");
            continue;
        }
        // Eight columns come before the name, so a usable line has at least nine characters.
        if (line.size() < 9 || line[0] != ' ')
            continue;
        const char kind = line[1];
        if (kind != 'V' && kind != 'A' && kind != 'S' && kind != 'D' && kind != 'T')
            continue;
        const std::string rest = trimmed(line.substr(8));
        const auto blank = rest.find(' ');
        const std::string name = rest.substr(0, blank);
        if (name.empty())
            continue;
        Entry &e = entries[name];
        e.kind = kind;
        (encoders ? e.encodes : e.decodes) = true;
        const std::string description = blank == std::string::npos ? std::string() : trimmed(rest.substr(blank));
        // The first description found stays. codecsReport reads the encoders first, so their
        // wording wins over the decoder's.
        if (e.description.empty())
            e.description = description;
        // An encoder of another name ("libx264 ... (codec h264)") also makes
        // its codec encodable, as ffmpeg's own -codecs says: the older
        // reports listed "h264" as an encoder wherever libx264 was built in.
        static const std::string tag = "(codec ";
        const auto open = description.rfind(tag);
        if (encoders && open != std::string::npos && description.back() == ')') {
            const std::string codec = description.substr(open + tag.size(), description.size() - 1 - open - tag.size());
            if (!codec.empty() && codec.find(' ') == std::string::npos) {
                // For "libx264" ending in "(codec h264)" this marks h264 as encodable. Its
                // description is not set here, so that the codec's own line can fill it in.
                Entry &c = entries[codec];
                c.kind = kind;
                c.encodes = true;
            }
        }
    }
}

} // namespace

std::string codecsReport(const std::string &encodersListing, const std::string &decodersListing) {
    std::map<std::string, Entry> entries;
    read(encodersListing, true, entries);
    read(decodersListing, false, entries);
    std::string out =
        "Codecs:\n"
        " D..... = Decoding supported\n"
        " .E.... = Encoding supported\n"
        " ..V... = Video codec\n"
        " ..A... = Audio codec\n"
        " ..S... = Subtitle codec\n"
        " ...S.. = Supports draw_horiz_band\n"
        " ....D. = Supports direct rendering method 1\n"
        " .....T = Supports weird frame truncation\n"
        " ------\n";
    for (const auto &[name, e] : entries) {
        std::string line = " ";
        // One blank, two flags, the kind and four blanks make 8 characters, so the name starts in
        // column 9.
        line += e.decodes ? 'D' : ' ';
        line += e.encodes ? 'E' : ' ';
        line += e.kind;
        line += "    ";  // three flag columns and the blank before the name
        line += name;
        if (!e.description.empty()) {
            // Names are padded to 16 characters plus one blank: h264 gets 12 + 1. A longer name is
            // followed by the one blank.
            if (name.size() < 16)
                line.append(16 - name.size(), ' ');
            line += ' ';
            line += e.description;
        }
        out += line + "\n";
    }
    return out;
}

std::string localDemuxers(const std::string &demuxersListing) {
    static const std::set<std::string> openOthers = {"hls", "dash", "concat", "imf"};
    std::istringstream in(demuxersListing);
    std::string line, out;
    bool listed = false;
    while (std::getline(in, line)) {
        if (!listed) {
            // The rule itself is consumed as well; the names start on the next line.
            listed = trimmed(line).starts_with("--");
            continue;
        }
        // " D  mov,mp4,m4a,3gp,3g2,mj2 QuickTime / MOV"
        if (line.size() < 5 || line[0] != ' ' || line[1] != 'D')
            continue;
        const std::string rest = trimmed(line.substr(3));
        std::istringstream names(rest.substr(0, rest.find(' ')));
        // One line can carry several names: "mov,mp4,m4a" is split and each name checked by
        // itself.
        for (std::string name; std::getline(names, name, ',');)
            if (!name.empty() && !openOthers.count(name))
                out += (out.empty() ? "" : ",") + name;
    }
    return out;
}

} // namespace LegacyFfmpeg
