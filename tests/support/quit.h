#pragma once
// A logout or `kill` sent to the test program itself, and the program
// brought back to life after it: the quit tests run among others in one
// process.

#include "app/startup.h"
#include "framework/quitsignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace TestSupport {

// Sends SIGTERM to this process, through the program's own handling, at the
// first poll where `ready` holds; `sent` tells whether it went.
inline void TermWhen(std::function<bool()> ready, bool *sent, int pollMs = 100) {
    Startup::_QuitOnSignals();
    *sent = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, sent, ready = std::move(ready)] {
        if (!ready())
            return;
        ::kill(::getpid(), SIGTERM);
        *sent = true;
        poll->deleteLater();
    });
    poll->start(pollMs);
}

// Whether the program was asked to quit; then forgets it and lets the exit
// every event loop was told reach the main loop, so that the next loop runs.
inline bool TakeQuitRequest() {
    const bool quitting = Framework::QuitRequested();
    Framework::ForgetQuitRequest();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return quitting;
}

} // namespace TestSupport
