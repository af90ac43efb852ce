#pragma once

namespace orkal::sale {

// What the "ККТ" menu offers when it opens. A receipt with positions in it must be finished
// before the register is reconnected or a shift changes; reports and shifts also need a
// connected register.
struct RegisterMenuItems {
    bool connectEnabled = false; // "Подключение ККТ" (M_KKT_ON)
    bool xReportVisible = false; // "X-отчет суточный" (X1)
    bool xReportEnabled = false;
    bool openShiftEnabled = false;  // "Открыть смену " (M_OpenSession)
    bool closeShiftEnabled = false; // "Закрыть смену" (Z1)
    bool incomeVisible = false;     // "Внесение в кассу" (MIncome): never offered
    bool incomeEnabled = false;

    bool operator==(const RegisterMenuItems&) const = default;
};

RegisterMenuItems RegisterMenuRule(bool receiptHasPositions, bool registerConnected);

} // namespace orkal::sale
