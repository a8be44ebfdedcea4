#pragma once
// The codec report kept on disk, so that only the first -codecs after the
// real ffmpeg changes pays for its two listings. One file per real ffmpeg in
// the user's cache folder, tied to that ffmpeg's path, size and modification
// time and to the adapter build; a file that does not match is simply ignored.

#include <optional>
#include <string>

namespace LegacyFfmpeg {

// $XDG_CACHE_HOME/Vantrelo, else ~/.cache/Vantrelo; empty when neither is known.
std::string codecsCacheFolder();

// What the kept report must match: the real ffmpeg (canonical path, size,
// modification time) and the adapter (version, size, modification time).
// Empty when either file cannot be read.
std::string codecsCacheKey(const std::string &realFfmpeg, const std::string &adapter);

// The cache file of a real ffmpeg inside a folder.
std::string codecsCacheFile(const std::string &folder, const std::string &realFfmpeg);

// The report kept under that key; nothing when the file is missing, from
// another key, truncated or damaged.
std::optional<std::string> readCachedReport(const std::string &file, const std::string &key);

// Keeps the report: written beside, then renamed over the file, so a reader
// never sees half of it. The folder is made when missing. False when it could
// not be written (nothing is left behind then).
bool writeCachedReport(const std::string &file, const std::string &key, const std::string &report);

} // namespace LegacyFfmpeg
