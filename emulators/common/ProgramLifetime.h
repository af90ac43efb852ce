#pragma once
// How a simulator program lives: the stop signals are taken by one waiting thread, and the port it
// listens on is told through a file a test polls.
#include <csignal>
#include <string>

namespace orkal::emulators {

// Blocks SIGTERM, SIGINT and SIGHUP in this thread and in every thread started after it, and stops
// SIGPIPE from ending the program on a closed connection. Call before any thread starts.
sigset_t BlockStopSignals();
// Returns the stop signal that came.
int WaitForStopSignal(const sigset_t& stopSignals);

// Written whole and renamed, so a waiting test never reads half a number. Nothing for an empty path.
void WritePortFile(const std::string& path, int port);

} // namespace orkal::emulators
