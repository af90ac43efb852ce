// vt_inecrman: the fiscal register driver service with a simulated register.
#include "emulators/common/ProgramLifetime.h"
#include "emulators/vt_inecrman/DriverServer.h"
#include "emulators/vt_inecrman/SimulatedRegister.h"
#include "emulators/vt_inecrman/StateStore.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

using namespace orkal::driversim;

// An empty result means the program ends here with the status that OptionsOrExit put into
// exitStatus.
int main(int argc, char** argv) {
    int exitStatus = 0;
    const std::optional<SimulatorOptions> parsed = orkal::emulators::OptionsOrExit<SimulatorOptions>(
        "vt_inecrman", argc, argv, ParseCommandLine, CommandLineHelp(), exitStatus);
    if (!parsed)
        return exitStatus;
    const SimulatorOptions& options = *parsed;

    // Before any thread starts, so that only the wait below sees them.
    const sigset_t stopSignals = orkal::emulators::BlockStopSignals();

    try {
        // The register is built first because it takes the folder lock and loads the state. The
        // log file lives in that same folder, and the server needs both. They are destroyed in
        // reverse order after Stop.
        SimulatedRegister reg(options);
        ServiceLog log(reg.Store().LogPath());
        DriverServer server(reg, log);
        std::string error;
        // A start failure goes to service.log with exit status 1.
        if (!server.Start(options.port, &error)) {
            log.Line("not started: " + error);
            return 1;
        }
        // The port file is written only after Start succeeds and carries the actual port, which
        // matters when port 0 asked for any free one.
        orkal::emulators::WritePortFile(options.portFile, server.Port());
        log.Line("listening on 127.0.0.1:" + std::to_string(server.Port()) + ", register on " +
                 options.registerPort + ", state in " + options.stateDir);
        const int signal = orkal::emulators::WaitForStopSignal(stopSignals);
        log.Line("stopping on signal " + std::to_string(signal));
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vt_inecrman: %s\n", e.what());
        return 1;
    }
}
