#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orkal::marking {

// Layouts named by the list-driven formatter; "Sep" is a GS, "ser7" a serial of 7, "93_4" AI 93 with
// four characters, "_N" further data may follow.
enum class TDMFormats {
    dmf_29_Price,
    dmf_29_NULLPRICE,
    dmfGS1_ser7Sep8005_6PriceSep93_4_N,
    dmfGS1_ser7Sep8005_6NULLPriceSep93_4_N,
    dmfGS1_ser6Sep93_4,
    dmfGS1_ser7Sep93_4,
    dmfGS1_ser8Sep93_4,
    dmfGS1_ser6Sep91_4Sep92_44,
    dmfGS1_ser6Sep93_4Sep3103_6,
    dmfGS1_ser8Sep93_4Sep3103_6,
    dmfGS1_ser13Sep93_4,
    dmfGS1_ser13Sep91_4Sep92_44,
    dmfGS1_ser7Sep93_4Sep335Y_6,
    dmfGS1_ser13Sep91_4Sep92_88,
};

struct TDMFormattingResult {
    int failed = 1;        // 1 = no layout matched
    std::string formatted; // GS restored; empty when failed
    std::string escaped;   // formatted after EscapeMarkCode
};

// What formatting one scanned code leaves for the entry dialog.
struct MarkFormatValues {
    int MarkFormatFailed = 1;
    std::string FormattedMarkCode;
    std::string EscapedMarkCode;
    int PackUnitsInCode = 0;    // 1: tobacco pack code, 10: tobacco block with "8005"
    std::string WeightFromCode; // kilograms with three decimals, from "3103"
};

// The per-type formatter; refuses 32 and 36 and every type it has no layouts for.
MarkFormatValues FormatMarkCode(std::string_view scanned, int markType);

// The list-driven formatter (types 32 and 36); returns true when it failed.
bool FormatMarkCodeByList(std::string_view scanned, int markType, TDMFormattingResult& result);

// The layouts FormatMarkCodeByList tries for a type, in order; empty for other types.
std::span<const TDMFormats> MarkTypeFormatList(int markType);

// Formats with the formatter the entry dialog uses for the type.
MarkFormatValues FormatScannedMarkCode(std::string_view scanned, int markType);

} // namespace orkal::marking
