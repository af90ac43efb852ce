#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orkal::marking {

// Value of a run of decimal digits; nullopt when empty, when any character is not a digit or when it
// does not fit.
std::optional<std::int64_t> ParseDigits(std::string_view text);

// The zero test of a price element: a number whose magnitude is below 0.009 or text that is no number.
// A number is an optional sign and digits with at most one decimal point.
bool IsZeroOrNotNumber(std::string_view text);

// units / 10^decimals with exactly `decimals` digits after a point: (450, 3) -> "0.450".
std::string FormatScaled(std::int64_t units, int decimals);

} // namespace orkal::marking
