#pragma once

#include "emulators/vt_inecrman/Commands.h"
#include "emulators/vt_inecrman/StateStore.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace orkal::driversim {

// What the server does with one request.
struct Exchange {
    std::string answer;  // body to send
    bool send = true;    // false: close the connection without answering
    int delayMs = 0;     // wait this long before answering
    std::string problem; // non-empty: the request was bad; one log line
};

// The register and its driver: parses a request body, runs the command under one lock, commits
// the state, and applies the configured faults. Safe to call from many connection threads.
class SimulatedRegister {
public:
    // Opens the state folder and loads the state; throws std::runtime_error when it cannot.
    explicit SimulatedRegister(SimulatorOptions options);

    Exchange Handle(std::string_view body);

    const SimulatorOptions& Options() const { return m_options; }
    const StateStore& Store() const { return m_store; }
    std::time_t Now() const;

private:
    struct Outcome {
        Answer answer;
        std::string problem;
    };
    Outcome Run(const Json& request, const std::string& command);
    const FaultRule* TakeFault(const std::string& command);

    SimulatorOptions m_options;
    StateStore m_store;
    std::mutex m_mutex;
    RegisterState m_state;
    SessionTable m_sessions;
    std::map<std::string, CommandEntry> m_commands;
    std::vector<int> m_faultUses;
    std::vector<int> m_faultPassed; // commands let through before the rule's "after" was reached
};

// Deepest nesting of objects and arrays in a JSON text (brackets inside strings do not count); lets
// the service refuse absurd nesting before parsing.
int JsonNestingDepth(std::string_view text);

} // namespace orkal::driversim
