/*
 * Uses a self-pipe to turn SIGTERM, SIGINT and SIGHUP into an event-loop callback. The signal
 * handler only writes one byte to a non-blocking pipe. A QSocketNotifier on the read end wakes the
 * main thread, which drains the pipe and calls the stored function.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orkal::platform {

namespace {

// The pipe is created on the first call and reused by later ones.
int g_wakeFds[2] = {-1, -1};

void OnSignal(int signal) {
    // Only async-signal-safe work here: wake the event loop.
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The pipe is non-blocking, so when it is full the write fails instead of blocking inside the
    // handler; the bytes already queued still wake the loop.
    [[maybe_unused]] const ssize_t written = write(g_wakeFds[1], &byte, 1);
}

} // namespace

void HandleTerminationSignals(std::function<void()> onSignal) {
    if (g_wakeFds[0] < 0 && pipe2(g_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        unsigned char drain[16];
        // Draining every byte stops the notifier from firing again for signals already seen, so
        // several signals that arrive together produce one callback.
        while (read(g_wakeFds[0], drain, sizeof drain) > 0) {
        }
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace orkal::platform
