#pragma once

#include "register/FiscalPositions.h"

#include <QString>

namespace orkal::sale {
struct SalesScreenValues;
struct ReceiptState;
} // namespace orkal::sale

namespace orkal::kkt {

// The settings a receipt is settled and printed with, read when "РАСЧЕТ" is pressed.
struct SettlementOptions {
    int usnWithNds = 0;     // "USNWithNDS"; a value that is not a number is -1, which the checks refuse
    int timeZone = 0;       // "TimeZone"; sent only when 1..11
    QString payTypeDefault; // "PayTypeDefault", for the payment dialog
};

SettlementOptions ReadSettlementOptions(const QString& usnWithNds, const QString& timeZone,
                                        const QString& payTypeDefault);

// The receipt-wide values of the requests, from the sales screen and its open receipt.
FiscalReceiptHeader ReceiptHeaderOf(const sale::SalesScreenValues& screen, const sale::ReceiptState& receipt,
                                    const SettlementOptions& options);

// What building the positions takes from the sales screen; the questions are the caller's.
FiscalBuildInputs BuildInputsOf(const sale::SalesScreenValues& screen, const QString& taxSystemLabel,
                                const SettlementOptions& options);

} // namespace orkal::kkt
