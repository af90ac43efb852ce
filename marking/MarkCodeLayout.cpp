/*
 * Checks a scanned marking code against one LayoutRule and, when it fits, writes the code in
 * formatted form with GS separators restored. A pack layout keeps the 29 characters as they are
 * after checking the price field. A GS1 layout reads the fixed prefix, then each element's AI and
 * value in turn, then the tail the rule allows. The helpers append to formatted, and MatchLayout
 * clears it whenever the match fails.
 */
#include "marking/MarkCodeLayout.h"

#include "marking/DecodeMRP80.h"
#include "marking/MarkCodeChars.h"
#include "marking/MarkCodeNumbers.h"

namespace orkal::marking {
namespace {

constexpr std::size_t kGtinEnd = 16;     // "01" + 14
constexpr std::size_t kSerialStart = 18; // after "21"
constexpr std::size_t kPackCodeLength = 29;
constexpr std::size_t kPackPriceStart = 21;
constexpr std::size_t kPackPriceLength = 4;

// The price is four characters from position 21, in base 80: Readable demands only that each is in
// the alphabet, Zero that they decode to 0.
bool MatchPackCode(std::string_view scanned, const LayoutRule& layout, std::string& formatted) {
    if (scanned.size() != kPackCodeLength || !AllCodeDataChars(scanned)) {
        return false;
    }
    const std::string_view price = scanned.substr(kPackPriceStart, kPackPriceLength);
    if (layout.price == PriceRule::Readable && !IsMrp80Readable(price)) {
        return false;
    }
    if (layout.price == PriceRule::Zero && DecodeMRP80(price) != 0) {
        return false;
    }
    formatted.assign(scanned);
    return true;
}

// Further data keeps its own elements: each separator text in it becomes a GS, and it holds nothing but
// code data between them. It may not begin with a separator, nor hold two in a row.
bool AppendFurtherData(std::string_view data, std::string_view separator, std::string& formatted) {
    // Starting as if after a separator rejects a leading one; one at the very end is allowed and
    // leaves a trailing GS. With separator "|", "ab|cd" becomes ab, GS, cd.
    bool afterSeparator = true;
    std::size_t pos = 0;
    while (pos < data.size()) {
        if (!separator.empty() && data.substr(pos, separator.size()) == separator) {
            if (afterSeparator) {
                return false;
            }
            formatted += kGs;
            pos += separator.size();
            afterSeparator = true;
        } else if (IsCodeDataChar(data[pos])) {
            formatted += data[pos++];
            afterSeparator = false;
        } else {
            return false;
        }
    }
    return true;
}

bool AppendTail(std::string_view rest, std::string_view separator, TailRule tail, std::string& formatted) {
    // An empty separator counts as found at the start, so FurtherData puts a GS before any
    // non-empty rest.
    const bool startsWithSeparator = rest.substr(0, separator.size()) == separator;
    const std::string_view afterSeparator = startsWithSeparator ? rest.substr(separator.size()) : rest;
    switch (tail) {
    case TailRule::End:
        return rest.empty();
    // The rest may be nothing or exactly the separator; either way the code ends with a GS.
    case TailRule::TrailingGs:
        if (!rest.empty() && rest != separator) {
            return false;
        }
        formatted += kGs;
        return true;
    case TailRule::GsThenRest:
        if (!rest.empty() && !startsWithSeparator) {
            return false;
        }
        formatted += kGs;
        return AppendFurtherData(afterSeparator, separator, formatted);
    // A rest not starting with the separator is further data placed straight after the last
    // element, with no GS between.
    case TailRule::FurtherData:
        if (!rest.empty() && startsWithSeparator) {
            formatted += kGs;
        }
        return AppendFurtherData(afterSeparator, separator, formatted);
    // Whatever follows the last element is dropped.
    case TailRule::Cut:
        return true;
    }
    return false;
}

bool MatchGs1(std::string_view scanned, const LayoutRule& layout, std::string& formatted) {
    const std::size_t serialEnd = kSerialStart + static_cast<std::size_t>(layout.serialLength);
    // The prefix is "01", 14 GTIN characters, "21" and the serial; with a serial of 13 the
    // elements begin at position 31.
    if (scanned.size() < serialEnd || !scanned.starts_with("01") || scanned.substr(kGtinEnd, 2) != "21" ||
        !AllCodeDataChars(scanned.substr(2, kGtinEnd - 2)) ||
        !AllCodeDataChars(scanned.substr(kSerialStart, serialEnd - kSerialStart))) {
        return false;
    }
    formatted.assign(scanned.substr(0, serialEnd));
    std::size_t pos = serialEnd;
    std::string_view separator;
    for (int i = 0; i < layout.elementCount; ++i) {
        const ElementRule& element = layout.elements[i];
        if (i == 0) {
            // The run before the first AI is how this scanner typed a GS; it may not swallow code data.
            std::size_t at = pos;
            // Without separators the run is empty, and each later element must then follow with
            // nothing between.
            if (layout.separators) {
                while (at < scanned.size() && IsSeparatorChar(scanned[at])) {
                    ++at;
                }
            }
            separator = scanned.substr(pos, at - pos);
            pos = at;
        } else {
            // Each later element needs exactly the text found before the first, so one scan uses
            // one separator form throughout.
            if (scanned.substr(pos, separator.size()) != separator) {
                return false;
            }
            pos += separator.size();
        }
        if (scanned.substr(pos, element.ai.size()) != element.ai) {
            return false;
        }
        pos += element.ai.size();
        const std::size_t available = scanned.size() - pos;
        const std::size_t length = element.toEnd ? available : static_cast<std::size_t>(element.length);
        // A to-end value takes all that is left and needs at least the rule's length (at least 88
        // for the shoes' AI 92); a fixed value needs that many characters left.
        if (available < length || length < static_cast<std::size_t>(element.length)) {
            return false;
        }
        const std::string_view value = scanned.substr(pos, length);
        if (!AllCodeDataChars(value)) {
            return false;
        }
        // Under a zero price rule, the AI 8005 value must be zero or not a number, as
        // IsZeroOrNotNumber decides.
        if (layout.price == PriceRule::Zero && element.ai == "8005" && !IsZeroOrNotNumber(value)) {
            return false;
        }
        formatted += kGs;
        formatted += element.ai;
        formatted += value;
        pos += length;
    }
    return AppendTail(scanned.substr(pos), separator, layout.tail, formatted);
}

} // namespace

bool MatchLayout(std::string_view scanned, const LayoutRule& layout, std::string& formatted) {
    const bool matched = layout.kind == LayoutKind::Pack29 ? MatchPackCode(scanned, layout, formatted)
                                                           : MatchGs1(scanned, layout, formatted);
    if (!matched) {
        formatted.clear();
    }
    return matched;
}

} // namespace orkal::marking
