#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orkal::marking {

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// Decodes the code point at pos and moves pos past it; a malformed sequence gives kInvalidCodePoint and
// skips one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

void AppendUtf8(std::string& text, char32_t codePoint);

// Lower case for ASCII and Cyrillic letters; everything else unchanged.
std::string Utf8ToLower(std::string_view text);

// The first count characters (code points).
std::string Utf8Prefix(std::string_view text, std::size_t count);

} // namespace orkal::marking
