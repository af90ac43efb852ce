/*
 * Sets up stop-signal handling for a simulator and writes its listening port to a file.
 */
#include "emulators/common/ProgramLifetime.h"

#include <cstdio>
#include <fstream>
#include <pthread.h>

namespace orkal::emulators {

sigset_t BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    // Threads created later inherit this mask, so only sigwait takes these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

int WaitForStopSignal(const sigset_t& stopSignals) {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return signal;
}

void WritePortFile(const std::string& path, int port) {
    if (path.empty())
        return;
    const std::string tmp = path + ".tmp";
    // The temporary stream is closed at the end of this statement, before the rename puts the
    // whole file in place.
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << port << '\n';
    std::rename(tmp.c_str(), path.c_str());
}

} // namespace orkal::emulators
