#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace orkal::sale {
class ReceiptModel;
class MarkedUnits;
} // namespace orkal::sale

namespace orkal::kkt {

// One line of the fiscal receipt, every field a text as the driver requests and the recording
// take them.
struct FiscalPosition {
    QString goodId;            // empty for an advance
    QString name;              // empty for an advance
    QString kind;              // payment-object kind number: "10" prepayment, "33"/"31" marked
    QString basePrice;         // before discount
    QString price;             // one unit after discount; the whole amount for prepayments
    QString quantity;          // decimal text with a point
    QString country;           // digital code of origin; the domestic country is left empty
    QString declaration;       // customs declaration number
    QString markType = "0";    // "0" unmarked
    QString gtin;              // of a marked unit, or the barcode an unmarked good was found by
    QString serial;            // of a marked unit
    QString packUnits = "0";   // consumer packs in a marked unit
    QString markCode;          // full marking code with its group separators
    QString vatCode;           // 1..12, "6" no VAT
    QString unitCode;          // measure number
    QString plannedStatus;     // of a marked unit, for the register's check
    QString part;              // "numerator/denominator" of a pack sold in parts
    QString industryAttribute; // of a marked unit checked in permissive mode
    bool operator==(const FiscalPosition&) const = default;
};
using FiscalPositions = std::vector<FiscalPosition>;

// A marked unit of a good in the receipt, as the marking entry keeps it.
struct MarkedUnit {
    QString goodId;
    QString gtin;
    QString serial;
    QString packUnits = "0";
    QString markCode;
    int measure = 0;          // 11 weighed, 41 by volume; anything else by piece
    QString measuredQuantity; // weighed or measured amount
    int numerator = 0;        // part of a pack; 0 for a whole one
    int denominator = 0;
    QString plannedStatus;
    QString permissiveFirst; // the permissive-mode check's two texts
    QString permissiveSecond;
};

// The units still in the receipt, in the order they were accepted.
std::vector<MarkedUnit> FiscalMarkedUnits(const sale::MarkedUnits& units);

// The receipt-wide values the requests carry besides the positions.
struct FiscalReceiptHeader {
    int operationType = 1;     // 1..4
    int paymentMethodSign = 4; // 1..4
    int taxSystem = 0;         // bit value: 1, 2, 4, 16, 32
    int usnWithNds = 0;        // setting "USNWithNDS"
    QString cashierName;
    QString cashierInn;
    bool legalEntity = false;
    QString buyerName;
    QString buyerInn;
    QString contact;          // customer's phone or e-mail; empty for none
    QString ownEmail;         // the shop's sender address
    QString returnFiscalSign; // fiscal sign of the document returned (operation 2)
    int timeZone = 0;         // setting "TimeZone"
};

// Amounts of the summary window in kopecks; 0 where it shows "- ".
struct FiscalPayment {
    qint64 cash = 0;
    qint64 ecash = 0;
    qint64 prepayment = 0;
};

// "checkType" of an operation type (1..4); nullopt outside.
std::optional<int> CheckTypeCode(int operationType);
// "taxSystem" of a taxation system bit; nullopt for 8 and anything outside the table.
std::optional<int> TaxSystemCode(int taxSystem);

// What building the positions needs besides the receipt.
struct FiscalBuildInputs {
    int operationType = 1;
    int paymentMethodSign = 4;
    int taxSystem = 0;
    int usnWithNds = 0;
    std::vector<MarkedUnit> markedUnits; // in the order of the list
    int documentKind = 3;                // only the cash receipt (3) is settled
    QString taxSystemLabel;              // the taxation system as the sales screen shows it
    // The VAT prompt with its caption: a rate 1..12, or nullopt when cancelled.
    std::function<std::optional<int>(const QString& caption)> askVatRate;
    // A Yes/No question, No preselected; true for Yes.
    std::function<bool(const QString& text)> askYesNo;
};

struct FiscalBuild {
    FiscalPositions positions;
    QString error;            // the text to show; empty when none
    bool cancelled = false;   // the cashier cancelled a question
    bool nothingToDo = false; // not a cash receipt, or its total is zero: nothing is shown
    bool Ok() const { return error.isEmpty() && !cancelled && !nothingToDo; }
};

// The fiscal positions of the receipt's active rows with a sum above zero; stops at the first
// error (the text for an error box with an empty caption) or cancelled question.
FiscalBuild BuildFiscalPositions(const sale::ReceiptModel& receipt, const FiscalBuildInputs& in);
// "РАСЧЕТ": the receipt's checks and the payment-method confirmation (through askYesNo), then the
// positions as BuildFiscalPositions makes them.
FiscalBuild SettleReceipt(const sale::ReceiptModel& receipt, const FiscalBuildInputs& in);

} // namespace orkal::kkt
