/*
 * Builds the journal records of fiscal documents as JSON objects keyed by tag number, each shaped
 * as doc kind plus tags. CommonTags supplies the number, sign, time, shift and register identity
 * that every record carries, and CashierTags adds the cashier. Receipts add payment tags and one
 * PositionTags object per position. The shift-closing record also carries the shift's operation
 * totals.
 */
#include "emulators/vt_inecrman/Journal.h"

#include "emulators/vt_inecrman/FiscalCodes.h"
#include "emulators/vt_inecrman/TextFormat.h"

namespace orkal::driversim {

namespace {

constexpr int kFfdVersion = 4; // tag 1209: format version 1.2

Json CommonTags(const SimulatorOptions& o, int shiftNum, const DocumentStamp& stamp) {
    // Registration data comes from the options, not the state, so every record of one register
    // repeats it.
    return Json{{"1040", stamp.number}, {"1077", stamp.fiscalSign}, {"1012", IsoDateTime(stamp.time)},
                {"1038", shiftNum},     {"1037", o.regNum},         {"1013", o.kktNum},
                {"1041", o.fnNum},      {"1048", o.organization},   {"1018", o.organizationInn},
                {"1009", o.address},    {"1209", kFfdVersion}};
}

void CashierTags(Json& tags, const std::string& name, const std::string& inn) {
    tags["1021"] = name;
    // The cashier INN tag is left out rather than written empty.
    if (!inn.empty()) {
        tags["1203"] = inn;
    }
}

Json TotalsJson(const std::array<OperationTotals, 4>& totals) {
    Json j = Json::object();
    for (int i = 0; i < 4; ++i) {
        const OperationTotals& t = totals[static_cast<std::size_t>(i)];
        // Keys are 1-based, "1" to "4" for array slots 0 to 3, the same offset as checkType + 1 in
        // tag 1054.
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

Json PositionTags(const Position& p) {
    Json pos{{"1030", p.name},
             {"1079", p.price},
             {"1023", static_cast<double>(p.qty) / 10000.0},
             {"2108", p.measureUnit},
             {"1199", p.taxCode},
             {"1200", VatAmount(p.sum, p.taxCode)},
             {"1214", p.paymentFormCode},
             {"1212", p.productTypeCode},
             {"1043", p.sum}};
    if (!p.country.empty()) {
        pos["1230"] = p.country;
    }
    if (!p.customsDeclaration.empty()) {
        pos["1231"] = p.customsDeclaration;
    }
    // The three marking tags appear together, and only for a position with a mark code.
    if (!p.markCode.empty()) {
        pos["2000"] = p.markCode;
        pos["2106"] = p.mcCheckResultRaw;
        pos["2110"] = p.plannedStatus;
    }
    // A fractional quantity is written only when a denominator above 0 is set.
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
    return pos;
}

} // namespace

Json ShiftOpeningRecord(const SimulatorOptions& o, const RegisterState& s, const DocumentStamp& stamp,
                        const std::string& cashierName, const std::string& cashierInn) {
    Json tags = CommonTags(o, s.shiftNum, stamp);
    CashierTags(tags, cashierName, cashierInn);
    return {{"doc", "shiftOpen"}, {"tags", tags}};
}

Json ShiftClosingRecord(const SimulatorOptions& o, const RegisterState& s, const DocumentStamp& stamp,
                        const std::string& cashierName, const std::string& cashierInn) {
    Json tags = CommonTags(o, s.shiftNum, stamp);
    CashierTags(tags, cashierName, cashierInn);
    // Receipt count of the shift, as the state holds it when the record is built.
    tags["1118"] = s.receiptsInShift;
    return {{"doc", "shiftClose"}, {"tags", tags}, {"totals", TotalsJson(s.shiftTotals)}};
}

Json ReceiptRecord(const SimulatorOptions& o, int shiftNum, const Receipt& r, const Payment& pay,
                   const DocumentStamp& stamp, int checkNumber) {
    const std::int64_t total = r.Total();
    Json positions = Json::array();
    for (const Position& p : r.positions) {
        positions.push_back(PositionTags(p));
    }
    Json tags = CommonTags(o, shiftNum, stamp);
    tags["1042"] = checkNumber;
    tags["1054"] = r.checkType + 1;
    tags["1055"] = TaxSystemTag(r.taxSystem);
    tags["1020"] = total;
    // Cash kept after change: the tags of the payment kinds add up to the total.
    tags["1031"] = total - pay.NonCash();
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
    // A time zone of 0 is treated as unset and left out.
    if (r.timeZone != 0) {
        tags["1011"] = r.timeZone;
    }
    // Positions are moved in last, after all other tags are set.
    tags["1059"] = std::move(positions);
    return {{"doc", "receipt"}, {"tags", std::move(tags)}};
}

} // namespace orkal::driversim
