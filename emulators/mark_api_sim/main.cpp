// mark_api_sim: the marking system's online API and its local module, simulated on loopback ports.
#include "emulators/common/ProgramLifetime.h"
#include "emulators/mark_api_sim/MarkApiServer.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

using namespace orkal::markapisim;

int main(int argc, char** argv) {
    int exitStatus = 0;
    const std::optional<SimOptions> parsed = orkal::emulators::OptionsOrExit<SimOptions>(
        "mark_api_sim", argc, argv, ParseCommandLine, CommandLineHelp(), exitStatus);
    if (!parsed)
        return exitStatus;
    const SimOptions& options = *parsed;

    // Before any thread starts, so that only the wait below sees them.
    const sigset_t stopSignals = orkal::emulators::BlockStopSignals();

    MarkApiServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "mark_api_sim: %s\n", error.c_str());
        return 1;
    }
    orkal::emulators::WritePortFile(options.lmPortFile, server.LmPort());
    orkal::emulators::WritePortFile(options.portFile, server.ApiPort());
    const char* scheme = options.certFile.empty() ? "http" : "https";
    std::printf("mark_api_sim: API on %s://%s:%d%s, local module on port %d\n", scheme,
                options.bindAddress.c_str(), server.ApiPort(), options.apiPath.c_str(), server.LmPort());
    std::fflush(stdout);
    orkal::emulators::WaitForStopSignal(stopSignals);
    server.Stop();
    return 0;
}
