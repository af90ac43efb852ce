#pragma once

#include "emulators/common/Base64.h"

// Test helpers for anything that talks to the register driver simulator: a framed client and a
// launcher that runs the real vt_inecrman on a free port with its own temporary state folder.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace orkal::testing {

using nlohmann::json;

// 4-byte big-endian length + body.
std::string DriverFrame(std::string_view body);

// Marking codes travel in requests as Base64.
using emulators::EncodeBase64;

// One TCP connection to the driver. Throws std::runtime_error when it cannot connect.
class DriverConnection {
public:
    explicit DriverConnection(std::uint16_t port);
    ~DriverConnection();
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;

    void SendRaw(std::string_view bytes);
    void SendBody(std::string_view body) { SendRaw(DriverFrame(body)); }
    // The next answer body; nullopt when the service closed the connection or nothing came in time.
    std::optional<std::string> ReadBody(int timeoutMs = 5000);
    // Sends a request and parses its answer; throws when there is none or it is not JSON.
    json Exchange(const json& request, int timeoutMs = 5000);
    // True when the service closes the connection within the time (reading and dropping any data).
    bool WaitClosed(int timeoutMs = 5000);

private:
    int m_fd = -1;
};

// The real program, started on a free port. The state folder is a fresh temporary one unless given,
// and is removed at the end unless it was given.
class SimulatorProcess {
public:
    struct Launch {
        std::string config;            // JSON text of a configuration file; empty = none
        std::vector<std::string> args; // further command-line options
    };

    explicit SimulatorProcess(std::string stateDir = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Starts the program and waits until it listens; throws when it exits or does not listen in time.
    void Start(const Launch& launch = {});
    // Starts the program and returns its exit code without expecting it to listen.
    int RunToExit(const Launch& launch, int timeoutMs = 10000);
    void Stop(); // SIGTERM and wait
    void Kill(); // SIGKILL and wait: a crash, as far as the state folder is concerned
    bool Running();
    void Restart(const Launch& launch = {}) {
        Stop();
        Start(launch);
    }

    std::uint16_t Port() const { return m_port; }
    const std::string& StateDir() const { return m_stateDir; }

    // One exchange on a new connection, as the workstation does.
    json Exchange(const json& request);
    // "OpenSession" on the default port; returns the key (fails the test when refused).
    std::string OpenSession();

    std::vector<json> Journal() const;
    // Request bodies as received, oldest first; recorded only when started with --record-requests.
    std::vector<std::string> Requests() const;
    std::string Tape() const;
    std::string Log() const;
    json State() const;

private:
    pid_t Spawn(const Launch& launch);

    std::string m_root; // temporary folder holding state, config and port file
    std::string m_stateDir;
    bool m_ownState = true;
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

// Path of the built program.
std::string SimulatorProgram();

} // namespace orkal::testing
