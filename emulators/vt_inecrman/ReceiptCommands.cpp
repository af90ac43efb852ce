// Receipt commands: open, add positions, close with payment, cancel.
#include "emulators/vt_inecrman/Commands.h"
#include "emulators/vt_inecrman/Documents.h"
#include "emulators/vt_inecrman/DriverError.h"
#include "emulators/vt_inecrman/FiscalCodes.h"
#include "emulators/vt_inecrman/TextFormat.h"

#include <array>

namespace orkal::driversim {

namespace {

constexpr std::int64_t kMaxMoney = 1'000'000'000'000LL; // ten billion roubles in kopecks
constexpr std::int64_t kMaxQty = 10'000'000'000LL;      // one million units
constexpr int kAdvance = 3; // payment form "АВАНС": a position without a name
// Product type codes that demand a marking code: AddGoods refuses them without mcInfo, and
// ReadMarking refuses any other type that has one.
constexpr int kExciseMarked = 31;
constexpr int kGoodsMarked = 33;

// Counts UTF-8 characters, not bytes, so a 16-letter Cyrillic value meets a limit of 16.
void RequireLength(const std::string& text, std::size_t max, const char* what) {
    if (Utf8Length(text) > max) {
        throw DriverError(kBadRequest, std::string("Слишком длинное значение: ") + what);
    }
}

// A shape test only: an '@' that is neither first nor last, and no spaces. 'a@b' passes, while
// '@b' and 'a@' fail.
bool LooksLikeEmail(const std::string& text) {
    const auto at = text.find('@');
    return at != std::string::npos && at > 0 && at + 1 < text.size() && text.find(' ') == std::string::npos;
}

// A plus sign followed only by digits, 11 to 16 characters in all, which means 10 to 15 digits.
bool LooksLikePhone(const std::string& text) {
    return text.size() >= 11 && text.size() <= 16 && text[0] == '+' && AllDigits(text.substr(1));
}

// Returns the open receipt by reference, or fails with kNoReceipt.
Receipt& OpenReceipt(CommandContext& ctx) {
    if (!ctx.state.receipt) {
        throw DriverError(kNoReceipt, "Чек не открыт");
    }
    return *ctx.state.receipt;
}

// Every field is read and checked before register state is touched, so a bad request opens neither
// a shift nor a receipt.
Answer OpenCheck(CommandContext& ctx) {
    const RequestFields& r = ctx.request;
    Receipt receipt;
    receipt.checkType = static_cast<int>(r.Integer("checkType", 0, 3));
    receipt.taxSystem = static_cast<int>(r.Integer("taxSystem", 0, 5));
    // Tax system 3 lies inside the read range but is refused on its own.
    if (receipt.taxSystem == 3) {
        throw DriverError(kBadRequest, "Система налогообложения ЕНВД не применяется");
    }
    receipt.senderEmail = r.OptionalString("senderEmail").value_or("");
    if (!receipt.senderEmail.empty() && !LooksLikeEmail(receipt.senderEmail)) {
        throw DriverError(kBadRequest, "Некорректный адрес электронной почты отправителя");
    }
    receipt.additionalProps = r.OptionalString("additionalProps").value_or("");
    RequireLength(receipt.additionalProps, 16, "additionalProps");
    const RequestFields cashier = r.Object("cashierInfo");
    receipt.cashierName = RequireCashierName(cashier);
    receipt.cashierInn = OptionalInn(cashier, "cashierINN");
    if (const auto buyer = r.OptionalObject("buyerInfo")) {
        receipt.hasBuyer = true;
        receipt.buyerName = buyer->String("buyerName");
        RequireLength(receipt.buyerName, 256, "buyerName");
        receipt.buyerInn = OptionalInn(*buyer, "buyerINN");
        if (receipt.buyerName.empty() && receipt.buyerInn.empty()) {
            throw DriverError(kBadRequest, "Не указаны данные покупателя");
        }
    }
    // Zero means no time zone was sent; a sent value must be 1..11.
    receipt.timeZone = static_cast<int>(r.OptionalInteger("timeZone", 1, 11).value_or(0));

    // Auto-opening happens only when no shift is open and no receipt is pending; the shift and
    // receipt checks below still run afterwards.
    if (ctx.options.autoOpenShift && !ctx.state.shiftOpen && !ctx.state.receipt)
        OpenShiftIn(ctx, receipt.cashierName, receipt.cashierInn);
    RequireOpenShift(ctx);
    // A second OpenCheck while a receipt is open fails and leaves the first receipt as it was.
    if (ctx.state.receipt) {
        throw DriverError(kReceiptAlreadyOpen, "Чек уже открыт");
    }
    ctx.state.receipt = std::move(receipt);
    ctx.Changed();
    return OkAnswer();
}

// Links a position to a code accepted earlier in this session. The type must be 31 or 33, the
// planned status must match both the receipt direction and the accepted status, and a code may
// appear only once per receipt.
void ReadMarking(CommandContext& ctx, const RequestFields& mcInfo, const Receipt& receipt, Position& p) {
    const auto code = DecodeBase64(mcInfo.String("mc"));
    if (!code) {
        throw DriverError(kBadRequest, "Некорректный запрос: mcInfo.mc не в кодировке Base64");
    }
    mcInfo.Integer("processingMode", 0, 255);
    // Only statuses 1..4 are allowed here, a narrower set than the check command accepts.
    p.plannedStatus = static_cast<int>(mcInfo.Integer("plannedStatus", 1, 4));
    if (const auto part = mcInfo.OptionalObject("part")) {
        p.partNumerator = static_cast<int>(part->Integer("numerator", 1, 100000));
        p.partDenominator = static_cast<int>(part->Integer("denominator", 2, 100000));
        if (p.partNumerator >= p.partDenominator) {
            throw DriverError(kBadRequest, "Дробная часть должна быть меньше целого");
        }
    }
    if (p.productTypeCode != kExciseMarked && p.productTypeCode != kGoodsMarked) {
        throw DriverError(kBadRequest,
                          "Для товара с кодом маркировки признак предмета расчета должен быть 31 или 33");
    }
    // Check type 1 must carry status 3 or 4, and every other type status 1 or 2; a sale with
    // status 3 is refused.
    const bool returnReceipt = receipt.checkType == 1;
    const bool returnStatus = p.plannedStatus == 3 || p.plannedStatus == 4;
    if (returnReceipt != returnStatus) {
        throw DriverError(kBadRequest, "Планируемый статус товара не соответствует типу чека");
    }
    const auto accepted = ctx.session->accepted.find(*code);
    if (accepted == ctx.session->accepted.end()) {
        throw DriverError(kMarkNotAccepted, "Код маркировки не проверен или не подтвержден в текущем сеансе");
    }
    if (accepted->second.plannedStatus != p.plannedStatus) {
        throw DriverError(kBadRequest, "Планируемый статус товара отличается от проверенного");
    }
    for (const Position& other : receipt.positions) {
        if (other.markCode == *code) {
            throw DriverError(kMarkNotAccepted, "Этот код маркировки уже есть в чеке");
        }
    }
    p.markCode = *code;
    // The position keeps the raw value fixed when the code was accepted, not a fresh one.
    p.mcCheckResultRaw = accepted->second.mcCheckResultRaw;
}

// Accepts 1 to 8 objects. Each needs a three-digit idFOIV, docDate and docNum, and a value of at
// most 256 characters; the array is stored as given.
void ReadIndustryAttribute(const Json& array, Position& p) {
    if (array.empty() || array.size() > 8) {
        throw DriverError(kBadRequest, "Некорректный отраслевой реквизит");
    }
    for (const Json& item : array) {
        if (!item.is_object()) {
            throw DriverError(kBadRequest, "Некорректный отраслевой реквизит");
        }
        const RequestFields f(item, "industryAttribute.");
        const std::string foiv = f.String("idFOIV");
        if (foiv.size() != 3 || !AllDigits(foiv)) {
            throw DriverError(kBadRequest, "Некорректный идентификатор ФОИВ");
        }
        f.String("docDate");
        f.String("docNum");
        RequireLength(f.String("value"), 256, "industryAttribute.value");
    }
    p.industryAttribute = array;
}

Answer AddGoods(CommandContext& ctx) {
    const RequestFields& r = ctx.request;
    Position p;
    p.name = r.String("productName");
    RequireLength(p.name, 128, "productName");
    // The quantity is in ten-thousandths of a unit, as the sum formula below shows.
    p.qty = r.Integer("qty", 1, kMaxQty);
    p.measureUnit = static_cast<int>(r.Integer("measureUnit", 0, 255));
    if (!IsValidMeasureUnit(p.measureUnit)) {
        throw DriverError(kBadRequest, "Недопустимая мера количества " + std::to_string(p.measureUnit));
    }
    p.taxCode = static_cast<int>(r.Integer("taxCode", 1, 12));
    p.paymentFormCode = static_cast<int>(r.Integer("paymentFormCode", 1, 7));
    p.productTypeCode = static_cast<int>(r.Integer("productTypeCode", 1, 33));
    if (!IsValidProductType(p.productTypeCode)) {
        throw DriverError(kBadRequest,
                          "Недопустимый признак предмета расчета " + std::to_string(p.productTypeCode));
    }
    p.country = r.OptionalString("countryOfOrigin").value_or("");
    if (!p.country.empty() && (p.country.size() != 3 || !AllDigits(p.country))) {
        throw DriverError(kBadRequest, "Код страны происхождения должен состоять из трех цифр");
    }
    p.customsDeclaration = r.OptionalString("customsDeclaration").value_or("");
    RequireLength(p.customsDeclaration, 32, "customsDeclaration");
    p.price = r.Integer("price", 0, kMaxMoney);
    if (r.Has("industryAttribute")) {
        ReadIndustryAttribute(r.Array("industryAttribute"), p);
    }
    if (p.name.empty() && p.paymentFormCode != kAdvance) {
        throw DriverError(kBadRequest, "Не указано наименование товара");
    }
    // The 128-bit product cannot overflow with qty up to 10^10 and price up to 10^12. For example,
    // qty 15000 (1.5) at price 333 gives 4995000, and adding 5000 then dividing by 10000 gives 500
    // kopecks.
    const __int128 exact = static_cast<__int128>(p.qty) * p.price;
    const __int128 sum = (exact + 5000) / 10000; // half up to whole kopecks
    if (sum > kMaxMoney) {
        throw DriverError(kBadRequest, "Сумма позиции превышает допустимую");
    }
    p.sum = static_cast<std::int64_t>(sum);

    // Request checks come first, so a malformed position is reported as a bad request even when no
    // receipt is open.
    Receipt& receipt = OpenReceipt(ctx);
    const auto mcInfo = r.OptionalObject("mcInfo");
    if (mcInfo) {
        ReadMarking(ctx, *mcInfo, receipt, p);
    } else if (p.productTypeCode == kExciseMarked || p.productTypeCode == kGoodsMarked) {
        throw DriverError(kBadRequest, "Для маркированного товара не передан код маркировки");
    }
    // The running receipt total is capped at the same limit as a single money field.
    if (receipt.Total() + p.sum > kMaxMoney) {
        throw DriverError(kBadRequest, "Сумма чека превышает допустимую");
    }
    receipt.positions.push_back(std::move(p));
    // Marks the context rather than calling Changed, as OpenCheck does.
    ctx.positionAdded = true;
    return OkAnswer();
}

// Validates the payment, adds the receipt to the shift counters of its check type, creates the
// fiscal document and emits the receipt. It then clears the receipt and drops its marking codes
// from the session.
Answer CloseCheck(CommandContext& ctx) {
    const RequestFields& r = ctx.request;
    Payment pay;
    pay.sendCheckTo = r.OptionalString("sendCheckTo").value_or("");
    if (!pay.sendCheckTo.empty() && !LooksLikeEmail(pay.sendCheckTo) && !LooksLikePhone(pay.sendCheckTo)) {
        throw DriverError(kBadRequest, "Некорректный телефон или адрес электронной почты покупателя");
    }
    const RequestFields payment = r.Object("payment");
    pay.cash = payment.Integer("cash", 0, kMaxMoney);
    pay.ecash = payment.Integer("ecash", 0, kMaxMoney);
    pay.prepayment = payment.OptionalInteger("prepayment", 0, kMaxMoney).value_or(0);
    pay.credit = payment.OptionalInteger("credit", 0, kMaxMoney).value_or(0);
    pay.consideration = payment.OptionalInteger("consideration", 0, kMaxMoney).value_or(0);

    RequireOpenShift(ctx);
    // Taken by value because the state's receipt is reset below while this copy is still read to
    // drop its codes.
    Receipt receipt = OpenReceipt(ctx);
    if (receipt.positions.empty()) {
        throw DriverError(kEmptyReceipt, "В чеке нет ни одной позиции");
    }
    const std::int64_t total = receipt.Total();
    // Non-cash parts may not exceed the total, so any change can only come from cash.
    if (pay.NonCash() > total) {
        throw DriverError(kNonCashTooLarge, "Сумма безналичной оплаты и предоплаты больше суммы чека");
    }
    // For example, a total of 1500 paid with 1000 cash and 400 ecash is refused here.
    if (pay.cash + pay.NonCash() < total) {
        throw DriverError(kPaymentTooSmall, "Сумма оплаты меньше суммы чека");
    }

    RegisterState& s = ctx.state;
    s.receiptsInShift += 1;
    OperationTotals& t = s.shiftTotals[static_cast<std::size_t>(receipt.checkType)];
    const std::int64_t change = pay.cash + pay.NonCash() - total;
    t.count += 1;
    t.sum += total;
    // Cash is booked net of change: a total of 1500 paid with 2000 cash adds 1500.
    t.cash += pay.cash - change;
    t.ecash += pay.ecash;
    t.prepayment += pay.prepayment;
    t.credit += pay.credit;
    t.consideration += pay.consideration;
    const DocumentStamp stamp = NewFiscalDocument(ctx, total);
    EmitReceipt(ctx, receipt, pay, stamp, s.receiptsInShift);
    s.receipt.reset();
    // Once sold, a code is no longer accepted; selling it again needs a new check and accept.
    for (const Position& p : receipt.positions) {
        if (!p.markCode.empty()) {
            ctx.session->accepted.erase(p.markCode);
        }
    }

    Answer a = OkAnswer();
    a["fiscalDocNum"] = stamp.number;
    a["fiscalSign"] = stamp.fiscalSign;
    a["dateTime"] = IsoDateTime(stamp.time);
    a["shiftNum"] = s.shiftNum;
    // This is the shift receipt counter just incremented, the same number printed on the receipt.
    a["checkNum"] = s.receiptsInShift;
    return a;
}

// Cancelling without an open receipt is harmless and succeeds, so recovery paths may always send it.
Answer ResetCheck(CommandContext& ctx) {
    // The cancelled form is written only when there is a receipt to cancel.
    if (ctx.state.receipt) {
        EmitCancelledReceipt(ctx, *ctx.state.receipt);
        ctx.state.receipt.reset();
        ctx.Changed();
    }
    return OkAnswer();
}

constexpr std::array kCommands{
    CommandEntry{"OpenCheck", true, OpenCheck},
    CommandEntry{"AddGoods", true, AddGoods},
    CommandEntry{"CloseCheck", true, CloseCheck},
    CommandEntry{"ResetCheck", true, ResetCheck},
};

} // namespace

std::span<const CommandEntry> ReceiptCommands() {
    return kCommands;
}

} // namespace orkal::driversim
