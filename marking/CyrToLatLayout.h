#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orkal::marking {

// The character of the same key in the US layout for each Windows-1251 character typed under the
// Russian layout; 0 where the key has no counterpart (GS included).
extern const std::array<unsigned char, 256> CyrToLatLayout;

// The same mapping for a Unicode character (what a key event carries); 0 when there is none.
char CyrToLat(char32_t character);

// Converts a whole scan typed under the Russian layout (UTF-8); characters without a counterpart are
// dropped.
std::string CyrToLatText(std::string_view utf8);

} // namespace orkal::marking
