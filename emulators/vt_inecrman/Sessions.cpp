/*
 * Keeps driver sessions in a map keyed by a random key. Any session idle past the limit is dropped
 * whenever Find or FindByPort runs, before they look. Only Find refreshes the session it returns.
 */
#include "emulators/vt_inecrman/Sessions.h"

#include "emulators/vt_inecrman/TextFormat.h"

#include <random>

namespace orkal::driversim {

namespace {

std::string NewKey() {
    // There is one generator per thread, seeded once, and the key is two 64-bit draws written in
    // hex.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    const std::uint64_t a = generator();
    const std::uint64_t b = generator();
    return Hex(a) + Hex(b);
}

} // namespace

void SessionTable::DropAbandoned(SteadyTime now) {
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // A session idle for exactly the limit survives; only a strictly longer gap erases it.
        it = (now - it->second.lastUsed > m_idleLimit) ? m_sessions.erase(it) : std::next(it);
    }
}

Session* SessionTable::Find(const std::string& key, SteadyTime now) {
    DropAbandoned(now);
    const auto it = m_sessions.find(key);
    if (it == m_sessions.end()) {
        return nullptr;
    }
    it->second.lastUsed = now;
    return &it->second;
}

Session* SessionTable::FindByPort(const std::string& portName, SteadyTime now) {
    DropAbandoned(now);
    for (auto& [key, session] : m_sessions) {
        if (EqualsIgnoringCase(session.portName, portName)) {
            return &session;
        }
    }
    return nullptr;
}

Session& SessionTable::Open(const std::string& portName, SteadyTime now) {
    std::string key = NewKey();
    // Redraws on a collision so an existing session is never overwritten.
    while (m_sessions.count(key)) {
        key = NewKey();
    }
    Session& s = m_sessions[key];
    s.key = key;
    s.portName = portName;
    s.lastUsed = now;
    return s;
}

bool SessionTable::Close(const std::string& key) {
    return m_sessions.erase(key) > 0;
}

} // namespace orkal::driversim
