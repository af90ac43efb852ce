/*
 * Adapts the shared SessionFlags and LinkState to the HeldSession interface, so callers can query,
 * take over, give back or forget a held session. Both are held by reference and must outlive this
 * object.
 */
#pragma once

#include "register/OperationScreen.h"
#include "register/SessionWorkers.h"

namespace orkal::kkt {

// The held session as the session flags and the hold worker keep it.
class HeldSessionFlags final : public HeldSession {
public:
    HeldSessionFlags(SessionFlags& flags, LinkState& state, WorkerOptions options)
        : m_flags(flags), m_state(state), m_options(std::move(options)) {}

    bool IsHeld() const override { return m_flags.sessionHeld.load(); }
    void TakeOver() override { TakeOverHeldSession(m_flags); }
    void GiveBack() override {
        m_flags.holdStopRequest.Clear();
        GiveBackHeldSession(m_flags, m_state.sessionKey, m_options);
    }
    // Forget only clears the flags and sends nothing to the driver.
    void Forget() override {
        m_flags.sessionHeld = false;
        m_flags.holdStopRequest.Clear();
    }

private:
    SessionFlags& m_flags;
    LinkState& m_state;
    WorkerOptions m_options;
};

} // namespace orkal::kkt
