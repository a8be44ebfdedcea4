// Starts a program and prints the milliseconds until it maps its first
// top-level window of useful size on the X display, then stops it.
// Usage: mapwait <program> [arguments...]
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "no display\n"); return 2; }
    Window root = DefaultRootWindow(d);
    // Selected and synced before the fork, so that a window mapped at once by the new program is
    // still reported.
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    const double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        // The program leads its own process group, so kill(-pid) below also reaches the processes
        // it starts.
        setpgid(0, 0);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double shown = -1;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    while (shown < 0 && now_ms() - start < 30000) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != MapNotify || e.xmap.override_redirect) continue;
            XWindowAttributes a;
            if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width >= 300 && a.height >= 200) {
                shown = now_ms() - start;
                break;
            }
        }
        // Sleeps until the server sends something, 50 ms at most, so that the 30 s limit is still
        // checked on a quiet display.
        if (shown < 0) poll(&p, 1, 50);
    }
    kill(-pid, SIGTERM);
    // Up to 40 waits of 50 ms, 2 s in all, to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 40 && waitpid(pid, NULL, WNOHANG) == 0; ++i) usleep(50000);
    kill(-pid, SIGKILL);
    waitpid(pid, NULL, 0);
    printf("%.1f\n", shown);
    // After a timeout -1.0 is printed and the exit code is 1.
    return shown < 0;
}
