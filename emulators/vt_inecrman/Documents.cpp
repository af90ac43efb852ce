/*
 * Turns a command's results into documents. NewFiscalDocument numbers and signs a fiscal document
 * in the working state. The Emit functions queue its paper printout on ctx.tape and, for shift
 * openings, closings and receipts, its journal record on ctx.journal. Nothing is written to disk
 * here; both queues are committed with the state. The shift and receipt Emit calls take a
 * DocumentStamp, which NewFiscalDocument yields.
 */
#include "emulators/vt_inecrman/Documents.h"

#include "emulators/vt_inecrman/Journal.h"
#include "emulators/vt_inecrman/PaperTape.h"

namespace orkal::driversim {

namespace {

// 64-bit FNV-1a: each byte is xored into the hash, then the hash is multiplied by the prime,
// wrapping modulo 2^64.
std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h = (h ^ c) * 1099511628211ULL;
    }
    return h;
}

} // namespace

DocumentStamp NewFiscalDocument(CommandContext& ctx, std::int64_t amount) {
    DocumentStamp stamp;
    // Pre-increment, so the new document takes the number after the last one issued (41 becomes
    // 42), and the working state keeps it.
    stamp.number = ++ctx.state.fiscalDocNum;
    stamp.time = ctx.now;
    // Deterministic, ten digits at most, like the storage's 32-bit sign.
    const std::string basis = ctx.options.fnNum + "|" + std::to_string(stamp.number) + "|" +
                              std::to_string(stamp.time) + "|" + std::to_string(amount);
    // Reducing modulo 2^32 keeps the sign between 0 and 4294967295. The same register number,
    // document number, time and amount always give the same sign.
    stamp.fiscalSign = std::to_string(Fnv1a(basis) % 4294967296ULL);
    ctx.state.fiscalSign = stamp.fiscalSign;
    // Passing true also sets ctx.fiscal, so the register writes this state through to disk.
    ctx.Changed(true);
    return stamp;
}

void EmitShiftOpening(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn) {
    ctx.tape.push_back(ShiftOpeningPrintout(ctx.options, ctx.state, stamp, cashierName, cashierInn));
    ctx.journal.push_back(ShiftOpeningRecord(ctx.options, ctx.state, stamp, cashierName, cashierInn));
}

void EmitShiftClosing(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn) {
    ctx.tape.push_back(ShiftClosingPrintout(ctx.options, ctx.state, stamp, cashierName, cashierInn));
    ctx.journal.push_back(ShiftClosingRecord(ctx.options, ctx.state, stamp, cashierName, cashierInn));
}

// Only a printout: an X report gets no journal record and no fiscal number.
void EmitXReport(CommandContext& ctx) {
    ctx.tape.push_back(XReportPrintout(ctx.options, ctx.state, ctx.now));
}

void EmitReceipt(CommandContext& ctx, const Receipt& receipt, const Payment& payment,
                 const DocumentStamp& stamp, int checkNumber) {
    const int shift = ctx.state.shiftNum;
    ctx.tape.push_back(ReceiptPrintout(ctx.options, shift, receipt, payment, stamp, checkNumber));
    ctx.journal.push_back(ReceiptRecord(ctx.options, shift, receipt, payment, stamp, checkNumber));
}

void EmitCancelledReceipt(CommandContext& ctx, const Receipt& receipt) {
    // A cancelled receipt is printed only; it has no stamp and no journal record.
    ctx.tape.push_back(CancelledReceiptPrintout(receipt, ctx.now));
}

} // namespace orkal::driversim
