#pragma once

#include "register/RegisterCore.h"
#include "sale/MarkedUnits.h"

#include <functional>

namespace orkal::kkt {

// The receipt's hooks once marked units are checked in the register: a driver session held for
// their codes ends with the receipt, or once its last unit with a serial has left it. The codes
// accepted in that session go with it, so the next receipt starts with none. After printing the
// receipt has already ended the session, and clearing the screen then ends nothing.
class MarkedSessionHooks final : public sale::MarkedUnitsHooks {
public:
    using QuantityDialog =
        std::function<void(int markType, const QString& goodName, const QString& goodId, int unitRows)>;

    // What the driver said when the held session could not be closed.
    using SessionLost = std::function<void(const QString& why)>;

    // `core` may be none (no register on this workplace): then no session is ever held.
    MarkedSessionHooks(sale::MarkedUnits& units, RegisterCore* core, QuantityDialog changeQuantity,
                       SessionLost sessionLost = {})
        : MarkedUnitsHooks(units), m_units(units), m_core(core), m_changeQuantity(std::move(changeQuantity)),
          m_sessionLost(std::move(sessionLost)) {}

    void PositionRemoved() override {
        if (!m_core || !m_core->flags.sessionHeld.load())
            return;
        for (const sale::MarkedUnitRow& unit : m_units.Live())
            if (!unit.serial.isEmpty())
                return;
        m_units.Clear();
        EndSession();
    }
    void ReceiptCleared() override {
        MarkedUnitsHooks::ReceiptCleared();
        if (m_core)
            EndSession();
    }
    void ChangeMarkedQuantity(int markType, const QString& goodName, const QString& goodId,
                              int unitRows) override {
        if (m_changeQuantity)
            m_changeQuantity(markType, goodName, goodId, unitRows);
    }

private:
    // A driver that is gone must not stop the receipt half cleared: the session counts as ended
    // (its codes go with it) and the failure is told once.
    void EndSession() {
        try {
            EndHeldSession(m_core->flags, m_core->link, m_core->state);
        } catch (const DriverLinkError& e) {
            if (m_sessionLost)
                m_sessionLost(QString::fromUtf8(e.what()));
        }
    }

    sale::MarkedUnits& m_units;
    RegisterCore* m_core;
    QuantityDialog m_changeQuantity;
    SessionLost m_sessionLost;
};

} // namespace orkal::kkt
