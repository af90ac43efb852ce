// vt_inecrman: the fiscal register driver service with a simulated register.
#include "emulators/vt_inecrman/DriverServer.h"
#include "emulators/vt_inecrman/SimulatedRegister.h"
#include "emulators/vt_inecrman/StateStore.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

using namespace orkal::driversim;

int main(int argc, char** argv) {
    SimulatorOptions options;
    try {
        bool help = false;
        options = ParseCommandLine(argc, argv, &help);
        if (help) {
            std::fputs(CommandLineHelp(), stdout);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vt_inecrman: %s\n", e.what());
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

    try {
        SimulatedRegister reg(options);
        ServiceLog log(reg.Store().LogPath());
        DriverServer server(reg, log);
        std::string error;
        if (!server.Start(options.port, &error)) {
            log.Line("not started: " + error);
            return 1;
        }
        if (!options.portFile.empty()) {
            // Written whole and renamed, so a waiting test never reads half a number.
            const std::string tmp = options.portFile + ".tmp";
            AppendToFile(tmp, std::to_string(server.Port()) + "\n", false);
            std::rename(tmp.c_str(), options.portFile.c_str());
        }
        log.Line("listening on 127.0.0.1:" + std::to_string(server.Port()) + ", register on " +
                 options.registerPort + ", state in " + options.stateDir);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        log.Line("stopping on signal " + std::to_string(signal));
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vt_inecrman: %s\n", e.what());
        return 1;
    }
}
