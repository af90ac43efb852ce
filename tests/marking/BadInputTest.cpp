/*
 * Feeds FormatScannedMarkCode with malformed, oversized and cut-off scans for every mark type from
 * -1 to 256 and expects a full refusal with empty outputs. Every prefix of several well-formed
 * codes must either be refused or come out at most three bytes longer with a serial CutMarkCode
 * can find. TypedUnderRussianLayout builds what a scanner types when the Russian layout is on, by
 * inverting CyrToLat, so these inputs come from the same table the code under test uses.
 */
#include "MarkCodeSamples.h"
#include "marking/CyrToLatLayout.h"
#include "marking/FormatMarkCode.h"
#include "marking/MarkCodeParts.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace orkal::marking {
namespace {

using test::Gs;
using test::Head;
using test::kCheck44;

// Latin text as a scanner types it while the Russian layout is active.
std::string TypedUnderRussianLayout(std::string_view latin) {
    // Only letters are listed: the key for each is taken from CyrToLat, and punctuation is passed
    // through unchanged.
    const std::u32string_view russian = U"ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬйцукенгшщзфывапролдячсмить";
    // Maps each Latin key to the Cyrillic letter that the key types, the inverse of CyrToLat for
    // these letters.
    std::map<char, char32_t> byKey;
    for (char32_t c : russian) {
        byKey[CyrToLat(c)] = c;
    }
    std::u32string typed;
    // A character with no Cyrillic letter on its key, such as a digit, is kept as it is.
    for (char c : latin) {
        const auto found = byKey.find(c);
        typed += found == byKey.end() ? static_cast<char32_t>(c) : found->second;
    }
    std::string utf8;
    for (char32_t c : typed) {
        // Two-byte UTF-8 is enough because every letter lies below U+0800; for example Й (U+0419)
        // gives 0xC0|0x10 = 0xD0 and 0x80|0x19 = 0x99.
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::vector<std::string> BadScans() {
    const std::string beer = Head(7) + "93dGVz";
    std::vector<std::string> scans = {
        "",
        "0",
        "\x1d",
        std::string(10000, 'A'),
        std::string(10000, '\x1d'),
        beer + std::string(10000, '\x1d'),
        Head(13) + "91FFD0" + "92" + std::string(10000, 'x'),
        Gs(Head(7) + "~8005012000~93dGVz") + std::string(10000, '9'),
        std::string(1, '\0') + beer.substr(1),
        "\x1d" + beer, // GS before the GTIN
        Gs("01046100~3149777"
           "21aB3/x%Y93dGVz"),     // GS inside the GTIN
        Gs(Head(7) + "93~GVz"),    // GS inside the check code
        Gs(Head(7) + "~93dGVz~~"), // more separators at the end
        Head(7) + "93d\xd0\x96Vz", // a Cyrillic letter
        Head(7) + "93d\xffVz",     // a byte outside ASCII and UTF-8
        Head(7) + "93dG\tz",       // a control character
        "0104601653035829"
        "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80",
        TypedUnderRussianLayout(beer),
        TypedUnderRussianLayout(Head(13) +
                                "91FFD0"
                                "92" +
                                kCheck44),
        TypedUnderRussianLayout("04601653035829HhdVwbFABVUdGVz"),
    };
    // Each prefix of 1 to 59 bytes ends in a lone 0xD0, a UTF-8 lead byte with no continuation.
    for (std::size_t length = 1; length < 60; ++length) {
        scans.push_back(Gs(Head(7) + "~8005012000~93dGVz").substr(0, length) + "\xd0");
    }
    return scans;
}

// Every mark type refuses these cleanly, whatever formatter it uses.
TEST(FormatScannedMarkCode, BadInputIsACleanRefusalForEveryType) {
    for (const std::string& scan : BadScans()) {
        // The range runs one past each end of the valid type numbers, so unknown types must refuse
        // too.
        for (int markType = -1; markType <= 256; ++markType) {
            SCOPED_TRACE("type " + std::to_string(markType) + ", scan of " + std::to_string(scan.size()) +
                         " bytes: " + scan.substr(0, 60));
            const MarkFormatValues values = FormatScannedMarkCode(scan, markType);
            // ASSERT stops this type on a wrong flag, so the empty-output checks only run for
            // refusals.
            ASSERT_EQ(values.MarkFormatFailed, 1);
            EXPECT_EQ(values.FormattedMarkCode, "");
            EXPECT_EQ(values.EscapedMarkCode, "");
            EXPECT_EQ(values.PackUnitsInCode, 0);
            EXPECT_EQ(values.WeightFromCode, "");
        }
    }
}

// Whatever a prefix of a code is accepted as, the formatter adds at most three GS and the serial can be cut.
TEST(FormatScannedMarkCode, EveryPrefixOfACodeIsRefusedOrAcceptedWithACuttableSerial) {
    const std::string codes[] = {
        Head(13) +
            "91FFD0"
            "92" +
            test::kCheck88,
        Gs(Head(7) + "~8005012000~93dGVz~2406403"),
        Head(8) + "93dGVz"
                  "3103000450",
        "04601653035829H;dV)bFABVUdGVz",
    };
    for (const std::string& code : codes) {
        // Lengths run from the empty string up to one byte short of the full code.
        for (std::size_t length = 0; length < code.size(); ++length) {
            const std::string prefix = code.substr(0, length);
            for (int markType = 0; markType <= 50; ++markType) {
                SCOPED_TRACE("type " + std::to_string(markType) + ": " + prefix);
                const MarkFormatValues values = FormatScannedMarkCode(prefix, markType);
                if (values.MarkFormatFailed == 0) {
                    // Formatting may add separators but never more than three bytes over the scan.
                    EXPECT_LE(values.FormattedMarkCode.size(), prefix.size() + 3);
                    // Type 1 is left out of the cut check.
                    EXPECT_TRUE(markType == 1 || CutMarkCode(markType, values.FormattedMarkCode).has_value());
                }
            }
        }
    }
}

TEST(FormatScannedMarkCode, ScanTypedUnderRussianLayoutIsAcceptedOnceConverted) {
    const std::string code = "04601653035829HhdVwbFABVUdGVz";
    const std::string typed = TypedUnderRussianLayout(code);
    // Guards that the conversion changed the text, or the refusal below would prove nothing.
    ASSERT_NE(typed, code);
    EXPECT_EQ(FormatScannedMarkCode(typed, 4).MarkFormatFailed, 1);
    // Type 4 refuses the raw typed scan but accepts it once CyrToLatText maps it back, giving the
    // original code exactly.
    EXPECT_EQ(FormatScannedMarkCode(CyrToLatText(typed), 4).FormattedMarkCode, code);
}

} // namespace
} // namespace orkal::marking
