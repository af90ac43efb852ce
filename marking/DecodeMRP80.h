#pragma once

#include <cstdint>
#include <string_view>

namespace orkal::marking {

// The 80 characters of the price in a 29-character pack code, digit value = index.
inline constexpr std::string_view kMrp80Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!\"%&'*+-./_,:;=<>?";

// Base-80 value of four characters, most significant first, in kopecks. A character outside the
// alphabet counts as -1; any length other than 4 gives 0.
std::int64_t DecodeMRP80(std::string_view text);

// True when every character of text is in the alphabet (the value is a real price).
bool IsMrp80Readable(std::string_view text);

} // namespace orkal::marking
