/*
 * Serialises the register's persistent state to JSON and back. Position, Receipt and
 * OperationTotals convert field by field through the nlohmann macros, and missing keys keep the
 * struct defaults. StateToJson and StateFromJson add a format number so that other text is
 * refused. They wrap library errors in std::runtime_error, so callers catch one type. The open
 * receipt's positions stay out of the state object and travel separately through PositionToJson
 * and PositionFromJson.
 */
#include "emulators/vt_inecrman/RegisterState.h"

#include <stdexcept>

namespace orkal::driversim {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Position, name, qty, measureUnit, taxCode, paymentFormCode,
                                                productTypeCode, price, sum, country, customsDeclaration,
                                                markCode, plannedStatus, mcCheckResultRaw, partNumerator,
                                                partDenominator, industryAttribute)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Receipt, checkType, taxSystem, cashierName, cashierInn,
                                                hasBuyer, buyerName, buyerInn, senderEmail, additionalProps,
                                                timeZone, positions)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OperationTotals, count, sum, cash, ecash, prepayment, credit,
                                                consideration)

namespace {
// Written as "format" by StateToJson, and StateFromJson accepts only this exact value, so any
// change to the layout needs a new number.
constexpr int kStateFormat = 1;
}

// Sum of the line sums in kopecks, and 0 for a receipt with no positions: two lines of 15000 and
// 2550 give 17550.
std::int64_t Receipt::Total() const {
    std::int64_t total = 0;
    for (const Position& p : positions) {
        total += p.sum;
    }
    return total;
}

Json StateToJson(const RegisterState& s) {
    Json j;
    j["format"] = kStateFormat;
    j["fiscalDocNum"] = s.fiscalDocNum;
    j["fiscalSign"] = s.fiscalSign;
    j["shiftNum"] = s.shiftNum;
    j["shiftOpen"] = s.shiftOpen;
    j["shiftOpenedAt"] = s.shiftOpenedAt;
    j["receiptsInShift"] = s.receiptsInShift;
    j["shiftTotals"] = s.shiftTotals;
    if (s.receipt) {
        j["receipt"] = *s.receipt;
        // Overwrites the positions the macro just wrote, so the state object holds an empty array
        // and the lines are stored on their own.
        j["receipt"]["positions"] = Json::array();
    } else {
        j["receipt"] = nullptr;
    }
    return j;
}

Json PositionToJson(const Position& position) {
    return position;
}

Position PositionFromJson(const Json& json) {
    try {
        return json.get<Position>();
    } catch (const Json::exception& e) {
        throw std::runtime_error(std::string("damaged receipt line: ") + e.what());
    }
}

RegisterState StateFromJson(const Json& j) {
    // A missing format reads as 0 and is refused, as is any text that is not an object.
    if (!j.is_object() || j.value("format", 0) != kStateFormat) {
        throw std::runtime_error("not a register state of format " + std::to_string(kStateFormat));
    }
    try {
        RegisterState s;
        s.fiscalDocNum = j.at("fiscalDocNum").get<std::int64_t>();
        s.fiscalSign = j.value("fiscalSign", std::string()); // states written before it was kept
        s.shiftNum = j.at("shiftNum").get<int>();
        s.shiftOpen = j.at("shiftOpen").get<bool>();
        s.shiftOpenedAt = j.at("shiftOpenedAt").get<std::int64_t>();
        s.receiptsInShift = j.at("receiptsInShift").get<int>();
        s.shiftTotals = j.at("shiftTotals").get<std::array<OperationTotals, 4>>();
        // The receipt key is required, but null means no open receipt; the positions read here are
        // whatever the object holds, an empty array when StateToJson wrote it.
        if (!j.at("receipt").is_null()) {
            s.receipt = j.at("receipt").get<Receipt>();
        }
        return s;
    } catch (const Json::exception& e) {
        throw std::runtime_error(std::string("damaged register state: ") + e.what());
    }
}

} // namespace orkal::driversim
