#pragma once
// The ".meta" control file of the pre-mux and the ffmpeg run that carries it
// out. Pure: the program probes the sources and runs ffmpeg; tests drive
// these functions with texts and stream lists.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TsMuxer {

struct Track {
    std::string codec;   // "V_MPEG4/ISO/AVC", "V_MPEG-2", "A_AC3", "A_MP3", ...
    std::string source;  // the source file, quotes removed
    // key=value items and bare flags (empty value, flag true) in line order
    std::vector<std::pair<std::string, std::string>> items;
    char kind() const;   // 'v', 'a', 's' or 0, from the codec's prefix
    std::optional<int> trackId() const;  // track=, the stream's PID in the source
};

struct Meta {
    std::vector<std::string> muxOptions;  // the words of the MUXOPT line after "MUXOPT"
    std::vector<Track> tracks;
};

// Reads the control file's text (LF or CRLF). An empty optional and a French
// reason when a line cannot be read or no track is named.
std::optional<Meta> parseMeta(const std::string &text, std::string &error);

// One stream of a source as ffprobe lists it.
struct SourceStream {
    int index = 0;
    int id = -1;         // the PID in a transport stream, -1 when none
    std::string type;    // video, audio, subtitle, data
    std::string codec;   // codec_name
};

// Reads ffprobe's "compact" listing (index=..|codec_name=..|codec_type=..|id=..).
std::vector<SourceStream> parseProbe(const std::string &listing);

struct Plan {
    std::vector<std::string> args;   // ffmpeg's arguments
    std::vector<std::string> notes;  // lines for the output: what is ignored
    std::string error;               // not empty: nothing can be muxed
};

// The ffmpeg arguments that copy the tracks into an MPEG transport stream
// written to partialPath, with M2TS framing when output ends in ".m2ts" or
// ".mts", each track keeping its PID. streams: the probe of every source.
Plan planMux(const Meta &meta, const std::map<std::string, std::vector<SourceStream>> &streams,
             const std::string &output, const std::string &partialPath);

} // namespace TsMuxer
