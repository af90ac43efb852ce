#pragma once

#include <functional>

namespace orkal::platform {

// Runs `onSignal` in the main thread, from the event loop, when the process gets SIGTERM, SIGINT
// or SIGHUP (system shutdown, Ctrl+C, a closed terminal). Needs a QCoreApplication. The database
// client library handles SIGINT and SIGTERM too and calls a handler it finds in place; a program
// that uses this also calls LeaveEngineShutdownToProgram() (platform/firebird/FbEngine.h), or the
// library stops the engine by itself at the same time.
void HandleTerminationSignals(std::function<void()> onSignal);

} // namespace orkal::platform
