/*
 * Picks and runs the formatter for a scanned marking code by mark type. Most types have a row in
 * kTypeLayouts whose layouts FormatMarkCode tries in order through MatchLayout, keeping the first
 * that fits. Types 32 and 36 instead have a list of TDMFormats that FormatMarkCodeByList resolves
 * through kListLayouts. FormatScannedMarkCode chooses between the two by whether the type has such
 * a list, and each success also stores the code escaped for JSON.
 */
#include "marking/FormatMarkCode.h"

#include "marking/EscapeMarkCode.h"
#include "marking/MarkCodeChars.h"
#include "marking/MarkCodeLayout.h"
#include "marking/MarkCodeNumbers.h"
#include "marking/MarkTypeSet.h"

#include <array>
#include <utility>

namespace orkal::marking {
namespace {

// Layouts of the per-type formatter. Separators may stand in the input unless a layout says otherwise.
constexpr LayoutRule kShoes[] = {Gs1(13, {Ai("91", 4), AiToEnd("92", 88)})};
// Tobacco: a 29-character pack code whose price must decode, or a block code with AI 8005 and
// further data; they record 1 and 10 pack units.
constexpr LayoutRule kTobacco[] = {
    Pack29(PriceRule::Readable).PackUnits(1),
    Gs1(7, {Ai("8005", 6), Ai("93", 4)}).Tail(TailRule::FurtherData).PackUnits(10),
};
constexpr LayoutRule kSerial13Check44[] = {Gs1(13, {Ai("91", 4), Ai("92", 44)})};
constexpr LayoutRule kTyres[] = {Gs1(13, {Ai("91", 4), Ai("92", 44)}).Tail(TailRule::TrailingGs)};
constexpr LayoutRule kAltTobacco[] = {
    Pack29(PriceRule::Zero),
    Gs1(7, {Ai("93", 4)}).Tail(TailRule::GsThenRest),
};
// The weighted forms end with AI 3103, read back by WeightFromLastSix from the last six characters
// of the formatted code.
constexpr LayoutRule kDairy[] = {
    Gs1(6, {Ai("93", 4)}).WithoutSeparators(),
    Gs1(8, {Ai("93", 4)}).WithoutSeparators(),
    Gs1(6, {Ai("93", 4), Ai("3103", 6)}).WithoutSeparators().Weight(),
    Gs1(8, {Ai("93", 4), Ai("3103", 6)}).WithoutSeparators().Weight(),
};
constexpr LayoutRule kWater[] = {
    Gs1(6, {Ai("93", 4)}).WithoutSeparators(),
    Gs1(13, {Ai("93", 4)}).WithoutSeparators(),
};
// Nicotine: both forms demand a zero price, and the GS1 form drops whatever follows AI 93.
constexpr LayoutRule kNicotine[] = {
    Pack29(PriceRule::Zero),
    Gs1(7, {Ai("8005", 6), Ai("93", 4)}).Tail(TailRule::Cut).Price(PriceRule::Zero),
};
constexpr LayoutRule kBeer[] = {
    Gs1(7, {Ai("93", 4)}),
    Gs1(7, {Ai("93", 4), Ai("335", 7)}),
};
constexpr LayoutRule kSerial13Short[] = {Gs1(13, {Ai("93", 4)})};
constexpr LayoutRule kSerial7Short[] = {Gs1(7, {Ai("93", 4)})};
constexpr LayoutRule kSerial13ShortOrCheck44[] = {
    Gs1(13, {Ai("93", 4)}),
    Gs1(13, {Ai("91", 4), Ai("92", 44)}),
};
constexpr LayoutRule kSerial6ShortOrCheck44[] = {
    Gs1(6, {Ai("93", 4)}),
    Gs1(6, {Ai("91", 4), Ai("92", 44)}),
};
constexpr LayoutRule kBicycles[] = {
    Gs1(13, {Ai("91", 4), Ai("92", 44)}),
    Gs1(9, {Ai("91", 4), Ai("92", 44)}),
};

struct TypeLayouts {
    MarkTypeSet types;
    std::span<const LayoutRule> layouts;
    std::size_t refusedLength = 0; // a length refused before any layout is tried
};

// A 128-character shoe code is refused although the layout would take it.
constexpr std::size_t kRefusedShoeLength = 128;

// FindTypeLayouts takes the first row whose set holds the type; no type is listed in two rows.
constexpr TypeLayouts kTypeLayouts[] = {
    {{1, 5}, kShoes, kRefusedShoeLength},
    {{4}, kTobacco},
    {{9, 11, 28}, kSerial13Check44},
    {{10}, kTyres},
    {{12}, kAltTobacco},
    {{13}, kDairy},
    {{15}, kWater},
    {{16}, kNicotine},
    {{17}, kBeer},
    {{19, 20, 30, 33, 34}, kSerial13ShortOrCheck44},
    {{23}, kSerial13Short},
    {{25}, kSerial7Short},
    {{26, 29, 35}, kSerial6ShortOrCheck44},
    {{27}, kBicycles},
};

// The width of the column that stores a formatted code; a longer one cannot be a real code.
constexpr std::size_t kMaxFormattedLength = 150;

// On failure formatted is left empty, so neither the next layout nor the caller sees a partial
// code. A match longer than 150 characters also counts as a failure.
bool Fits(std::string_view scanned, const LayoutRule& layout, std::string& formatted) {
    if (MatchLayout(scanned, layout, formatted) && formatted.size() <= kMaxFormattedLength) {
        return true;
    }
    formatted.clear();
    return false;
}

const TypeLayouts* FindTypeLayouts(int markType) {
    for (const TypeLayouts& row : kTypeLayouts) {
        if (row.types.Contains(markType)) {
            return &row;
        }
    }
    return nullptr;
}

// The layouts the list-driven formatter knows; the other members name layouts only the per-type
// formatter implements. The list formatter takes input without separators.
struct ListLayout {
    TDMFormats format;
    LayoutRule layout;
};

constexpr ListLayout kListLayouts[] = {
    {TDMFormats::dmfGS1_ser6Sep93_4, Gs1(6, {Ai("93", 4)}).WithoutSeparators()},
    {TDMFormats::dmfGS1_ser6Sep91_4Sep92_44, Gs1(6, {Ai("91", 4), Ai("92", 44)}).WithoutSeparators()},
    {TDMFormats::dmfGS1_ser13Sep91_4Sep92_44, Gs1(13, {Ai("91", 4), AiToEnd("92", 44)}).WithoutSeparators()},
};

constexpr TDMFormats kCannedFoodFormats[] = {TDMFormats::dmfGS1_ser6Sep91_4Sep92_44,
                                             TDMFormats::dmfGS1_ser6Sep93_4};
constexpr TDMFormats kToyFormats[] = {TDMFormats::dmfGS1_ser13Sep91_4Sep92_44,
                                      TDMFormats::dmfGS1_ser6Sep93_4};
constexpr int kCannedFood = 32;
constexpr int kToys = 36;

const LayoutRule* FindListLayout(TDMFormats format) {
    for (const ListLayout& entry : kListLayouts) {
        if (entry.format == format) {
            return &entry.layout;
        }
    }
    return nullptr;
}

// The last six characters are read as grams: a code ending "001250" gives 1250, passed to
// FormatScaled with three decimals. Fewer than six characters, or no number from ParseDigits, give
// an empty string.
std::string WeightFromLastSix(std::string_view formatted) {
    constexpr std::size_t kWeightDigits = 6;
    if (formatted.size() < kWeightDigits) {
        return {};
    }
    const auto grams = ParseDigits(formatted.substr(formatted.size() - kWeightDigits));
    return grams ? FormatScaled(*grams, 3) : std::string{};
}

} // namespace

MarkFormatValues FormatMarkCode(std::string_view scanned, int markType) {
    MarkFormatValues values;
    const TypeLayouts* row = FindTypeLayouts(markType);
    // Types without a row (32 and 36 among them), a byte that is neither data nor separator, or
    // the row's refused length leave the defaults: failed, no text. Rows without one have 0, which
    // only turns away an empty scan.
    if (row == nullptr || !AllScannableChars(scanned) || scanned.size() == row->refusedLength) {
        return values;
    }
    // The first layout that fits wins, so order matters: for kSerial13ShortOrCheck44 the AI 93
    // form is tried before the 91/92 one.
    for (const LayoutRule& layout : row->layouts) {
        if (Fits(scanned, layout, values.FormattedMarkCode)) {
            values.MarkFormatFailed = 0;
            values.EscapedMarkCode = EscapeMarkCode(values.FormattedMarkCode);
            values.PackUnitsInCode = layout.packUnits;
            if (layout.weight) {
                values.WeightFromCode = WeightFromLastSix(values.FormattedMarkCode);
            }
            break;
        }
    }
    return values;
}

std::span<const TDMFormats> MarkTypeFormatList(int markType) {
    switch (markType) {
    case kCannedFood:
        return kCannedFoodFormats;
    case kToys:
        return kToyFormats;
    default:
        return {};
    }
}

bool FormatMarkCodeByList(std::string_view scanned, int markType, TDMFormattingResult& result) {
    // The result is reset first, so a failure leaves failed at 1 and both strings empty; true here
    // means the code was not formatted.
    result = TDMFormattingResult{};
    if (!AllScannableChars(scanned)) {
        return true;
    }
    // Formats with no entry in kListLayouts are skipped; canned food tries the 91/92 form before
    // the 93 form.
    for (TDMFormats format : MarkTypeFormatList(markType)) {
        const LayoutRule* layout = FindListLayout(format);
        if (layout != nullptr && Fits(scanned, *layout, result.formatted)) {
            result.failed = 0;
            result.escaped = EscapeMarkCode(result.formatted);
            return false;
        }
    }
    return true;
}

MarkFormatValues FormatScannedMarkCode(std::string_view scanned, int markType) {
    if (MarkTypeFormatList(markType).empty()) {
        return FormatMarkCode(scanned, markType);
    }
    TDMFormattingResult result;
    MarkFormatValues values;
    // The list formatter yields no pack units or weight, so those stay 0 and empty.
    values.MarkFormatFailed = FormatMarkCodeByList(scanned, markType, result) ? 1 : 0;
    values.FormattedMarkCode = std::move(result.formatted);
    values.EscapedMarkCode = std::move(result.escaped);
    return values;
}

} // namespace orkal::marking
