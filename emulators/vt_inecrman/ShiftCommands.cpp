// Shift commands: opening, closing with the Z-report, the X-report.
#include "emulators/vt_inecrman/Commands.h"
#include "emulators/vt_inecrman/Documents.h"
#include "emulators/vt_inecrman/DriverError.h"
#include "emulators/vt_inecrman/TextFormat.h"

#include <array>

namespace orkal::driversim {

namespace {

// 24 hours in seconds, the longest a shift may stay open before RequireOpenShift refuses it.
constexpr std::int64_t kShiftLimitSeconds = 24 * 3600;
constexpr int kXReport = 1;

Answer FiscalAnswer(const DocumentStamp& stamp, int shiftNum) {
    Answer a = OkAnswer();
    a["fiscalDocNum"] = stamp.number;
    a["fiscalSign"] = stamp.fiscalSign;
    a["dateTime"] = IsoDateTime(stamp.time);
    a["shiftNum"] = shiftNum;
    return a;
}

Answer OpenShift(CommandContext& ctx) {
    // Cashier fields are validated before the shift state, so a malformed request is reported as
    // kBadRequest even when the shift is already open.
    const RequestFields cashier = ctx.request.Object("cashierInfo");
    const std::string name = RequireCashierName(cashier);
    const std::string inn = OptionalInn(cashier, "cashierINN");
    if (ctx.state.shiftOpen) {
        throw DriverError(kShiftAlreadyOpen, "Смена уже открыта");
    }
    const DocumentStamp stamp = OpenShiftIn(ctx, name, inn);
    return FiscalAnswer(stamp, ctx.state.shiftNum);
}

Answer CloseShift(CommandContext& ctx) {
    const RequestFields cashier = ctx.request.Object("cashierInfo");
    const std::string name = RequireCashierName(cashier);
    const std::string inn = OptionalInn(cashier, "cashierINN");
    RegisterState& s = ctx.state;
    // Closing checks only shiftOpen, not RequireOpenShift, so a shift past its 24 hours can still
    // be closed.
    if (!s.shiftOpen) {
        throw DriverError(kShiftClosed, "Смена не открыта");
    }
    if (s.receipt) {
        throw DriverError(kReceiptAlreadyOpen, "Открыт чек. Закройте или аннулируйте его");
    }
    const DocumentStamp stamp = NewFiscalDocument(ctx, 0);
    EmitShiftClosing(ctx, stamp, name, inn);
    // Cleared only after the closing document is emitted, so EmitShiftClosing still sees the shift
    // open; shiftNum stays as the number of the last shift.
    s.shiftOpen = false;
    return FiscalAnswer(stamp, s.shiftNum);
}

Answer PrintReport(CommandContext& ctx) {
    // Codes outside 0..1000 are kBadRequest; inside that range, anything but 1 is kUnknownReport.
    const std::int64_t code = ctx.request.Integer("reportCode", 0, 1000);
    if (code != kXReport) {
        throw DriverError(kUnknownReport, "Неизвестный тип отчета " + std::to_string(code));
    }
    if (!ctx.state.shiftOpen) {
        throw DriverError(kShiftClosed, "Смена не открыта");
    }
    EmitXReport(ctx);
    return OkAnswer();
}

constexpr std::array kCommands{
    CommandEntry{"OpenShift", true, OpenShift},
    CommandEntry{"CloseShift", true, CloseShift},
    CommandEntry{"PrintReport", true, PrintReport},
};

} // namespace

DocumentStamp OpenShiftIn(CommandContext& ctx, const std::string& cashierName,
                          const std::string& cashierInn) {
    RegisterState& s = ctx.state;
    // The number is advanced and the counters reset before NewFiscalDocument and EmitShiftOpening
    // run, so both see the new shift: after shift 7, shift 8 starts with zeroed totals.
    s.shiftOpen = true;
    s.shiftNum += 1;
    s.shiftOpenedAt = ctx.now;
    s.receiptsInShift = 0;
    s.shiftTotals = {};
    const DocumentStamp stamp = NewFiscalDocument(ctx, 0);
    EmitShiftOpening(ctx, stamp, cashierName, cashierInn);
    return stamp;
}

void RequireOpenShift(const CommandContext& ctx) {
    if (!ctx.state.shiftOpen) {
        throw DriverError(kShiftClosed, "Смена не открыта");
    }
    // The limit is exclusive: a shift opened at t still works at t+86400 and is expired from
    // t+86401.
    if (ctx.now - ctx.state.shiftOpenedAt > kShiftLimitSeconds) {
        throw DriverError(kShiftExpired, "Смена превысила 24 часа. Закройте смену");
    }
}

std::string RequireCashierName(const RequestFields& cashierInfo) {
    std::string name = cashierInfo.String("cashierName");
    // An empty name, or one made only of spaces, is refused.
    if (name.find_first_not_of(' ') == std::string::npos) {
        throw DriverError(kBadRequest, "Не указано имя кассира");
    }
    // Length is counted by Utf8Length rather than in bytes.
    if (Utf8Length(name) > 64) {
        throw DriverError(kBadRequest, "Имя кассира длиннее 64 символов");
    }
    return name;
}

std::string OptionalInn(const RequestFields& fields, const char* key) {
    const std::string inn = fields.OptionalString(key).value_or("");
    // Absent, null or empty gives an empty string; otherwise exactly 10 or 12 digits are needed,
    // so "12345", or ten characters with a letter among them, is refused.
    if (!inn.empty() && (!AllDigits(inn) || (inn.size() != 10 && inn.size() != 12))) {
        throw DriverError(kBadRequest, std::string("Некорректный ИНН в параметре ") + key);
    }
    return inn;
}

std::span<const CommandEntry> ShiftCommands() {
    return kCommands;
}

} // namespace orkal::driversim
