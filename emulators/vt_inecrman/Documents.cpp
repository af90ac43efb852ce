#include "emulators/vt_inecrman/Documents.h"

#include "emulators/vt_inecrman/TextFormat.h"

#include <map>

namespace orkal::driversim {

namespace {

constexpr std::size_t kWidth = 48;
constexpr int kFfdVersion = 4; // tag 1209: format version 1.2

// Builds one printed document line by line, lined up for a 48-character paper roll.
class TapeWriter {
public:
    TapeWriter& Rule(char c = '-') {
        m_text += std::string(kWidth, c) + "\n";
        return *this;
    }
    TapeWriter& Center(const std::string& text) {
        const std::size_t n = Utf8Length(text);
        m_text += std::string(n < kWidth ? (kWidth - n) / 2 : 0, ' ') + text + "\n";
        return *this;
    }
    TapeWriter& Left(const std::string& text) {
        m_text += text + "\n";
        return *this;
    }
    TapeWriter& Pair(const std::string& left, const std::string& right) {
        const std::size_t used = Utf8Length(left) + Utf8Length(right);
        m_text += left + std::string(used < kWidth ? kWidth - used : 1, ' ') + right + "\n";
        return *this;
    }
    std::string Text() const { return m_text + "\n"; }

private:
    std::string m_text;
};

const char* CheckTypeName(int checkType) {
    static const char* kNames[] = {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА"};
    return checkType >= 0 && checkType < 4 ? kNames[checkType] : "";
}

const char* TaxSystemName(int taxSystem) {
    switch (taxSystem) {
    case 0:
        return "ОСН";
    case 1:
        return "УСН ДОХОД";
    case 2:
        return "УСН ДОХОД-РАСХОД";
    case 4:
        return "ЕСХН";
    case 5:
        return "ПСН";
    default:
        return "";
    }
}

int TaxSystemTag(int taxSystem) {
    return 1 << taxSystem;
} // tag 1055 is a bit mask

const char* UnitName(int code) {
    static const std::map<int, const char*> kNames{
        {0, "шт"},     {10, "г"},     {11, "кг"},    {12, "т"},     {20, "см"},    {21, "дм"},
        {22, "м"},     {30, "кв.см"}, {31, "кв.дм"}, {32, "кв.м"},  {40, "мл"},    {41, "л"},
        {42, "куб.м"}, {50, "кВт·ч"}, {51, "Гкал"},  {70, "сутки"}, {71, "час"},   {72, "мин"},
        {73, "с"},     {80, "Кбайт"}, {81, "Мбайт"}, {82, "Гбайт"}, {83, "Тбайт"}, {255, ""}};
    const auto it = kNames.find(code);
    return it == kNames.end() ? "" : it->second;
}

const char* PaymentFormName(int code) {
    static const char* kNames[] = {"",
                                   "ПРЕДОПЛАТА 100%",
                                   "ПРЕДОПЛАТА",
                                   "АВАНС",
                                   "ПОЛНЫЙ РАСЧЕТ",
                                   "ЧАСТИЧНЫЙ РАСЧЕТ И КРЕДИТ",
                                   "ПЕРЕДАЧА В КРЕДИТ",
                                   "ОПЛАТА КРЕДИТА"};
    return code >= 1 && code <= 7 ? kNames[code] : "";
}

const char* ProductTypeName(int code) {
    static const std::map<int, const char*> kNames{{1, "ТОВАР"},
                                                   {2, "ПОДАКЦИЗНЫЙ ТОВАР"},
                                                   {3, "РАБОТА"},
                                                   {4, "УСЛУГА"},
                                                   {5, "СТАВКА АЗАРТНОЙ ИГРЫ"},
                                                   {6, "ВЫИГРЫШ АИ"},
                                                   {7, "ЛОТЕРЕЙНЫЙ БИЛЕТ"},
                                                   {8, "ВЫИГРЫШ ЛОТЕРЕИ"},
                                                   {9, "ПРЕДОСТАВЛЕНИЕ РИД"},
                                                   {10, "ПЛАТЕЖ"},
                                                   {11, "АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ"},
                                                   {12, "ВЫПЛАТА"},
                                                   {13, "ИНОЙ ПРЕДМЕТ РАСЧЕТА"},
                                                   {14, "ИМУЩЕСТВЕННОЕ ПРАВО"},
                                                   {15, "ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД"},
                                                   {16, "ИНЫЕ ПЛАТЕЖИ И ВЗНОСЫ"},
                                                   {17, "ТОРГОВЫЙ СБОР"},
                                                   {18, "ТУРИСТИЧЕСКИЙ НАЛОГ"},
                                                   {19, "ЗАЛОГ"},
                                                   {20, "РАСХОД"},
                                                   {21, "ВЗНОСЫ НА ОПС ИП"},
                                                   {22, "ВЗНОСЫ НА ОПС"},
                                                   {23, "ВЗНОСЫ НА ОМС ИП"},
                                                   {24, "ВЗНОСЫ НА ОМС"},
                                                   {25, "ВЗНОСЫ НА ОСС"},
                                                   {26, "ПЛАТЕЖ КАЗИНО"},
                                                   {27, "ВЫДАЧА ДС"},
                                                   {30, "АТНМ"},
                                                   {31, "АТМ"},
                                                   {32, "ТНМ"},
                                                   {33, "ТМ"}};
    const auto it = kNames.find(code);
    return it == kNames.end() ? "" : it->second;
}

std::string PrintableCode(const std::string& code) {
    std::string out;
    for (char c : code) {
        if (c == '\x1d') {
            out += "<GS>";
        } else {
            out += c;
        }
    }
    return out;
}

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h = (h ^ c) * 1099511628211ULL;
    }
    return h;
}

void Header(TapeWriter& w, const SimulatorOptions& o) {
    w.Rule('=').Center(o.organization).Center(o.address).Center("ИНН " + o.organizationInn);
}

void Footer(TapeWriter& w, const SimulatorOptions& o, const DocumentStamp& stamp) {
    w.Pair("РН ККТ", o.regNum).Pair("ЗН ККТ", o.kktNum).Pair("ФН", o.fnNum);
    w.Pair("ФД", std::to_string(stamp.number)).Pair("ФП", stamp.fiscalSign).Rule('=');
}

void Cashier(TapeWriter& w, const std::string& name, const std::string& inn) {
    w.Pair("КАССИР", name);
    if (!inn.empty()) {
        w.Pair("ИНН КАССИРА", inn);
    }
}

Json CommonTags(const CommandContext& ctx, const DocumentStamp& stamp) {
    const SimulatorOptions& o = ctx.options;
    return Json{{"1040", stamp.number},
                {"1077", stamp.fiscalSign},
                {"1012", IsoDateTime(stamp.time)},
                {"1038", ctx.state.shiftNum},
                {"1037", o.regNum},
                {"1013", o.kktNum},
                {"1041", o.fnNum},
                {"1048", o.organization},
                {"1018", o.organizationInn},
                {"1009", o.address},
                {"1209", kFfdVersion}};
}

void CashierTags(Json& tags, const std::string& name, const std::string& inn) {
    tags["1021"] = name;
    if (!inn.empty()) {
        tags["1203"] = inn;
    }
}

Json TotalsJson(const std::array<OperationTotals, 4>& totals) {
    Json j = Json::object();
    for (int i = 0; i < 4; ++i) {
        const OperationTotals& t = totals[static_cast<std::size_t>(i)];
        j[std::to_string(i + 1)] = {{"count", t.count},
                                    {"sum", t.sum},
                                    {"cash", t.cash},
                                    {"ecash", t.ecash},
                                    {"prepayment", t.prepayment},
                                    {"credit", t.credit},
                                    {"consideration", t.consideration}};
    }
    return j;
}

void ShiftCounters(TapeWriter& w, const RegisterState& s) {
    w.Pair("ЧЕКОВ ЗА СМЕНУ", std::to_string(s.receiptsInShift));
    for (int i = 0; i < 4; ++i) {
        const OperationTotals& t = s.shiftTotals[static_cast<std::size_t>(i)];
        w.Left(CheckTypeName(i));
        w.Pair("  ЧЕКОВ", std::to_string(t.count)).Pair("  СУММА", "=" + Money(t.sum));
        w.Pair("  НАЛИЧНЫМИ", "=" + Money(t.cash)).Pair("  БЕЗНАЛИЧНЫМИ", "=" + Money(t.ecash));
        w.Pair("  ПРЕДОПЛАТОЙ", "=" + Money(t.prepayment));
    }
}

} // namespace

DocumentStamp NewFiscalDocument(CommandContext& ctx, std::int64_t amount) {
    DocumentStamp stamp;
    stamp.number = ++ctx.state.fiscalDocNum;
    stamp.time = ctx.now;
    const std::string basis = ctx.options.fnNum + "|" + std::to_string(stamp.number) + "|" +
                              std::to_string(stamp.time) + "|" + std::to_string(amount);
    stamp.fiscalSign = std::to_string(Fnv1a(basis) % 4294967296ULL);
    ctx.Changed(true);
    return stamp;
}

std::string MarkSign(int raw) {
    const bool fnChecked = raw & 1;
    const bool fnGood = raw & 2;
    const bool onlineChecked = raw & 4;
    const bool onlineGood = raw & 8;
    if ((fnChecked && !fnGood) || (onlineChecked && !onlineGood)) {
        return "[М-]";
    }
    return (fnChecked || onlineChecked) ? "[М+]" : "[М]";
}

std::int64_t VatAmount(std::int64_t sum, int taxCode) {
    int rate = 0;
    switch (taxCode) {
    case 1:
    case 3:
        rate = 20;
        break;
    case 2:
    case 4:
        rate = 10;
        break;
    case 7:
    case 9:
        rate = 5;
        break;
    case 8:
    case 10:
        rate = 7;
        break;
    case 11:
    case 12:
        rate = 22;
        break;
    default:
        return 0;
    }
    // Half up, on whole kopecks.
    return (sum * rate * 2 + (100 + rate)) / (2 * (100 + rate));
}

const char* VatName(int taxCode) {
    static const char* kNames[] = {"",          "НДС 20%", "НДС 10%",   "НДС 20/120", "НДС 10/110",
                                   "НДС 0%",    "БЕЗ НДС", "НДС 5%",    "НДС 7%",     "НДС 5/105",
                                   "НДС 7/107", "НДС 22%", "НДС 22/122"};
    return taxCode >= 1 && taxCode <= 12 ? kNames[taxCode] : "";
}

bool IsValidMeasureUnit(std::int64_t code) {
    switch (code) {
    case 0:
    case 10:
    case 11:
    case 12:
    case 20:
    case 21:
    case 22:
    case 30:
    case 31:
    case 32:
    case 40:
    case 41:
    case 42:
    case 50:
    case 51:
    case 70:
    case 71:
    case 72:
    case 73:
    case 80:
    case 81:
    case 82:
    case 83:
    case 255:
        return true;
    default:
        return false;
    }
}

bool IsValidProductType(std::int64_t code) {
    return (code >= 1 && code <= 27) || (code >= 30 && code <= 33);
}

void EmitShiftOpening(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn) {
    TapeWriter w;
    Header(w, ctx.options);
    w.Center("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ");
    w.Pair("СМЕНА № " + std::to_string(ctx.state.shiftNum), TapeDateTime(stamp.time));
    Cashier(w, cashierName, cashierInn);
    Footer(w, ctx.options, stamp);
    ctx.tape.push_back(w.Text());

    Json tags = CommonTags(ctx, stamp);
    CashierTags(tags, cashierName, cashierInn);
    ctx.journal.push_back({{"doc", "shiftOpen"}, {"tags", tags}});
}

void EmitShiftClosing(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn) {
    TapeWriter w;
    Header(w, ctx.options);
    w.Center("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ");
    w.Pair("СМЕНА № " + std::to_string(ctx.state.shiftNum), TapeDateTime(stamp.time));
    ShiftCounters(w, ctx.state);
    Cashier(w, cashierName, cashierInn);
    Footer(w, ctx.options, stamp);
    ctx.tape.push_back(w.Text());

    Json tags = CommonTags(ctx, stamp);
    CashierTags(tags, cashierName, cashierInn);
    tags["1118"] = ctx.state.receiptsInShift;
    ctx.journal.push_back(
        {{"doc", "shiftClose"}, {"tags", tags}, {"totals", TotalsJson(ctx.state.shiftTotals)}});
}

void EmitXReport(CommandContext& ctx) {
    TapeWriter w;
    Header(w, ctx.options);
    w.Center("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ (X-ОТЧЕТ)");
    w.Pair("СМЕНА № " + std::to_string(ctx.state.shiftNum), TapeDateTime(ctx.now));
    w.Pair("СМЕНА ОТКРЫТА", TapeDateTime(static_cast<std::time_t>(ctx.state.shiftOpenedAt)));
    ShiftCounters(w, ctx.state);
    w.Pair("ЗН ККТ", ctx.options.kktNum).Pair("ФН", ctx.options.fnNum).Rule('=');
    ctx.tape.push_back(w.Text());
}

void EmitReceipt(CommandContext& ctx, const Receipt& r, const Payment& pay, const DocumentStamp& stamp,
                 int checkNumber) {
    const std::int64_t total = r.Total();
    TapeWriter w;
    Header(w, ctx.options);
    w.Center("КАССОВЫЙ ЧЕК").Center(CheckTypeName(r.checkType));
    w.Pair("ЧЕК № " + std::to_string(checkNumber), "СМЕНА № " + std::to_string(ctx.state.shiftNum));
    w.Left(TapeDateTime(stamp.time)).Rule();

    std::map<int, std::int64_t> vatByRate;
    std::map<int, std::int64_t> sumByRate;
    Json positions = Json::array();
    int index = 0;
    for (const Position& p : r.positions) {
        const std::int64_t vat = VatAmount(p.sum, p.taxCode);
        vatByRate[p.taxCode] += vat;
        sumByRate[p.taxCode] += p.sum;
        const std::string sign = p.markCode.empty() ? "" : " " + MarkSign(p.mcCheckResultRaw);
        w.Left(std::to_string(++index) + ". " + (p.name.empty() ? std::string("АВАНС") : p.name) + sign);
        std::string qty = Quantity(p.qty) + " " + UnitName(p.measureUnit);
        if (p.partDenominator > 0) {
            qty = std::to_string(p.partNumerator) + "/" + std::to_string(p.partDenominator) + " " +
                  UnitName(p.measureUnit);
        }
        w.Pair("   " + qty + " x " + Money(p.price), "=" + Money(p.sum));
        w.Pair("   " + std::string(VatName(p.taxCode)), p.taxCode == 6 ? "" : "=" + Money(vat));
        w.Left("   " + std::string(PaymentFormName(p.paymentFormCode)) + " / " +
               ProductTypeName(p.productTypeCode));
        if (!p.country.empty()) {
            w.Pair("   СТРАНА ПРОИСХОЖДЕНИЯ", p.country);
        }
        if (!p.customsDeclaration.empty()) {
            w.Pair("   ТАМОЖЕННАЯ ДЕКЛАРАЦИЯ", p.customsDeclaration);
        }
        if (!p.markCode.empty()) {
            w.Left("   КМ " + PrintableCode(p.markCode));
        }

        Json pos{{"1030", p.name},
                 {"1079", p.price},
                 {"1023", static_cast<double>(p.qty) / 10000.0},
                 {"2108", p.measureUnit},
                 {"1199", p.taxCode},
                 {"1200", vat},
                 {"1214", p.paymentFormCode},
                 {"1212", p.productTypeCode},
                 {"1043", p.sum}};
        if (!p.country.empty()) {
            pos["1230"] = p.country;
        }
        if (!p.customsDeclaration.empty()) {
            pos["1231"] = p.customsDeclaration;
        }
        if (!p.markCode.empty()) {
            pos["2000"] = p.markCode;
            pos["2106"] = p.mcCheckResultRaw;
            pos["2110"] = p.plannedStatus;
        }
        if (p.partDenominator > 0) {
            pos["1291"] = {{"1293", p.partNumerator}, {"1294", p.partDenominator}};
        }
        if (p.industryAttribute.is_array()) {
            Json requisites = Json::array();
            for (const Json& a : p.industryAttribute) {
                requisites.push_back({{"1262", a.value("idFOIV", "")},
                                      {"1263", a.value("docDate", "")},
                                      {"1264", a.value("docNum", "")},
                                      {"1265", a.value("value", "")}});
            }
            pos["1260"] = requisites;
        }
        positions.push_back(std::move(pos));
    }
    w.Rule();
    w.Pair("ИТОГ", "=" + Money(total));
    w.Pair("НАЛИЧНЫМИ", "=" + Money(pay.cash));
    w.Pair("БЕЗНАЛИЧНЫМИ", "=" + Money(pay.ecash));
    if (pay.prepayment != 0) {
        w.Pair("ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)", "=" + Money(pay.prepayment));
    }
    if (pay.credit != 0) {
        w.Pair("ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)", "=" + Money(pay.credit));
    }
    if (pay.consideration != 0) {
        w.Pair("ИНАЯ ФОРМА ОПЛАТЫ", "=" + Money(pay.consideration));
    }
    const std::int64_t change = pay.cash + pay.NonCash() - total;
    if (change > 0) {
        w.Pair("СДАЧА", "=" + Money(change));
    }
    for (const auto& [code, vat] : vatByRate) {
        if (code == 6) {
            w.Pair("СУММА БЕЗ НДС", "=" + Money(sumByRate[code]));
        } else {
            w.Pair("СУММА " + std::string(VatName(code)), "=" + Money(vat));
        }
    }
    w.Pair("СНО", TaxSystemName(r.taxSystem));
    if (r.hasBuyer) {
        w.Pair("ПОКУПАТЕЛЬ", r.buyerName);
        if (!r.buyerInn.empty()) {
            w.Pair("ИНН ПОКУПАТЕЛЯ", r.buyerInn);
        }
    }
    if (!pay.sendCheckTo.empty()) {
        w.Pair("ЭЛ. АДР. ПОКУПАТЕЛЯ", pay.sendCheckTo);
    }
    if (!r.senderEmail.empty()) {
        w.Pair("ЭЛ. АДР. ОТПРАВИТЕЛЯ", r.senderEmail);
    }
    if (!r.additionalProps.empty()) {
        w.Pair("ДОП. РЕКВИЗИТ", r.additionalProps);
    }
    Cashier(w, r.cashierName, r.cashierInn);
    Footer(w, ctx.options, stamp);
    ctx.tape.push_back(w.Text());

    Json tags = CommonTags(ctx, stamp);
    tags["1042"] = checkNumber;
    tags["1054"] = r.checkType + 1;
    tags["1055"] = TaxSystemTag(r.taxSystem);
    tags["1020"] = total;
    tags["1031"] = pay.cash - change; // cash kept; the tags of the payment kinds add up to the total
    tags["1081"] = pay.ecash;
    tags["1215"] = pay.prepayment;
    tags["1216"] = pay.credit;
    tags["1217"] = pay.consideration;
    CashierTags(tags, r.cashierName, r.cashierInn);
    if (r.hasBuyer) {
        tags["1227"] = r.buyerName;
        tags["1228"] = r.buyerInn;
    }
    if (!pay.sendCheckTo.empty()) {
        tags["1008"] = pay.sendCheckTo;
    }
    if (!r.senderEmail.empty()) {
        tags["1117"] = r.senderEmail;
    }
    if (!r.additionalProps.empty()) {
        tags["1192"] = r.additionalProps;
    }
    if (r.timeZone != 0) {
        tags["1011"] = r.timeZone;
    }
    tags["1059"] = std::move(positions);
    ctx.journal.push_back({{"doc", "receipt"}, {"tags", std::move(tags)}});
}

void EmitCancelledReceipt(CommandContext& ctx, const Receipt& r) {
    TapeWriter w;
    w.Rule('=').Center("КАССОВЫЙ ЧЕК").Center(CheckTypeName(r.checkType));
    w.Left(TapeDateTime(ctx.now));
    w.Pair("ПОЗИЦИЙ", std::to_string(r.positions.size())).Pair("НА СУММУ", "=" + Money(r.Total()));
    w.Center("ЧЕК АННУЛИРОВАН").Rule('=');
    ctx.tape.push_back(w.Text());
}

} // namespace orkal::driversim
