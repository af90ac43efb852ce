#pragma once

#include "register/FiscalPositions.h"
#include "register/LinkOperations.h"
#include "register/OperationScreen.h"

#include <QDateTime>
#include <QString>

namespace orkal::kkt {

// What printing works with: the link and its state, the screen for progress and errors, and the
// session a marking check may hold.
struct FiscalReceiptContext {
    DriverLink& link;
    LinkState& state;
    OperationScreen& screen;
    HeldSession& held;
    request::DriverLogOption log;
};

struct PrintedReceipt {
    enum class Outcome {
        Printed,   // the register closed the receipt: record it
        NotOpened, // refused before a receipt was open in the register; printing may be tried again
        Cancelled, // a receipt was opened and then cancelled in the register; nothing was printed
        Unknown,   // the answer to "CloseCheck" was lost and the register could not be asked
    };
    Outcome outcome = Outcome::NotOpened;
    QString fiscalDocNum; // "fiscalDocNum" of the closed receipt
    QString fiscalSign;
    QDateTime registerTime; // the register's clock before the receipt ("dateTime" of "GetCommonInfo")
    QString kktNum;
    QString error; // the text shown to the cashier; empty when printed
    // The receipt was closed only as found out after the answer to "CloseCheck" was lost.
    bool recovered = false;
    // The failure came at "CloseCheck" or after it: codes of marked goods may have been sold.
    bool failedAtClose = false;
    bool IsPrinted() const { return outcome == Outcome::Printed; }
};

inline constexpr const char* kPrintCaption = "Печать чека";
inline constexpr const char* kNotConnectedText = "ККТ не подключена.     ";

// "ПЕЧАТАТЬ ЧЕК": "OpenCheck", one "AddGoods" per position, "CloseCheck", in a session of its own
// or in the held one (which ends here). No receipt is left open in the register: a failure after
// "OpenCheck" cancels it with "ResetCheck". When the answer to "CloseCheck" is lost the register
// is asked what became of the receipt before anything is cancelled, so a closed receipt is never
// printed twice. Every error is shown on the screen before returning.
PrintedReceipt PrintFiscalReceipt(FiscalReceiptContext& c, const FiscalReceiptHeader& header,
                                  const FiscalPositions& positions, const FiscalPayment& payment);

} // namespace orkal::kkt
