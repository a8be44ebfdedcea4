#pragma once
// Turns an ffmpeg argument vector written for the older ffmpeg builds (around
// 2011) into one that Debian's ffmpeg 5.1 accepts with the same meaning.
// Pure: no file, process or environment is touched, so tests can drive it
// with a table of vectors.

#include <string>
#include <string_view>
#include <vector>

namespace LegacyFfmpeg {

struct Rewrite {
    std::vector<std::string> args;   // the new arguments, program name excluded
    std::vector<std::string> notes;  // one line each, for standard error
    std::string error;               // not empty: the command cannot be expressed
};

// The argument vector (program name excluded) rewritten. Modern arguments come
// back unchanged; -nostdin is not added here (the program adds it).
Rewrite rewrite(const std::vector<std::string> &args);

// True when the option (written without its leading "-", stream specifier
// allowed) takes a value in the next argument.
bool takesValue(std::string_view option);

// True when the vector asks for the codec report (-codecs as an option).
bool asksForCodecs(const std::vector<std::string> &args);

// What an input may be read through: local files, and the pipes and file
// descriptors the application itself hands over.
inline constexpr std::string_view kLocalProtocols = "file,pipe,fd";

// True when an input of the command has its format chosen by ffmpeg (no -f).
bool hasProbedInput(const std::vector<std::string> &args);

// The command with every input limited to local protocols and, where ffmpeg
// chooses the format itself, to the given demuxers (comma-separated; none
// when empty). An input's own -protocol_whitelist or -f is kept as given.
std::vector<std::string> guardInputs(const std::vector<std::string> &args, const std::string &demuxers);

// The files the command reads (its -i values) and those it writes, in order,
// as the command names them; nothing when it cannot be read.
std::vector<std::string> inputFiles(const std::vector<std::string> &args);
std::vector<std::string> outputFiles(const std::vector<std::string> &args);

// The video encoder an output gets by default from its format name or its
// file name's extension, as ffmpeg 5.1 chooses it; empty when unknown.
std::string defaultVideoEncoder(std::string_view format, std::string_view file);

} // namespace LegacyFfmpeg
