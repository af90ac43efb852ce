#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orkal::marking {

// One element after the serial: its AI and the length of its value. A value that runs to the end of
// the code has `length` as its minimum.
struct ElementRule {
    std::string_view ai;
    int length = 0;
    bool toEnd = false;
};

constexpr ElementRule Ai(std::string_view ai, int length) {
    return {ai, length, false};
}
constexpr ElementRule AiToEnd(std::string_view ai, int minLength) {
    return {ai, minLength, true};
}

enum class LayoutKind {
    Gs1,    // "01" + GTIN, "21" + serial, then elements
    Pack29, // 29 characters without AIs: GTIN 14, serial 7, price 4 (base 80), check 4
};

// What may follow the last element and what the formatted code gets there.
enum class TailRule {
    End,         // nothing
    TrailingGs,  // at most one separator; the formatted code ends with a GS
    GsThenRest,  // a GS follows the last element, then whatever came after one separator
    FurtherData, // further data may follow; a leading separator becomes a GS
    Cut,         // whatever follows is dropped
};

enum class PriceRule {
    Any,
    Readable, // pack code: the four price characters are in the base-80 alphabet
    Zero,     // pack code: base-80 price 0; GS1: the "8005" value is zero or not a number
};

struct LayoutRule {
    LayoutKind kind = LayoutKind::Gs1;
    int serialLength = 0;
    std::array<ElementRule, 3> elements{};
    int elementCount = 0;
    bool separators = true; // false: each AI must stand where it would without separators
    TailRule tail = TailRule::End;
    PriceRule price = PriceRule::Any;
    int packUnits = 0;
    bool weight = false; // the last six characters are a net weight in grams

    constexpr LayoutRule WithoutSeparators() const {
        LayoutRule copy = *this;
        copy.separators = false;
        return copy;
    }
    constexpr LayoutRule Tail(TailRule rule) const {
        LayoutRule copy = *this;
        copy.tail = rule;
        return copy;
    }
    constexpr LayoutRule Price(PriceRule rule) const {
        LayoutRule copy = *this;
        copy.price = rule;
        return copy;
    }
    constexpr LayoutRule PackUnits(int units) const {
        LayoutRule copy = *this;
        copy.packUnits = units;
        return copy;
    }
    constexpr LayoutRule Weight() const {
        LayoutRule copy = *this;
        copy.weight = true;
        return copy;
    }
};

constexpr LayoutRule Gs1(int serialLength, std::initializer_list<ElementRule> elements) {
    LayoutRule layout;
    layout.serialLength = serialLength;
    for (const ElementRule& element : elements) {
        layout.elements[layout.elementCount++] = element;
    }
    return layout;
}

constexpr LayoutRule Pack29(PriceRule price) {
    LayoutRule layout;
    layout.kind = LayoutKind::Pack29;
    layout.price = price;
    return layout;
}

// Checks scanned against one layout and, when it fits, writes the code with its GS separators restored
// into formatted. Never reads outside scanned.
bool MatchLayout(std::string_view scanned, const LayoutRule& layout, std::string& formatted);

} // namespace orkal::marking
