#include "framework/quitsignals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Framework {

namespace {

int g_pipe[2] = {-1, -1};
bool g_quitRequested = false;

// Only async-signal-safe work here: a byte to the event loop.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

} // namespace

bool QuitRequested() {
    return g_quitRequested;
}

void RequestQuit() {
    g_quitRequested = true;
}

void ForgetQuitRequest() {
    g_quitRequested = false;
}

void QuitOnSignals(QObject *context, std::function<void()> quit) {
    // Non-blocking: a wake-up with nothing to read must not hang the event
    // loop, nor a full pipe the signal handler.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    // A second call replaces the first: two notifiers on one socket would
    // both wake for one signal's byte.
    static QPointer<QSocketNotifier> s_notifier;
    delete s_notifier.data();
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, context);
    s_notifier = notifier;
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit = std::move(quit)] {
        char bytes[16];
        if (::read(g_pipe[1], bytes, sizeof bytes) <= 0)
            return;
        quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace Framework
