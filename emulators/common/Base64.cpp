/*
 * Converts bytes to and from standard Base64, using the "+" and "/" alphabet and "=" padding.
 */
#include "emulators/common/Base64.h"

#include <cstdint>

namespace orkal::emulators {

std::string EncodeBase64(std::string_view bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Whole 3-byte groups give four characters each. The loop stops with 0, 1 or 2 bytes left
    // over.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                                (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], kAlphabet[n & 63]};
    }
    // One byte left gives two characters and "==": "M" (0x4D) gives indexes 19 and 16, so "TQ==".
    // Two bytes left give three characters and "=": "Ma" gives "TWE=".
    if (i + 1 == bytes.size()) {
        const std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t n =
            (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
        out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Only whole 4-character groups are accepted, and empty text yields nothing rather than an
    // empty string.
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::size_t padding = 0;
    if (text.back() == '=') {
        // Padding is counted from the last two characters only. A "=" anywhere else fails in
        // value() below.
        padding = (text[text.size() - 2] == '=') ? 2 : 1;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // For "TWE=": padding is 1, so the fourth position counts as 0 and n = 0x4D6100. Only
            // 0x4D and 0x61 are then kept below.
            if (c == '=' && last && k >= 4 - static_cast<int>(padding)) {
                v[k] = 0;
                continue;
            }
            v[k] = value(c);
            if (v[k] < 0) {
                return std::nullopt;
            }
        }
        const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>((n >> 16) & 0xFF));
        // Each padding character drops one trailing byte of the last group.
        if (!(last && padding == 2)) {
            out.push_back(static_cast<char>((n >> 8) & 0xFF));
        }
        if (!(last && padding >= 1)) {
            out.push_back(static_cast<char>(n & 0xFF));
        }
    }
    return out;
}

} // namespace orkal::emulators
