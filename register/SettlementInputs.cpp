/*
 * Gathers the values a receipt is settled with: the settings read as numbers, and the receipt
 * header and position-building inputs copied from the sales screen and its open receipt. The
 * functions only copy, trim and convert; nothing is checked and no question is asked here.
 */
#include "register/SettlementInputs.h"

#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"

namespace orkal::kkt {

namespace {

int IntOr(const QString& text, int otherwise) {
    bool ok = false;
    // Blanks around the number are ignored, so " 3 " gives 3, while "", "abc" or "3.5" give
    // `otherwise`.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : otherwise;
}

} // namespace

SettlementOptions ReadSettlementOptions(const QString& usnWithNds, const QString& timeZone,
                                        const QString& payTypeDefault) {
    return {IntOr(usnWithNds, -1), IntOr(timeZone, 0), payTypeDefault};
}

FiscalReceiptHeader ReceiptHeaderOf(const sale::SalesScreenValues& screen, const sale::ReceiptState& receipt,
                                    const SettlementOptions& options) {
    FiscalReceiptHeader h;
    h.operationType = screen.operationType;
    h.paymentMethodSign = screen.paymentMethodSign;
    h.taxSystem = screen.taxSystem;
    h.usnWithNds = options.usnWithNds;
    h.cashierName = screen.cashier.name.trimmed();
    h.cashierInn = screen.cashier.inn.trimmed();
    h.legalEntity = receipt.legalEntity;
    // Buyer name and INN are copied only for a legal entity and otherwise keep the header's
    // defaults. Unlike the cashier and contact fields, they are not trimmed.
    if (receipt.legalEntity) {
        h.buyerName = receipt.buyerName;
        h.buyerInn = receipt.buyerInn;
    }
    h.contact = receipt.contact.trimmed();
    h.ownEmail = screen.ownEmail;
    h.returnFiscalSign = receipt.returnFpd.trimmed();
    h.timeZone = options.timeZone;
    return h;
}

FiscalBuildInputs BuildInputsOf(const sale::SalesScreenValues& screen, const QString& taxSystemLabel,
                                const SettlementOptions& options) {
    FiscalBuildInputs in;
    in.operationType = screen.operationType;
    in.paymentMethodSign = screen.paymentMethodSign;
    in.taxSystem = screen.taxSystem;
    in.usnWithNds = options.usnWithNds;
    in.documentKind = screen.documentKind;
    in.taxSystemLabel = taxSystemLabel;
    return in;
}

} // namespace orkal::kkt
