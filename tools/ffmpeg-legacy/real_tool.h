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
// SIGINT, SIGTERM and SIGHUP to it; returns as runCapture does, -1 too when
// the owner (VANTRELO_OWNER, below) is gone before the start. When the owner goes during the
// run, the program is killed. Its standard error goes through this process,
// unchanged, and the watch, when given, reads it on the way.
int runForwarding(const std::string &program, const std::vector<std::string> &args, OutputWatch *watch = nullptr);

// True when both files hold the same bytes (a copy of a program).
bool sameContent(const std::string &a, const std::string &b);

// True once runForwarding passed on a stop request.
bool wasStopped();

// The program whose run this is, as the environment names it:
// VANTRELO_OWNER="<process id>:<start time>" (the start time in clock ticks,
// field 22 of /proc/<pid>/stat, so a number used again by another process is
// not taken for it). A run must not outlive that program: runForwarding ends
// its child at once when it goes, and starts none when it is gone already.
inline constexpr const char *kOwnerVariable = "VANTRELO_OWNER";

// The start time of a running process (field 22 of its /proc stat); empty when it does not run.
std::string processStartTime(long pid);

// True once runForwarding found the program that asked for the run gone.
bool ownerGone();

} // namespace LegacyFfmpeg
