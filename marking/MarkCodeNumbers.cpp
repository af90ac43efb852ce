/*
 * Parses and formats the numbers inside mark codes. ParseDigits turns a run of ASCII digits into
 * an int64. IsZeroOrNotNumber applies it to the whole and fractional halves of a price text.
 * FormatScaled prints integer minor units as a fixed-point string.
 */
#include "marking/MarkCodeNumbers.h"

#include <cstdlib>
#include <limits>

namespace orkal::marking {

std::optional<std::int64_t> ParseDigits(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        // The check runs before the multiply, so value * 10 + 9 can never pass the int64 maximum.
        // Any value above 922337203685477579 followed by another digit returns nullopt instead of
        // wrapping.
        if (c < '0' || c > '9' || value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsZeroOrNotNumber(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        body.remove_prefix(1);
    }
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
    const bool wholeOk = whole.empty() || ParseDigits(whole).has_value();
    const bool fractionOk = fraction.empty() || ParseDigits(fraction).has_value();
    if (!wholeOk || !fractionOk || (whole.empty() && fraction.empty())) {
        return true; // not a number
    }
    // |value| < 0.009: no whole part and the first three decimals below 009.
    if (whole.find_first_not_of('0') != std::string_view::npos) {
        return false;
    }
    std::string firstThree(fraction.substr(0, 3));
    // Padding to three decimals makes the text comparison numeric. "0.5" gives "500", "0.0085"
    // gives "008" and counts as zero, and "0.009" gives "009" and does not.
    firstThree.resize(3, '0');
    return firstThree < "009";
}

std::string FormatScaled(std::int64_t units, int decimals) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    // Negating units + 1 before the cast keeps INT64_MIN from overflowing. For (-5, 2) this gives
    // magnitude 5, fraction "05" and the result "-0.05".
    const std::uint64_t magnitude =
        units < 0 ? static_cast<std::uint64_t>(-(units + 1)) + 1 : static_cast<std::uint64_t>(units);
    std::string fraction = std::to_string(magnitude % static_cast<std::uint64_t>(scale));
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / static_cast<std::uint64_t>(scale));
    if (decimals > 0) {
        text += '.';
        text += fraction;
    }
    return text;
}

} // namespace orkal::marking
