#pragma once
// A logout or `kill` sends SIGTERM (a closed terminal SIGHUP): the program
// must then quit as if the user had asked, so its windows close normally and
// save what they keep.

#include <functional>

class QObject;

namespace Framework {

// From now on SIGTERM and SIGHUP call `quit` on the event loop of `context`'s
// thread, instead of ending the process on the spot.
void QuitOnSignals(QObject *context, std::function<void()> quit);

} // namespace Framework
