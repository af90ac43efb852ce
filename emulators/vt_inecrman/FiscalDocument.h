#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace orkal::driversim {

// Payment of a receipt, in kopecks, as "CloseCheck" gives it.
struct Payment {
    std::int64_t cash = 0;
    std::int64_t ecash = 0;
    std::int64_t prepayment = 0;
    std::int64_t credit = 0;
    std::int64_t consideration = 0;
    std::string sendCheckTo;

    std::int64_t NonCash() const { return ecash + prepayment + credit + consideration; }
};

// Number, fiscal sign and time of a fiscal document.
struct DocumentStamp {
    std::int64_t number = 0;
    std::string fiscalSign;
    std::time_t time = 0;
};

} // namespace orkal::driversim
