/*
 * Keeps text derived from ffmpeg's listings on disk and hands it back while the programs behind it
 * are unchanged. cachedListing drives the rest: it builds a key from file stamps, returns what
 * readCachedReport accepts for it, and otherwise runs the listings, passes their output to make
 * and stores the result through writeCachedReport. The file name depends on the ffmpeg path and
 * the kind of listing, not on the stamps, so a changed ffmpeg overwrites its old file. Trouble
 * with the cache costs time but does not fail the call.
 */
#include "codecs_cache.h"
#include "real_tool.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VANTRELO_VERSION
#define VANTRELO_VERSION "dev"
#endif

namespace LegacyFfmpeg {
namespace {

constexpr char kMagic[] = "Vantrelo codecs 1\n";

// FNV-1a: enough to notice a damaged file, not meant against tampering.
std::uint64_t fingerprint(const std::string &a, const std::string &b) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::string *s : {&a, &b})
        for (unsigned char c : *s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    return h;
}

// Empty when the file cannot be examined, which codecsCacheKey turns into an empty key and so into
// a run without cache. Example: "1024:90.5" for size, seconds and nanoseconds.
std::string stamp(const std::string &path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return {};
    return std::to_string(static_cast<long long>(st.st_size)) + ':' +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + '.' +
           std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
}

bool makeFolders(const std::string &folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent))
        return false;
    // EEXIST counts as success: another process may have made the folder since the stat above.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string &data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure, since repeating it could loop without end.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string codecsCacheFolder() {
    if (const char *xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/Vantrelo";
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache/Vantrelo";
    return {};
}

std::string codecsCacheKey(const std::string &realFfmpeg, const std::string &adapter) {
    const std::string real = canonicalPath(realFfmpeg);
    const std::string realStamp = stamp(real);
    const std::string adapterStamp = stamp(adapter);
    if (realStamp.empty() || adapterStamp.empty())
        return {};
    return "adapter " VANTRELO_VERSION " " + adapterStamp + "\nffmpeg " + realStamp + " " + real + "\n";
}

std::string codecsCacheFile(const std::string &folder, const std::string &realFfmpeg, const std::string &what) {
    char name[40];
    std::snprintf(name, sizeof name, "-%016llx",
                  static_cast<unsigned long long>(fingerprint(canonicalPath(realFfmpeg), {})));
    return folder + "/ffmpeg-" + what + name;
}

// The file: the magic line, "<key length> <report length> <fingerprint>\n",
// the key, the report.
std::optional<std::string> readCachedReport(const std::string &file, const std::string &key) {
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string data;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        data.append(buffer, n);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed || !data.starts_with(kMagic))
        return std::nullopt;
    // The array also counts the closing NUL, which is not in the file.
    std::size_t pos = sizeof kMagic - 1;
    const std::size_t lineEnd = data.find('\n', pos);
    if (lineEnd == std::string::npos)
        return std::nullopt;
    unsigned long long keyLength = 0, reportLength = 0, sum = 0;
    char tail = 0;
    // The %c catches text after the fingerprint: "52 900 1f" gives 3 conversions, "52 900 1f;"
    // gives 4 and is refused.
    if (std::sscanf(data.substr(pos, lineEnd - pos).c_str(), "%llu %llu %llx%c", &keyLength, &reportLength, &sum,
                    &tail) != 3)
        return std::nullopt;
    pos = lineEnd + 1;
    // The lengths have to account for the file to the byte, so a cut or extended file fails here
    // before its content is hashed.
    if (keyLength != key.size() || data.size() - pos != keyLength + reportLength ||
        data.compare(pos, keyLength, key) != 0)
        return std::nullopt;
    std::string report = data.substr(pos + keyLength);
    if (fingerprint(key, report) != sum)
        return std::nullopt;
    return report;
}

bool writeCachedReport(const std::string &file, const std::string &key, const std::string &report) {
    if (key.empty() || !makeFolders(folderOf(file)))
        return false;
    // Beside the target, hence on the same file system, where rename replaces the old file in one
    // step.
    std::string temporary = file + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    char header[80];
    std::snprintf(header, sizeof header, "%zu %zu %016llx\n", key.size(), report.size(),
                  static_cast<unsigned long long>(fingerprint(key, report)));
    // The data is flushed before the rename, so that after a crash the name does not lead to a
    // file without its content.
    const bool written = writeAll(fd, std::string(kMagic) + header + key + report) && fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> cachedListing(const std::string &what, const std::string &realFfmpeg,
                                         const std::string &adapter,
                                         const std::vector<std::vector<std::string>> &listings,
                                         const std::function<std::string(const std::vector<std::string> &)> &make) {
    const std::string key = codecsCacheKey(realFfmpeg, adapter);
    const std::string folder = codecsCacheFolder();
    // An empty name switches both reading and writing of the cache off.
    const std::string file = key.empty() || folder.empty() ? std::string() : codecsCacheFile(folder, realFfmpeg, what);
    if (!file.empty())
        if (std::optional<std::string> kept = readCachedReport(file, key))
            return kept;
    std::vector<std::string> outputs;
    // One failed listing ends the call before anything is made or kept, so a broken run does not
    // reach the cache.
    for (int code : runCaptureTogether(realFfmpeg, listings, outputs))
        if (code != 0)
            return std::nullopt;
    const std::string made = make(outputs);
    // A cache that cannot be written only costs the next run its listings.
    if (!file.empty())
        writeCachedReport(file, key, made);
    return made;
}

} // namespace LegacyFfmpeg
