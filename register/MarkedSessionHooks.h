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

    // `core` may be none (no register on this workplace): then no session is ever held.
    MarkedSessionHooks(sale::MarkedUnits& units, RegisterCore* core, QuantityDialog changeQuantity)
        : MarkedUnitsHooks(units), m_units(units), m_core(core), m_changeQuantity(std::move(changeQuantity)) {
    }

    void PositionRemoved() override {
        if (!m_core || !m_core->flags.sessionHeld.load())
            return;
        for (const sale::MarkedUnitRow& unit : m_units.Live())
            if (!unit.serial.isEmpty())
                return;
        m_units.Clear();
        EndHeldSession(m_core->flags, m_core->link, m_core->state);
    }
    void ReceiptCleared() override {
        MarkedUnitsHooks::ReceiptCleared();
        if (m_core)
            EndHeldSession(m_core->flags, m_core->link, m_core->state);
    }
    void ChangeMarkedQuantity(int markType, const QString& goodName, const QString& goodId,
                              int unitRows) override {
        if (m_changeQuantity)
            m_changeQuantity(markType, goodName, goodId, unitRows);
    }

private:
    sale::MarkedUnits& m_units;
    RegisterCore* m_core;
    QuantityDialog m_changeQuantity;
};

} // namespace orkal::kkt
