#pragma once
// The codec report of the older builds: one line per encoder and decoder
// under its own name, flags in columns 2 to 7 (" DEVSDT"), name from column 9.
// Made from what ffmpeg 5.1 prints for -encoders and -decoders; a codec is
// encodable when an encoder of its own or of another name writes it.

#include <string>

namespace LegacyFfmpeg {

std::string codecsReport(const std::string &encodersListing, const std::string &decodersListing);

// The demuxers of a -demuxers listing that read one local file and nothing
// else, comma-separated for -format_whitelist: playlists and list files
// (hls, dash, concat, imf), which open further files or addresses named in
// their content, are left out.
std::string localDemuxers(const std::string &demuxersListing);

} // namespace LegacyFfmpeg
