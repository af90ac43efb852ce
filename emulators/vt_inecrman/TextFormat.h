#pragma once

#include "emulators/common/Base64.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace orkal::driversim {

std::string Hex(std::uint64_t value);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool AllDigits(std::string_view text);

// 21980 → "219.80"; negative amounts keep their sign.
std::string Money(std::int64_t kopecks);
// Ten-thousandths → "1.5", "2", "0.45".
std::string Quantity(std::int64_t tenThousandths);

// Register clock texts: "2026-12-12T14:05:00" (answers, journal) and "12.12.2026 14:05" (tape).
std::string IsoDateTime(std::time_t t);
std::string TapeDateTime(std::time_t t);

using emulators::DecodeBase64;

// Request text quoted back in a description, at most maxBytes long (whole UTF-8 characters): the
// workstation reads descriptions without unescaping, so quotes, backslashes and control
// characters are left out.
std::string QuotedInDescription(std::string_view text, std::size_t maxBytes = 32);

// Number of characters of a UTF-8 text (for lining up the tape).
std::size_t Utf8Length(std::string_view text);

} // namespace orkal::driversim
