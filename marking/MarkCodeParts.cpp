/*
 * Locates the GTIN, the serial and, for tobacco, the maximum retail price inside an already
 * formatted mark code. kSerialRules maps a mark type and formatted length to the serial's
 * position. CutMarkCode takes the first fitting row, cuts the GTIN from the front of the code and,
 * for type 4, reads the price at a fixed offset through PriceFromCode.
 */
#include "marking/MarkCodeParts.h"

#include "marking/DecodeMRP80.h"
#include "marking/MarkCodeNumbers.h"
#include "marking/MarkTypeSet.h"

namespace orkal::marking {
namespace {

// A row with this length matches any formatted length, so it must come after the rows for specific
// lengths of the same type.
constexpr std::size_t kAnyLength = 0;
constexpr std::size_t kPackCodeLength = 29;
constexpr std::size_t kGs1SerialStart = 18;
constexpr std::size_t kPackSerialStart = 14;
constexpr std::size_t kGtinLength = 14;
constexpr std::size_t kGs1GtinStart = 2;
constexpr int kTobacco = 4;

struct SerialRule {
    MarkTypeSet types;
    std::size_t formattedLength; // kAnyLength: every length not matched by an earlier row
    SerialSpan serial;
};

// Rows are tried in order; the first whose type and length fit wins.
constexpr SerialRule kSerialRules[] = {
    {{4, 12, 16}, kPackCodeLength, {kPackSerialStart, 7}},
    {{4, 12, 16}, kAnyLength, {kGs1SerialStart, 7}},
    {{5}, kAnyLength, {kGs1SerialStart, 13}},
    {{9, 10, 11, 19, 20, 23, 28}, kAnyLength, {kGs1SerialStart, 13}},
    {{13}, 31, {kGs1SerialStart, 6}},
    {{13}, 42, {kGs1SerialStart, 6}},
    {{13}, 33, {kGs1SerialStart, 8}},
    {{13}, 44, {kGs1SerialStart, 8}},
    {{15}, 31, {kGs1SerialStart, 6}},
    {{15}, 38, {kGs1SerialStart, 13}},
    {{17, 25}, kAnyLength, {kGs1SerialStart, 7}},
    {{26, 29, 32, 35}, kAnyLength, {kGs1SerialStart, 6}},
    {{27}, 81, {kGs1SerialStart, 9}},
    {{27}, 85, {kGs1SerialStart, 13}},
    {{30, 33, 34}, kAnyLength, {kGs1SerialStart, 13}},
    {{36}, 31, {kGs1SerialStart, 6}},
    // Toy codes whose check code runs past 44 characters are accepted too; they keep the 13 of 85.
    {{36}, kAnyLength, {kGs1SerialStart, 13}},
};

std::string PriceFromCode(std::string_view formatted) {
    if (formatted.size() == kPackCodeLength) {
        // The pack code keeps its price in characters 21..24. The decoded value is printed as
        // hundredths, so 12345 becomes "123.45".
        return FormatScaled(DecodeMRP80(formatted.substr(21, 4)), 2);
    }
    constexpr std::size_t kPriceStart = 30; // after GS and "8005"
    constexpr std::size_t kPriceLength = 6;
    // Offset 30 follows "01" and the GTIN (0..15), "21" and a seven-character serial (16..24), GS
    // (25) and "8005" (26..29). std::min keeps substr from throwing on a short code, and a missing
    // or non-digit value prints as "0.00".
    const auto kopecks = ParseDigits(formatted.substr(std::min(kPriceStart, formatted.size()), kPriceLength));
    return FormatScaled(kopecks.value_or(0), 2);
}

} // namespace

// Rows are scanned in order. Type 4 at length 29 hits the pack row (serial 14..20), and at any
// other length the GS1 row (serial 18..24). Type 13 at length 40 matches no row and gives nullopt.
std::optional<SerialSpan> ScannedSerialSpan(int markType, std::size_t formattedLength) {
    for (const SerialRule& rule : kSerialRules) {
        if (rule.types.Contains(markType) &&
            (rule.formattedLength == kAnyLength || rule.formattedLength == formattedLength)) {
            return rule.serial;
        }
    }
    return std::nullopt;
}

std::optional<MarkCodeParts> CutMarkCode(int markType, std::string_view formattedCode) {
    const auto serial = ScannedSerialSpan(markType, formattedCode.size());
    if (!serial || formattedCode.size() < serial->start + serial->length) {
        return std::nullopt;
    }
    // Only the pack rows start the serial at 14, which is how a pack code is told apart here. GS1
    // codes carry the GTIN after their leading "01".
    const bool packCode = serial->start == kPackSerialStart;
    MarkCodeParts parts;
    parts.ScannedGTIN = formattedCode.substr(packCode ? 0 : kGs1GtinStart, kGtinLength);
    parts.ScannedSerial = formattedCode.substr(serial->start, serial->length);
    if (markType == kTobacco) {
        parts.MRPFromCode = PriceFromCode(formattedCode);
    }
    return parts;
}

} // namespace orkal::marking
