/*
 * Locates the installed ffmpeg and ffprobe and runs programs in two ways. The capturing way
 * collects the standard output of one or several children through pipes and discards their error
 * output. The forwarding way runs one child, relays its standard error past an OutputWatch, hands
 * stop signals on and kills the child when the owning process goes. The signal handler and the
 * forwarding run share file-level variables, so one forwarding run at a time is the limit, and
 * ownerGone() is to be asked after runForwarding has returned.
 */
#include "real_tool.h"
#include "output_watch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace LegacyFfmpeg {
namespace {

// Pid that passOn signals; 0 while no child is known.
volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_stopped = 0;
bool g_ownerGone = false;

// The program the run belongs to (VANTRELO_OWNER), and a descriptor that
// becomes readable when it ends (where the kernel offers one).
struct Owner {
    // 0 stands for no owner, which turns the watching off.
    long pid = 0;
    // Start time as text, compared with processStartTime: a pid reused by another process has a
    // different one.
    std::string start;
    int fd = -1;
    bool named() const { return pid > 0; }
    bool alive() const { return processStartTime(pid) == start; }
    // Also ends the watching: with pid 0 and fd -1, passThrough polls the child's pipe alone and
    // without a timeout. Calling it twice does no harm.
    void forget() {
        if (fd >= 0)
            close(fd);
        fd = -1;
        pid = 0;
    }
};

// Reads "pid:start", so "1234:56789" gives pid 1234 and start "56789". A missing part, or a number
// that does not stop exactly at the colon as in "12x:5", gives an unnamed owner.
Owner findOwner() {
    Owner owner;
    const char *mark = std::getenv(kOwnerVariable);
    const std::string text = mark ? mark : "";
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return owner;
    char *end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (pid <= 0 || end != text.c_str() + colon)
        return owner;
    owner.pid = pid;
    owner.start = text.substr(colon + 1);
#ifdef SYS_pidfd_open
    // A failed call gives -1, which selects the timed check in passThrough. The descriptor is
    // opened before runForwarding compares the start time, so a pid already reused by then is
    // noticed.
    owner.fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#endif
    return owner;
}

// Runs as a signal handler, so it keeps to flag-sized variables and kill(). The flag is set even
// without a child, which lets runForwarding catch up on an early stop.
void passOn(int signal) {
    g_stopped = 1;
    if (g_child > 0)
        kill(static_cast<pid_t>(g_child), signal);
}

bool isExecutableFile(const std::string &path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// The pointers borrow the strings of program and args, which must outlive the result. The closing
// null is what exec needs to find the end.
std::vector<char *> argv(const std::string &program, const std::vector<std::string> &args) {
    std::vector<char *> v;
    v.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args)
        v.push_back(const_cast<char *>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Uses the shell's convention: exit code 3 stays 3, and death by SIGKILL (9) becomes 128 + 9 =
// 137.
int statusToCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return statusToCode(status);
}

} // namespace

// Resolves symbolic links, so two names of one file compare equal as text; empty when the path
// cannot be resolved.
std::string canonicalPath(const std::string &path) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

std::string selfPath() { return canonicalPath("/proc/self/exe"); }

// "/usr/bin/ffmpeg" gives "/usr/bin", "/ffmpeg" gives "/", and a bare "ffmpeg" gives ".".
std::string folderOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The first folder of PATH holding an acceptable program of that name.
template <typename Accept>
std::string searchPath(const std::string &name, Accept accept) {
    const char *path = std::getenv("PATH");
    const std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The test is <= so that an empty last entry counts: in "/a:" the second pass starts at 3, the
    // length, and tries the current folder, as an empty PATH entry means.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string candidate = (end > start ? list.substr(start, end - start) : std::string(".")) + "/" + name;
        if (accept(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string findRealFfmpeg(const std::vector<std::string> &excludedCanonical) {
    auto acceptable = [&](const std::string &candidate) {
        if (!isExecutableFile(candidate))
            return false;
        const std::string canonical = canonicalPath(candidate);
        // Paths are compared with the whole list, but contents just with the first entry, where
        // main puts this program itself: that catches a copy under another name.
        return !canonical.empty() &&
               std::find(excludedCanonical.begin(), excludedCanonical.end(), canonical) == excludedCanonical.end() &&
               !(excludedCanonical.size() > 0 && sameContent(canonical, excludedCanonical.front()));
    };
    // A setting that is refused falls through to the PATH search.
    if (const char *setting = std::getenv("VANTRELO_FFMPEG"); setting && *setting && acceptable(setting))
        return setting;
    return searchPath("ffmpeg", acceptable);
}

std::string findFfprobe(const std::string &realFfmpeg) {
    const std::string beside = folderOf(realFfmpeg) + "/ffprobe";
    if (isExecutableFile(beside))
        return beside;
    return searchPath("ffprobe", isExecutableFile);
}

// Starts the program with its standard output on a new pipe whose reading end
// is returned in readEnd; the pid, or -1.
static pid_t spawnCapturing(const std::string &program, const std::vector<std::string> &args, int &readEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output loses the close-on-exec flag, while the pipe's own two
    // descriptors close at exec. Children started side by side thus do not hold each other's pipes
    // open.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char *> v = argv(program, args);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, v.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process kept a writing end, reading would never reach the end of the output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    readEnd = fds[0];
    return pid;
}

// Appends to output, whereas runCaptureTogether replaces what its vector held.
int runCapture(const std::string &program, const std::vector<std::string> &args, std::string &output) {
    std::vector<std::string> outputs;
    const int code = runCaptureTogether(program, {args}, outputs).front();
    output += outputs.front();
    return code;
}

std::vector<int> runCaptureTogether(const std::string &program, const std::vector<std::vector<std::string>> &argLists,
                                    std::vector<std::string> &outputs) {
    const std::size_t n = argLists.size();
    outputs.assign(n, std::string());
    std::vector<pid_t> pids(n, -1);
    std::vector<pollfd> fds(n, pollfd{-1, POLLIN, 0});
    // Every child is started before any is read, so they run at the same time. One that fails to
    // start keeps fd -1, which poll ignores, and its code stays -1.
    for (std::size_t i = 0; i < n; ++i)
        pids[i] = spawnCapturing(program, argLists[i], fds[i].fd);
    char buffer[65536];
    for (;;) {
        std::size_t open = 0;
        for (const pollfd &p : fds)
            open += p.fd >= 0;
        if (open == 0)
            break;
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Any event leads to a read, not just POLLIN: a closed pipe may report a hang-up
            // alone, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                outputs[i].append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    // Descriptors are left here just when poll failed. Closing them gives a child that still
    // writes a broken pipe, so the wait below is not held up by a full one.
    for (pollfd &p : fds)
        if (p.fd >= 0)
            close(p.fd);
    std::vector<int> codes(n, -1);
    for (std::size_t i = 0; i < n; ++i)
        if (pids[i] > 0)
            codes[i] = waitFor(pids[i]);
    return codes;
}

// Copies what the child writes on the pipe to this process's standard
// error, showing it to the watch, until the child closes its end. Should the
// owner go meanwhile, the child is killed (its whole group).
static void passThrough(int fd, pid_t child, OutputWatch *watch, Owner &owner) {
    char buffer[16384];
    bool writable = true;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {owner.fd, POLLIN, 0}};
        const nfds_t count = owner.fd >= 0 ? 2 : 1;
        // Without a descriptor for the owner, it is looked at twice a second.
        const int timeout = owner.named() && owner.fd < 0 ? 500 : -1;
        const int ready = poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (owner.named() && ((count == 2 && fds[1].revents != 0) || (ready == 0 && !owner.alive()))) {
            g_ownerGone = true;
            owner.forget();
            // The negative number addresses the group; the second kill covers a child that has not
            // yet reached its setpgid. The loop goes on until the pipe closes.
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
        }
        // Nothing to read from the child: a timeout, an interrupted poll, or an event on the
        // owner's descriptor alone.
        if (ready <= 0 || fds[0].revents == 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;  // a stop request was passed on: keep reading to the end
        if (n <= 0)
            break;
        if (watch)
            watch->feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        // Nobody reading any more is no reason to stop ffmpeg: its output still drains.
        for (ssize_t done = 0; writable && done < n;) {
            const ssize_t w = write(STDERR_FILENO, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                writable = false;
            else
                done += w;
        }
    }
    if (watch)
        watch->finish();
    close(fd);
}

// Gives the child's exit code, or -1 when the owner was already gone or the pipe or fork failed. A
// failed exec shows as 127, the child's own exit code.
int runForwarding(const std::string &program, const std::vector<std::string> &args, OutputWatch *watch) {
    Owner owner = findOwner();
    if (owner.named() && !owner.alive()) {
        g_ownerGone = true;
        owner.forget();
        return -1;
    }
    // Installed before the fork so that a stop during start-up is recorded. Without SA_RESTART, a
    // signal interrupts blocking calls, hence the EINTR tests in passThrough and waitFor.
    struct sigaction action {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) {
        owner.forget();
        return -1;
    }
    std::vector<char *> v = argv(program, args);
    const pid_t parent = getpid();
    // The child leads a group of its own, so a stop sent to our whole group
    // reaches it once, through us: ffmpeg takes a second SIGINT as a demand
    // to abandon its output unfinished. It dies with us all the same.
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers a parent that ends after prctl; a changed parent pid reveals one
        // that ended before it.
        if (getppid() != parent)
            _exit(127);
        // Until this point a stop would run the inherited passOn, whose g_child is 0 here, and be
        // lost.
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            signal(s, SIG_DFL);
        dup2(fds[1], STDERR_FILENO);
        execv(program.c_str(), v.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        owner.forget();
        return -1;
    }
    // Set before g_stopped is read: an earlier stop is found in the flag, a later one goes through
    // passOn.
    g_child = pid;
    if (g_stopped)  // a stop that came while the child was being started
        kill(pid, SIGTERM);
    // A stop to write to a closed console must not end us before ffmpeg.
    signal(SIGPIPE, SIG_IGN);
    // The pipe is drained before the wait, since a child blocked on a full pipe would never exit.
    passThrough(fds[0], pid, watch, owner);
    owner.forget();
    const int code = waitFor(pid);
    g_child = 0;
    return code;
}

// A file that cannot be read counts as different.
bool sameContent(const std::string &a, const std::string &b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    const int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    static char ba[65536], bb[65536];
    while (same) {
        const ssize_t na = read(fa, ba, sizeof ba);
        if (na <= 0) {
            // The end of the first file suffices, as the sizes were found equal; a read error
            // gives false.
            same = na == 0;
            break;
        }
        ssize_t nb = 0;
        // A read may return less than asked: for 65536 bytes, 40000 may come first and 25536 next.
        // Both blocks must be equally long before they are compared.
        while (nb < na) {
            const ssize_t r = read(fb, bb + nb, static_cast<std::size_t>(na - nb));
            if (r <= 0)
                break;
            nb += r;
        }
        same = nb == na && std::memcmp(ba, bb, static_cast<std::size_t>(na)) == 0;
    }
    if (fa >= 0)
        close(fa);
    if (fb >= 0)
        close(fb);
    return same;
}

bool wasStopped() { return g_stopped != 0; }

bool ownerGone() { return g_ownerGone; }

std::string processStartTime(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream text;
    text << in.rdbuf();
    // The command name (field 2) is in parentheses and may hold anything:
    // the fields are counted from the last closing one (field 3 on).
    const std::string all = text.str();
    // With a name such as "a) b", searching from the front would stop inside the name and shift
    // the count.
    const std::size_t paren = all.rfind(')');
    if (!in || paren == std::string::npos)
        return {};
    std::istringstream fields(all.substr(paren + 1));
    std::string field;
    // Field 22 is the start time, the 20th word after the parenthesis; a shorter line gives an
    // empty result.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return field;
    return {};
}

} // namespace LegacyFfmpeg
