#pragma once

#include "emulators/vt_inecrman/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orkal::driversim {

// One line of the receipt in progress. Money in kopecks, quantities in ten-thousandths, as on the wire.
struct Position {
    std::string name;
    std::int64_t qty = 0;
    int measureUnit = 0;
    int taxCode = 0;
    int paymentFormCode = 0;
    int productTypeCode = 0;
    std::int64_t price = 0;
    std::int64_t sum = 0;
    std::string country;
    std::string customsDeclaration;
    std::string markCode; // decoded marking code with its group separators; empty for unmarked goods
    int plannedStatus = 0;
    int mcCheckResultRaw = 0;
    int partNumerator = 0;
    int partDenominator = 0;
    Json industryAttribute; // null or the array as sent
};

struct Receipt {
    int checkType = 0; // 0 sale, 1 return of sale, 2 expense, 3 return of expense
    int taxSystem = 0; // 0 ОСН, 1 УСН доход, 2 УСН доход-расход, 4 ЕСХН, 5 патент
    std::string cashierName;
    std::string cashierInn;
    bool hasBuyer = false;
    std::string buyerName;
    std::string buyerInn;
    std::string senderEmail;
    std::string additionalProps;
    int timeZone = 0;
    std::vector<Position> positions;

    std::int64_t Total() const;
};

// Shift counters of one operation type.
struct OperationTotals {
    std::int64_t count = 0;
    std::int64_t sum = 0;
    std::int64_t cash = 0;
    std::int64_t ecash = 0;
    std::int64_t prepayment = 0;
    std::int64_t credit = 0;
    std::int64_t consideration = 0;
};

// Everything the register keeps across restarts.
struct RegisterState {
    std::int64_t fiscalDocNum = 0; // last fiscal document number
    std::string fiscalSign;        // and its fiscal sign; empty before the first document
    int shiftNum = 0;              // number of the open or last shift
    bool shiftOpen = false;
    std::int64_t shiftOpenedAt = 0; // register clock, seconds since the epoch
    int receiptsInShift = 0;
    std::array<OperationTotals, 4> shiftTotals{}; // by check type
    std::optional<Receipt> receipt;
};

// The state without the positions of the open receipt: those are kept one line each beside it, so
// that adding a position appends a line instead of rewriting everything.
Json StateToJson(const RegisterState& state);
Json PositionToJson(const Position& position);
Position PositionFromJson(const Json& json); // throws std::runtime_error
// Throws std::runtime_error when the text is not a state this program wrote.
RegisterState StateFromJson(const Json& json);

} // namespace orkal::driversim
