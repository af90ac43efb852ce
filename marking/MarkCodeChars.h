#pragma once

#include <array>
#include <string_view>

namespace orkal::marking {

// Group separator: ends a variable-length element of a GS1 element string.
inline constexpr char kGs = '\x1d';

namespace detail {

enum CharClass : unsigned char { kData = 1, kSeparator = 2 };

// The 82 characters of the GS1 set.
constexpr bool IsGs1Char(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("!\"%&'()*+,-./:;<=>?_").find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr std::array<unsigned char, 256> MakeCharClasses() {
    std::array<unsigned char, 256> classes{};
    // Data: any printable ASCII but the blank. Codes outside the GS1 set exist in test suites, and the
    // register decides about them.
    for (int c = 0x21; c < 0x7f; ++c) {
        classes[c] = kData;
    }
    // What a scanner may type for a GS: GS itself or a character that cannot stand in GS1 data.
    classes[static_cast<unsigned char>(kGs)] = kSeparator;
    for (int c = 0x20; c < 0x7f; ++c) {
        if (!IsGs1Char(c)) {
            classes[c] |= kSeparator;
        }
    }
    return classes;
}

inline constexpr std::array<unsigned char, 256> kCharClasses = MakeCharClasses();

} // namespace detail

// May stand in a GTIN, a serial or an element value.
constexpr bool IsCodeDataChar(char c) {
    return (detail::kCharClasses[static_cast<unsigned char>(c)] & detail::kData) != 0;
}

// May stand in the text a scanner typed for a GS. Never a character of the GS1 set, so a separator
// can never swallow code data.
constexpr bool IsSeparatorChar(char c) {
    return (detail::kCharClasses[static_cast<unsigned char>(c)] & detail::kSeparator) != 0;
}

constexpr bool AllCodeDataChars(std::string_view text) {
    for (char c : text) {
        if (!IsCodeDataChar(c)) {
            return false;
        }
    }
    return true;
}

// Anything a formatter may meet at all: data or separator characters. Control characters other than GS
// and bytes outside ASCII (Cyrillic typed in the wrong layout, for one) are not.
constexpr bool AllScannableChars(std::string_view text) {
    for (char c : text) {
        if (detail::kCharClasses[static_cast<unsigned char>(c)] == 0) {
            return false;
        }
    }
    return true;
}

} // namespace orkal::marking
