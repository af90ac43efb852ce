/*
 * Reads four characters of kMrp80Alphabet as a base-80 number, through a table holding each
 * character's index, or -1 for any other byte.
 */
#include "marking/DecodeMRP80.h"

#include <array>

namespace orkal::marking {
namespace {

constexpr std::array<signed char, 256> MakeDigitValues() {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < kMrp80Alphabet.size(); ++i) {
        values[static_cast<unsigned char>(kMrp80Alphabet[i])] = static_cast<signed char>(i);
    }
    return values;
}

constexpr std::array<signed char, 256> kDigitValues = MakeDigitValues();
static_assert(kMrp80Alphabet.size() == 80);

} // namespace

std::int64_t DecodeMRP80(std::string_view text) {
    if (text.size() != 4) {
        return 0;
    }
    std::int64_t value = 0;
    for (char c : text) {
        // Example: "AAAB" gives 1 and "BAAA" gives 80³ = 512000; a -1 from an unknown character
        // still enters the sum.
        value = value * 80 + kDigitValues[static_cast<unsigned char>(c)];
    }
    return value;
}

bool IsMrp80Readable(std::string_view text) {
    for (char c : text) {
        if (kDigitValues[static_cast<unsigned char>(c)] < 0) {
            return false;
        }
    }
    return true;
}

} // namespace orkal::marking
