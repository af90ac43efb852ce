#pragma once
// How a simulator program lives: the stop signals are taken by one waiting thread, and the port it
// listens on is told through a file a test polls.
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace orkal::emulators {

// Blocks SIGTERM, SIGINT and SIGHUP in this thread and in every thread started after it, and stops
// SIGPIPE from ending the program on a closed connection. Call before any thread starts.
sigset_t BlockStopSignals();
// Returns the stop signal that came.
int WaitForStopSignal(const sigset_t& stopSignals);

// The options of the command line; nothing when the program should end at once, with exitStatus set:
// 0 after printing the help, 2 after printing the mistake.
template <typename Options, typename Parse>
std::optional<Options> OptionsOrExit(const char* program, int argc, char** argv, Parse parse,
                                     const char* help, int& exitStatus) {
    try {
        bool helpAsked = false;
        Options options = parse(argc, argv, &helpAsked);
        if (!helpAsked)
            return options;
        std::fputs(help, stdout);
        exitStatus = 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        exitStatus = 2;
    }
    return std::nullopt;
}

// Written whole and renamed, so a waiting test never reads half a number. Nothing for an empty path.
void WritePortFile(const std::string& path, int port);

} // namespace orkal::emulators
