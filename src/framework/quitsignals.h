#pragma once
// A logout or `kill` sends SIGTERM (a closed terminal SIGHUP): the program
// must then quit as if the user had asked, so its windows close normally and
// save what they keep.

#include <functional>

class QObject;

namespace Framework {

// Whether the program was asked to quit (a signal, a logout, the Quit
// command). Long jobs start nothing more once it was: a batch stops its
// running row and starts no other.
bool QuitRequested();
void RequestQuit();
// Forgets the request: for a program that goes on after all (tests).
void ForgetQuitRequest();

// From now on SIGTERM and SIGHUP call `quit` on the event loop of `context`'s
// thread, instead of ending the process on the spot.
void QuitOnSignals(QObject *context, std::function<void()> quit);

} // namespace Framework
