// Marking code commands: the check in the fiscal storage and online, then accept or reject.
#include "emulators/vt_inecrman/Commands.h"
#include "emulators/vt_inecrman/DriverError.h"
#include "emulators/vt_inecrman/MarkingOutcomes.h"
#include "emulators/vt_inecrman/TextFormat.h"

#include <array>

namespace orkal::driversim {

namespace {

// Longest decoded code accepted; a longer one is refused with the same bad-request message as a
// code that is not Base64.
constexpr std::size_t kMaxCodeLength = 200;

bool IsPlannedStatus(std::int64_t s) {
    return (s >= 1 && s <= 6) || s == 255;
}

// Validates the request, finds the configured outcome for the code and stores it as the session's
// one pending check, replacing whatever check was there before.
Answer CheckMarkingCode(CommandContext& ctx) {
    const RequestFields& r = ctx.request;
    const auto code = DecodeBase64(r.String("mc"));
    if (!code || code->size() > kMaxCodeLength) {
        throw DriverError(kBadRequest,
                          "Некорректный запрос: mc не является кодом маркировки в кодировке Base64");
    }
    const std::int64_t planned = r.Integer("plannedStatus", 0, 255);
    if (!IsPlannedStatus(planned)) {
        throw DriverError(kBadRequest, "Недопустимый планируемый статус товара " + std::to_string(planned));
    }
    // Quantity is in ten-thousandths of a unit, so 10000 is exactly one piece.
    const std::int64_t qty = r.Integer("qty", 1, 10'000'000'000LL);
    const std::int64_t unit = r.Integer("measureUnit", 0, 255);
    // Read only so its range is enforced; the value is not kept.
    r.Integer("processingMode", 0, 255);
    bool part = false;
    if (const auto p = r.OptionalObject("part")) {
        const std::int64_t numerator = p->Integer("numerator", 1, 100000);
        if (numerator >= p->Integer("denominator", 2, 100000)) {
            throw DriverError(kBadRequest, "Дробная часть должна быть меньше целого");
        }
        part = true;
    }
    // A whole piece is one piece; a part or a measured good has its own status.
    const bool pieceStatus = planned == 1 || planned == 3;
    // Piece statuses 1 and 3 need exactly one whole piece: for example, planned 1 with qty 20000
    // (two pieces), with a part, or with a nonzero unit is refused.
    if (pieceStatus && (part || unit != 0 || qty != 10000)) {
        throw DriverError(kBadRequest, "Планируемый статус не соответствует количеству товара");
    }
    // Statuses 2 and 4 need either a part or unit 11 or 41; planned 2 with unit 0 and no part is
    // refused.
    if ((planned == 2 || planned == 4) && !part && unit != 11 && unit != 41) {
        throw DriverError(kBadRequest, "Планируемый статус не соответствует мере количества");
    }

    MarkCheck check;
    check.code = *code;
    check.plannedStatus = static_cast<int>(planned);
    check.outcome = OutcomeFor(ctx.options, *code);
    // Stamped with this request's steady time; later polls pass their own steady time to
    // OnlineCompleted.
    check.startedAt = ctx.steadyNow;
    ctx.session->check = check;

    Answer a = OkAnswer();
    a["fnCheck"] = {{"checkResult", check.outcome.checkResult}, {"isValid", check.outcome.isValid}};
    a["isOfflineMode"] = check.outcome.offline;
    return a;
}

// Shared by the result, accept and reject commands; each fails with kNoMarkPending when no check
// is pending.
MarkCheck& LastCheck(CommandContext& ctx) {
    if (!ctx.session->check) {
        throw DriverError(kNoMarkPending, "Нет кода маркировки на проверке");
    }
    return *ctx.session->check;
}

Answer GetMarkingCodeCheckResult(CommandContext& ctx) {
    const MarkCheck& check = LastCheck(ctx);
    const bool completed = check.OnlineCompleted(ctx.steadyNow);
    Answer a = OkAnswer();
    a["isCompleted"] = completed;
    // Until the online part completes, the answer carries isCompleted false and a null
    // onlineCheck.
    if (!completed) {
        a["onlineCheck"] = nullptr;
        return a;
    }
    const MarkingOutcome& o = check.outcome;
    Answer online;
    // Offline answers report result 1, and the raw value comes from AcceptedCheckResultRaw, which
    // sets bit 16 over the storage bits in that mode.
    if (o.offline) {
        online["result"] = 1;
        online["description"] = "ККТ работает в автономном режиме";
        online["mcCheckResultRaw"] = AcceptedCheckResultRaw(o, true);
    } else {
        online["result"] = o.onlineResult;
        online["description"] = o.onlineDescription;
        online["processingResult"] = 0;
        // Bit 2 of the raw value gives mcCheckResult, and bit 8 picks planned status result 1,
        // otherwise 2: raw 15 yields true and 1.
        online["mcCheckResult"] = (o.mcCheckResultRaw & 2) != 0;
        online["plannedStatusCheckResult"] = (o.mcCheckResultRaw & 8) != 0 ? 1 : 2;
        online["mcCheckResultRaw"] =
            o.onlineResult == 0 ? o.mcCheckResultRaw : AcceptedCheckResultRaw(o, false);
    }
    a["onlineCheck"] = online;
    return a;
}

Answer AcceptMarkingCode(CommandContext& ctx) {
    MarkCheck& check = LastCheck(ctx);
    // Only the first accept fixes the raw value, using whether the online check had completed at
    // that moment. It also records the code with its planned status, which AddGoods later matches.
    if (!check.accepted) {
        check.accepted = true;
        check.acceptedRaw = AcceptedCheckResultRaw(check.outcome, check.OnlineCompleted(ctx.steadyNow));
        ctx.session->accepted[check.code] = AcceptedCode{check.plannedStatus, check.acceptedRaw};
    }
    // Repeating the accept for the same code (the workstation does so to keep the session alive)
    // answers the same again.
    Answer a = OkAnswer();
    a["mcCheckResultRaw"] = check.acceptedRaw;
    return a;
}

Answer RejectMarkingCode(CommandContext& ctx) {
    const MarkCheck& check = LastCheck(ctx);
    // An accepted code cannot be rejected; only a pending, unaccepted check is dropped.
    if (check.accepted) {
        throw DriverError(kNoMarkPending, "Код маркировки уже подтвержден; отклонять нечего");
    }
    // After this, result and accept calls fail with kNoMarkPending until a new check is made.
    ctx.session->check.reset();
    return OkAnswer();
}

constexpr std::array kCommands{
    CommandEntry{"CheckMarkingCode", true, CheckMarkingCode},
    CommandEntry{"GetMarkingCodeCheckResult", true, GetMarkingCodeCheckResult},
    CommandEntry{"AcceptMarkingCode", true, AcceptMarkingCode},
    CommandEntry{"RejectMarkingCode", true, RejectMarkingCode},
};

} // namespace

std::span<const CommandEntry> MarkingCommands() {
    return kCommands;
}

} // namespace orkal::driversim
