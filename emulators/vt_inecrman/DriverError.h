#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orkal::driversim {

// Result codes the simulated driver answers with. 0 is success; the others are ours, kept stable
// because tests and the README name them.
enum ResultCode : int {
    kOk = 0,
    kBadRequest = 1,
    kUnknownCommand = 2,
    kNoSession = 3,
    kPortNotFound = 4,
    kPortBusy = 5,
    kUnsupportedModel = 6,
    kShiftClosed = 10,
    kShiftAlreadyOpen = 11,
    kShiftExpired = 12,
    kReceiptAlreadyOpen = 13,
    kNoReceipt = 14,
    kPaymentTooSmall = 15,
    kNonCashTooLarge = 16,
    kMarkNotAccepted = 17,
    kNoMarkPending = 18,
    kEmptyReceipt = 19,
    kUnknownReport = 20,
    kStorageFailure = 30,
};

// Thrown by a command handler; becomes an answer with this result and description.
class DriverError : public std::runtime_error {
public:
    DriverError(int result, const std::string& description)
        : std::runtime_error(description), m_result(result) {}
    int Result() const { return m_result; }

private:
    int m_result;
};

} // namespace orkal::driversim
