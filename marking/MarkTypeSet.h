/*
 * Stores a set of mark type codes 0..255 as a 256-bit bitmap in four 64-bit words, usable in
 * constant expressions such as the type lists of the serial rules.
 */
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace orkal::marking {

// A set of mark type codes 0..255.
class MarkTypeSet {
public:
    constexpr MarkTypeSet() = default;
    constexpr MarkTypeSet(std::initializer_list<int> codes) {
        for (int code : codes) {
            Insert(code);
        }
    }

    constexpr void Insert(int code) {
        if (code >= 0 && code < 256) {
            // Code 70 sets bit 6 of word 1. Codes outside 0..255 are ignored here and reported
            // absent by Contains.
            m_bits[static_cast<std::size_t>(code) / 64] |= std::uint64_t{1} << (code % 64);
        }
    }
    constexpr bool Contains(int code) const {
        return code >= 0 && code < 256 &&
               (m_bits[static_cast<std::size_t>(code) / 64] >> (code % 64) & 1U) != 0;
    }

    constexpr int Count() const {
        int n = 0;
        for (std::uint64_t word : m_bits)
            n += __builtin_popcountll(word);
        return n;
    }
    constexpr bool Empty() const { return Count() == 0; }
    constexpr bool operator==(const MarkTypeSet&) const = default;

private:
    std::array<std::uint64_t, 4> m_bits{};
};

} // namespace orkal::marking
