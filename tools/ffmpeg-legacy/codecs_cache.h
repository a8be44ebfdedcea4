#pragma once
// The codec report kept on disk, so that only the first -codecs after the
// real ffmpeg changes pays for its two listings. One file per real ffmpeg in
// the user's cache folder, tied to that ffmpeg's path, size and modification
// time and to the adapter build; a file that does not match is simply ignored.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace LegacyFfmpeg {

// $XDG_CACHE_HOME/Vantrelo, else ~/.cache/Vantrelo; empty when neither is known.
std::string codecsCacheFolder();

// What the kept report must match: the real ffmpeg (canonical path, size,
// modification time) and the adapter (version, size, modification time).
// Empty when either file cannot be read.
std::string codecsCacheKey(const std::string &realFfmpeg, const std::string &adapter);

// The cache file of one listing ("codecs", "demuxers") of a real ffmpeg inside a folder.
std::string codecsCacheFile(const std::string &folder, const std::string &realFfmpeg, const std::string &what = "codecs");

// The report kept under that key; nothing when the file is missing, from
// another key, truncated or damaged.
std::optional<std::string> readCachedReport(const std::string &file, const std::string &key);

// Keeps the report: written beside, then renamed over the file, so a reader
// never sees half of it. The folder is made when missing. False when it could
// not be written (nothing is left behind then).
bool writeCachedReport(const std::string &file, const std::string &key, const std::string &report);

// What the caller makes of listings of the real ffmpeg ("what" names it),
// kept in the cache while that ffmpeg and the adapter stay the same: read
// back, or made from the listings (run at the same time) and kept. Nothing
// when a listing failed. adapter: the program whose build the cache is tied to.
std::optional<std::string> cachedListing(const std::string &what, const std::string &realFfmpeg,
                                         const std::string &adapter,
                                         const std::vector<std::vector<std::string>> &listings,
                                         const std::function<std::string(const std::vector<std::string> &)> &make);

} // namespace LegacyFfmpeg
