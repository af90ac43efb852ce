#pragma once

#include "register/FiscalPositions.h"

#include <QString>
#include <optional>

namespace orkal::kkt {

// The request texts, keys in the order the driver expects. An empty session key is sent as null.
namespace request {

// "debug" and "logPath" are added when the driver is asked to write its log.
struct DriverLogOption {
    bool writeLog = false;
    QString logPath; // the program's folder
};

// `port` goes out as given (callers lower-case it where the operation says so); no "baudRate"
// when `baudRate` is empty (the connection worker's form). "model" is always "185F".
QString OpenSession(const QString& port, const std::optional<QString>& baudRate, const DriverLogOption& log);
QString CloseSession(const QString& key);
QString ClosePorts();
QString GetCommonInfo(const QString& key);
QString GetDriverInfo();
QString ResetCheck(const QString& key);
// "cashierInfo" with "cashierName" and, when not empty, "cashierINN".
QString OpenShift(const QString& key, const QString& cashierName, const QString& cashierInn);
QString CloseShift(const QString& key, const QString& cashierName, const QString& cashierInn);
QString PrintXReport(const QString& key); // "PrintReport" with "reportCode": 1
QString GetMarkingCodeCheckResult(const QString& key);
QString AcceptMarkingCode(const QString& key);
QString RejectMarkingCode(const QString& key);

// How much of a marked good a code stands for, as the check of the code describes it.
struct MarkedQuantity {
    int unit = 0;      // 0 pieces, 11 kilogram, 41 litre; other codes add no quantity keys
    QString weight;    // kilograms or litres, decimal with a point, for 11 and 41
    int numerator = 0; // part of a pack ("part") when above 0
    int denominator = 0;
};
// "mc" is the Base64 (standard alphabet, "=" padding) of the formatted code, group separators
// included; then "plannedStatus" and the quantity keys of the unit.
QString CheckMarkingCode(const QString& key, const QString& formattedCode, int plannedStatus,
                         const MarkedQuantity& quantity);

// The fiscal receipt. The header's operation type and taxation system must have codes
// (CheckTypeCode, TaxSystemCode); callers refuse the receipt before otherwise.
QString OpenCheck(const QString& key, const FiscalReceiptHeader& header);
// One position; amounts and quantities are read from the position's texts (an unreadable one
// counts as 0).
QString AddGoods(const QString& key, const FiscalPosition& position, const FiscalReceiptHeader& header);
QString CloseCheck(const QString& key, const FiscalReceiptHeader& header, const FiscalPayment& payment);

} // namespace request

} // namespace orkal::kkt
