#pragma once
// Finding the real ffmpeg behind our stand-ins, and running programs with an
// argument vector (no shell). POSIX only: the stand-ins start in a few
// milliseconds and link nothing else.

#include <string>
#include <vector>

namespace LegacyFfmpeg {

// The canonical form of a path (symbolic links resolved); empty when it does not exist.
std::string canonicalPath(const std::string &path);

// The canonical path of the running program.
std::string selfPath();

// The folder part of a path ("/a/b/c" gives "/a/b").
std::string folderOf(const std::string &path);

// The real ffmpeg: the setting VANTRELO_FFMPEG when it names an executable
// that is none of the excluded programs, else the first "ffmpeg" on PATH that
// is none of them (compared by canonical path) nor a copy of the first one.
// Empty when there is none.
std::string findRealFfmpeg(const std::vector<std::string> &excludedCanonical);

// The ffprobe beside the real ffmpeg, else the first one on PATH; empty when none.
std::string findFfprobe(const std::string &realFfmpeg);

// Runs a program and returns its exit code (128 + signal when killed, -1 when
// it could not start); its standard output is collected in output, its
// standard error dropped.
int runCapture(const std::string &program, const std::vector<std::string> &args, std::string &output);

// Runs the program once per argument list, all at the same time; outputs[i]
// and the i-th code are those of the i-th run, as runCapture gives them.
std::vector<int> runCaptureTogether(const std::string &program, const std::vector<std::vector<std::string>> &argLists,
                                    std::vector<std::string> &outputs);

class OutputWatch;

// Runs a program with this process's standard output and error, passing on
// SIGINT, SIGTERM and SIGHUP to it; returns as runCapture does. With a watch,
// its standard error goes through this process, unchanged, and the watch
// reads it on the way.
int runForwarding(const std::string &program, const std::vector<std::string> &args, OutputWatch *watch = nullptr);

// True when both files hold the same bytes (a copy of a program).
bool sameContent(const std::string &a, const std::string &b);

// True once runForwarding passed on a stop request.
bool wasStopped();

} // namespace LegacyFfmpeg
