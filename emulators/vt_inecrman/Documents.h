#pragma once

#include "emulators/vt_inecrman/Commands.h"

#include <cstdint>
#include <string>

namespace orkal::driversim {

struct Payment {
    std::int64_t cash = 0;
    std::int64_t ecash = 0;
    std::int64_t prepayment = 0;
    std::int64_t credit = 0;
    std::int64_t consideration = 0;
    std::string sendCheckTo;

    std::int64_t NonCash() const { return ecash + prepayment + credit + consideration; }
};

// Number and fiscal sign of a new fiscal document; counts it in the state.
struct DocumentStamp {
    std::int64_t number = 0;
    std::string fiscalSign;
    std::time_t time = 0;
};
DocumentStamp NewFiscalDocument(CommandContext& ctx, std::int64_t amount);

// Each queues the printout on the tape and, for fiscal documents, the journal record.
void EmitShiftOpening(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn);
void EmitShiftClosing(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn);
void EmitXReport(CommandContext& ctx);
void EmitReceipt(CommandContext& ctx, const Receipt& receipt, const Payment& payment,
                 const DocumentStamp& stamp, int checkNumber);
void EmitCancelledReceipt(CommandContext& ctx, const Receipt& receipt);

// Tag 2106 to the sign printed beside a marked line: [М+] checked and good, [М-] a check failed,
// [М] not checked.
std::string MarkSign(int mcCheckResultRaw);

// VAT included in a sum, by VAT rate code 1..12; 0 for 0 % and "no VAT".
std::int64_t VatAmount(std::int64_t sum, int taxCode);
const char* VatName(int taxCode);
bool IsValidMeasureUnit(std::int64_t code);
bool IsValidProductType(std::int64_t code);

} // namespace orkal::driversim
