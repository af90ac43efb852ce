#pragma once

// Test helper for anything that talks to the marking API simulator: runs the real mark_api_sim with
// the API and the local module on free loopback ports of their own, every request recorded.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orkal::testing {

class MarkApiSimulator {
public:
    struct Launch {
        std::string config;            // JSON text of a configuration file; empty = none
        std::vector<std::string> args; // further command-line options
    };

    MarkApiSimulator();
    ~MarkApiSimulator();
    MarkApiSimulator(const MarkApiSimulator&) = delete;
    MarkApiSimulator& operator=(const MarkApiSimulator&) = delete;

    // Starts the program and waits until both ports listen; throws when it exits or does not listen
    // in time.
    void Start(const Launch& launch = {});
    // Starts the program and returns its exit code without expecting it to listen.
    int RunToExit(const Launch& launch, int timeoutMs = 10000);
    void Stop(); // SIGTERM and wait
    bool Running();

    std::uint16_t ApiPort() const { return m_apiPort; }
    std::uint16_t LmPort() const { return m_lmPort; }
    // A temporary folder of this simulator, removed at the end (certificates may go there).
    const std::string& Folder() const { return m_root; }
    // What the program wrote to stdout and stderr.
    std::string Output() const;
    // The recorded requests, oldest first.
    std::vector<nlohmann::json> Requests() const;
    std::string RequestFile() const { return m_root + "/requests.jsonl"; }

private:
    pid_t Spawn(const Launch& launch);

    std::string m_root;
    pid_t m_pid = -1;
    std::uint16_t m_apiPort = 0;
    std::uint16_t m_lmPort = 0;
};

// Path of the built program.
std::string MarkApiSimulatorProgram();

} // namespace orkal::testing
