#pragma once
// The codec report of the older builds: one line per encoder and decoder
// under its own name, flags in columns 2 to 7 (" DEVSDT"), name from column 9.
// Made from what ffmpeg 5.1 prints for -encoders and -decoders.

#include <string>

namespace LegacyFfmpeg {

std::string codecsReport(const std::string &encodersListing, const std::string &decodersListing);

} // namespace LegacyFfmpeg
