#pragma once

#include "register/FiscalPositions.h"
#include "register/FiscalReceipt.h"

#include <QString>

namespace orkal::kkt {

// The amounts of the payment dialog after "ОК", as texts.
struct PaymentTexts {
    QString total;
    QString cash;
    QString cashless;
    QString prepayment;
    QString received;
};

// What the receipt summary window shows: two decimals, "- " for a zero amount.
struct ReceiptSummary {
    QString sum;
    QString cash;
    QString cashless;
    QString prepayment;
    QString given;  // "- " when nothing was received or it does not cover the cash
    QString change; // likewise
};

inline constexpr const char* kNoAmount = "- ";

ReceiptSummary SummarizePayment(const PaymentTexts& texts);
// The payment of "CloseCheck" in kopecks, read from the summary; "- " is 0.
FiscalPayment PaymentOf(const ReceiptSummary& summary);

// The caption of the payment dialog for an operation type 1..4; empty outside.
QString PayCheckCaption(int operationType);

// The print marker of the summary window: 0 nothing printed, -1 printed but not recorded, or the
// id of the recorded document.
inline constexpr qint64 kNotPrinted = 0;
inline constexpr qint64 kPrintedNotRecorded = -1;

// How the summary window stands after a printing run.
struct AfterPrinting {
    qint64 printMarker = kNotPrinted;
    bool printEnabled = true;  // another "ПЕЧАТАТЬ ЧЕК" may be tried
    bool closeCaption = false; // "ЗАКРЫТЬ" instead of "ОТМЕНА"
    // "РАСЧЕТ" stays off until the program restarts: a receipt with marked goods failed at closing,
    // and its codes may have been sold.
    bool disableSettling = false;
};

// A refusal before the register opened the receipt leaves printing possible; once a receipt was
// opened, only closing the window remains. A printed receipt is marked printed until recorded.
AfterPrinting StateAfterPrinting(const PrintedReceipt& printed, const FiscalPositions& positions);

} // namespace orkal::kkt
