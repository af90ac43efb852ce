#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orkal::marking {

// What the entry dialog cuts out of an accepted code.
struct MarkCodeParts {
    std::string ScannedGTIN; // 14 characters
    std::string ScannedSerial;
    std::string MRPFromCode; // tobacco only: maximum retail price, two decimals; empty otherwise
};

struct SerialSpan {
    std::size_t start = 0; // 0-based position in the formatted code
    std::size_t length = 0;
};

// Where the serial stands in a formatted code of the type and length; nullopt when the type has none.
std::optional<SerialSpan> ScannedSerialSpan(int markType, std::size_t formattedLength);

// GTIN, serial and, for tobacco, the price of a formatted code; nullopt when the code is too short for
// what its type expects.
std::optional<MarkCodeParts> CutMarkCode(int markType, std::string_view formattedCode);

} // namespace orkal::marking
