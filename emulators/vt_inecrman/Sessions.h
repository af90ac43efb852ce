#pragma once

#include "emulators/vt_inecrman/SimulatorOptions.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace orkal::driversim {

using SteadyTime = std::chrono::steady_clock::time_point;

// A marking code sent with "CheckMarkingCode" and what the simulated checks say about it.
struct MarkCheck {
    std::string code;
    int plannedStatus = 0;
    MarkingOutcome outcome;
    SteadyTime startedAt{};
    bool accepted = false;
    int acceptedRaw = 0;

    bool OnlineCompleted(SteadyTime now) const {
        return outcome.offline || now >= startedAt + std::chrono::milliseconds(outcome.delayMs);
    }
};

struct AcceptedCode {
    int plannedStatus = 0;
    int mcCheckResultRaw = 0;
};

struct Session {
    std::string key;
    std::string portName;
    SteadyTime lastUsed{};
    std::optional<MarkCheck> check; // the last code checked; pending until accepted or rejected
    std::map<std::string, AcceptedCode> accepted;
};

// Open driver sessions, in memory only: a restarted service knows no sessions, like the real one.
class SessionTable {
public:
    explicit SessionTable(std::chrono::seconds idleLimit) : m_idleLimit(idleLimit) {}

    // nullptr for an unknown, closed or abandoned key; touches the session otherwise.
    Session* Find(const std::string& key, SteadyTime now);
    Session* FindByPort(const std::string& portName, SteadyTime now);
    Session& Open(const std::string& portName, SteadyTime now);
    bool Close(const std::string& key);
    void CloseAll() { m_sessions.clear(); }
    std::size_t Count() const { return m_sessions.size(); }

private:
    void DropAbandoned(SteadyTime now);

    std::chrono::seconds m_idleLimit;
    std::map<std::string, Session> m_sessions;
};

} // namespace orkal::driversim
