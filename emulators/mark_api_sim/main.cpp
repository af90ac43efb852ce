// mark_api_sim: the marking system's online API and its local module, simulated on loopback ports.
#include "emulators/mark_api_sim/MarkApiServer.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

using namespace orkal::markapisim;

namespace {

// Written whole and renamed, so a waiting test never reads half a number.
void WritePortFile(const std::string& path, int port) {
    if (path.empty()) {
        return;
    }
    const std::string tmp = path + ".tmp";
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << port << '\n';
    std::rename(tmp.c_str(), path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    SimOptions options;
    try {
        bool help = false;
        options = ParseCommandLine(argc, argv, &help);
        if (help) {
            std::fputs(CommandLineHelp(), stdout);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mark_api_sim: %s\n", e.what());
        return 2;
    }

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    MarkApiServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "mark_api_sim: %s\n", error.c_str());
        return 1;
    }
    WritePortFile(options.lmPortFile, server.LmPort());
    WritePortFile(options.portFile, server.ApiPort());
    const char* scheme = options.certFile.empty() ? "http" : "https";
    std::printf("mark_api_sim: API on %s://%s:%d%s, local module on port %d\n", scheme,
                options.bindAddress.c_str(), server.ApiPort(), options.apiPath.c_str(), server.LmPort());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
