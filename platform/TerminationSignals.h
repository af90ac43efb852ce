#pragma once

#include <functional>

namespace orkal::platform {

// Runs `onSignal` in the main thread when the process gets SIGTERM, SIGINT or SIGHUP (system
// shutdown, Ctrl+C, a closed terminal). Needs a running QCoreApplication; call it before the
// database engine loads: the engine installs its own handlers for these signals, which chain to
// one found in place but otherwise keep the process alive.
void HandleTerminationSignals(std::function<void()> onSignal);

} // namespace orkal::platform
