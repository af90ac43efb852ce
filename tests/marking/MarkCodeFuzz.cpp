// libFuzzer target: the first byte is the mark type, the rest the scanned text.
#include "marking/CyrToLatLayout.h"
#include "marking/DecodeMRP80.h"
#include "marking/EscapeMarkCode.h"
#include "marking/FormatMarkCode.h"
#include "marking/MarkCodeChars.h"
#include "marking/MarkCodeParts.h"
#include "marking/MarkTypes.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace orkal::marking;

// Aborts instead of asserting, so the check still runs with NDEBUG and libFuzzer records the input
// as a crash.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// These four types take their input without separators, so feeding them a formatted code must be
// refused.
bool TakesSeparators(int markType) {
    return markType != 13 && markType != 15 && markType != 32 && markType != 36;
}

} // namespace

// An empty input has no type byte and is skipped. A refusal must leave every field empty or zero
// with failed exactly 1. An acceptance must stay within 150 characters, hold only GS or code data
// characters, match its escaping, cut into a 14-character GTIN and a non-empty serial, and be
// stable when formatted again. The decoders at the end only have to run without crashing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The byte is unsigned, so the type ranges over 0..255 and reaches unknown types too.
    const int markType = data[0];
    const std::string_view scanned(reinterpret_cast<const char*>(data + 1), size - 1);

    const MarkFormatValues values = FormatScannedMarkCode(scanned, markType);
    if (values.MarkFormatFailed != 0) {
        Require(values.MarkFormatFailed == 1 && values.FormattedMarkCode.empty() &&
                values.EscapedMarkCode.empty() && values.PackUnitsInCode == 0 &&
                values.WeightFromCode.empty());
    } else {
        const std::string& formatted = values.FormattedMarkCode;
        Require(!formatted.empty() && formatted.size() <= 150);
        Require(values.EscapedMarkCode == EscapeMarkCode(formatted));
        for (char c : formatted) {
            Require(c == kGs || IsCodeDataChar(c));
        }
        if (markType != 1) { // shoes of type 1 are formatted but never reach the cutting
            const auto parts = CutMarkCode(markType, formatted);
            Require(parts.has_value() && parts->ScannedGTIN.size() == 14 && !parts->ScannedSerial.empty());
        }
        // Formatting a formatted code changes nothing, where the layouts take separators at all.
        const MarkFormatValues again = FormatScannedMarkCode(formatted, markType);
        Require(TakesSeparators(markType) ? again.FormattedMarkCode == formatted
                                          : again.MarkFormatFailed == 1);
    }

    (void)DecodeMRP80(scanned.substr(0, 4));
    (void)CyrToLatText(scanned);
    (void)MarkTypeFromImportField(scanned);
    return 0;
}
