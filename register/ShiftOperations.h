#pragma once

#include "register/LinkOperations.h"
#include "register/OperationScreen.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace orkal::kkt {

// The cashier a shift is opened or closed in the name of.
struct ShiftCashier {
    QString name; // trimmed; "ZEPTO" and empty are refused
    QString inn;  // sent only when not empty
    bool IsValid() const;
};

// What every shift operation works with; the clock is the workstation's (a test sets its own).
struct ShiftContext {
    DriverLink& link;
    LinkState& state;
    OperationScreen& screen;
    HeldSession& held;
    request::DriverLogOption log;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

inline constexpr const char* kInvalidCashierText =
    "Некорректные данные пользователя:     \r\n\r\nотсутствуют ФИО.";
inline constexpr const char* kRegisterNotConnectedText = " ККТ не подключена.     ";
inline constexpr const char* kClockDifferenceQuestion =
    "Дата/время в ПК и в ККТ расходятся более чем на 10 минут!     \r\n\r\nВсё равно открыть смену? ";

// "Открыть смену ", "Закрыть смену" (Z-report) and "X-отчет суточный". Each ends with no driver
// session left open (or the held one given back), whatever failed on the way; true when the
// register carried the operation out.
bool OpenShift(ShiftContext& c, const ShiftCashier& cashier);
bool CloseShift(ShiftContext& c, const ShiftCashier& cashier);
bool PrintXReport(ShiftContext& c);

// Whole minutes between the two clocks, either way round.
qint64 WholeMinutesApart(const QDateTime& a, const QDateTime& b);

} // namespace orkal::kkt
