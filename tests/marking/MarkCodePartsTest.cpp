/*
 * Tests where the serial of a formatted mark code lies and what CutMarkCode takes out of it.
 * ScannedSerialSpan is checked against a table of (type, formatted length) pairs, including pairs
 * it must reject. CutMarkCode is checked on codes produced by FormatScannedMarkCode, so the cut
 * applies to formatted codes with their GS characters in place. Tobacco prices are checked both
 * from the short pack code and from the block price element that starts with "8005".
 */
#include "marking/MarkCodeParts.h"

#include "MarkCodeSamples.h"
#include "marking/FormatMarkCode.h"

#include <gtest/gtest.h>
#include <vector>

namespace orkal::marking {
namespace {

using test::Gs;
using test::Head;
using test::kCheck44;

// The expected start is 1-based, while span->start is 0-based, hence the +1. In a GS1 code, "01",
// the 14-digit GTIN and "21" take 18 characters, so the serial starts at 19. The 29-character pack
// code has its 14-digit GTIN first, so its serial starts at 15. The length picks the serial for
// type 13: Head(6) is 24 characters, and a GS plus "93dGVz" makes 31. Head(8) with the same tail
// makes 33.
TEST(ScannedSerialSpan, FollowsTheTableOfTypesAndFormattedLengths) {
    struct Case {
        std::vector<int> types;
        std::size_t formattedLength;
        std::size_t start; // 1-based, as on paper
        std::size_t length;
    };
    const Case cases[] = {
        {{4, 12, 16}, 29, 15, 7},
        {{4, 12, 16}, 43, 19, 7},
        {{4, 12, 16}, 33, 19, 7},
        {{5}, 129, 19, 13},
        {{9, 10, 11, 19, 20, 23, 28}, 85, 19, 13},
        {{13}, 31, 19, 6},
        {{13}, 42, 19, 6},
        {{13}, 33, 19, 8},
        {{13}, 44, 19, 8},
        {{15}, 31, 19, 6},
        {{15}, 38, 19, 13},
        {{17, 25}, 32, 19, 7},
        {{26, 29, 32, 35}, 78, 19, 6},
        {{27}, 81, 19, 9},
        {{27}, 85, 19, 13},
        {{30, 33, 34}, 38, 19, 13},
        {{36}, 31, 19, 6},
        {{36}, 85, 19, 13},
    };
    for (const Case& c : cases) {
        for (int markType : c.types) {
            SCOPED_TRACE("type " + std::to_string(markType) + ", length " +
                         std::to_string(c.formattedLength));
            const auto span = ScannedSerialSpan(markType, c.formattedLength);
            ASSERT_TRUE(span.has_value());
            EXPECT_EQ(span->start + 1, c.start);
            EXPECT_EQ(span->length, c.length);
        }
    }
}

// The span must match a known pair exactly: 38 is a serial-13 length for type 15 but not for type
// 13, and types 0 and 8 have no row at all.
TEST(ScannedSerialSpan, HasNoSerialForLengthsAndTypesTheTableDoesNotKnow) {
    EXPECT_FALSE(ScannedSerialSpan(13, 38));
    EXPECT_FALSE(ScannedSerialSpan(15, 33));
    EXPECT_FALSE(ScannedSerialSpan(27, 83));
    EXPECT_FALSE(ScannedSerialSpan(0, 31));
    EXPECT_FALSE(ScannedSerialSpan(8, 85));
}

// The serial cut from each accepted layout is exactly the serial of that layout.
TEST(CutMarkCode, CutsGtinAndSerialOfEveryLayout) {
    struct Case {
        int markType;
        std::string scanned;
        std::string serial;
    };
    const Case cases[] = {
        {5,
         Head(13) +
             "91FFD0"
             "92" +
             test::kCheck88,
         "aB3/x%Yz9\"Qk5"},
        {13, Head(6) + "93dGVz", "aB3/x%"},
        {13,
         Head(8) + "93dGVz"
                   "3103000450",
         "aB3/x%Yz"},
        {15, Head(13) + "93dGVz", "aB3/x%Yz9\"Qk5"},
        {17,
         Head(7) + "93dGVz"
                   "3350123456",
         "aB3/x%Y"},
        {27,
         Head(9) +
             "91FFD0"
             "92" +
             kCheck44,
         "aB3/x%Yz9"},
        {32,
         Head(6) +
             "91FFD0"
             "92" +
             kCheck44,
         "aB3/x%"},
        {36, Head(6) + "93dGVz", "aB3/x%"},
        {36,
         Head(13) +
             "91FFD0"
             "92" +
             kCheck44,
         "aB3/x%Yz9\"Qk5"},
        {12, Head(7) + "93dGVz", "aB3/x%Y"},
    };
    // Every sample is formatted first and has to be accepted. The serial expected is the start of
    // Head's sample text with the layout's length. The GTIN is the 14 digits after "01", and no
    // price is offered outside tobacco.
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.markType) + ", scanned " + c.scanned);
        const MarkFormatValues values = FormatScannedMarkCode(c.scanned, c.markType);
        ASSERT_EQ(values.MarkFormatFailed, 0);
        const auto parts = CutMarkCode(c.markType, values.FormattedMarkCode);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->ScannedGTIN, "04610053149777");
        EXPECT_EQ(parts->ScannedSerial, c.serial);
        EXPECT_EQ(parts->MRPFromCode, "");
    }
}

// In the block element, the digits after "8005" are read with two decimals: "012345" gives 123.45.
// Digits that do not parse give "0.00" and the cut still succeeds. A pack code whose price field
// is "AAAA" gives "0.00".
TEST(CutMarkCode, TakesTobaccoPriceFromThePackCodeOrTheBlockPriceElement) {
    struct Case {
        std::string formatted;
        std::string gtin;
        std::string serial;
        std::string price;
    };
    const Case cases[] = {
        {"04601653035829H;dV)bFABVUdGVz", "04601653035829", "H;dV)bF", "81.00"},
        {"04601653035829H;dV)bFAAAAdGVz", "04601653035829", "H;dV)bF", "0.00"},
        {Gs(Head(7) + "~8005012345~93dGVz"), "04610053149777", "aB3/x%Y", "123.45"},
        {Gs(Head(7) + "~8005012a45~93dGVz"), "04610053149777", "aB3/x%Y", "0.00"}, // not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatted);
        const auto parts = CutMarkCode(4, c.formatted);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->ScannedGTIN, c.gtin);
        EXPECT_EQ(parts->ScannedSerial, c.serial);
        EXPECT_EQ(parts->MRPFromCode, c.price);
    }
    // Nicotine products carry a price of zero but offer none.
    EXPECT_EQ(CutMarkCode(16, "04601653035829H;dV)bFAAAAdGVz")->MRPFromCode, "");
}

// Each code is shorter than the GTIN plus the serial that its type needs, or, for type 13, has a
// length that no dairy layout has, so the cut returns no value rather than a partial one.
TEST(CutMarkCode, RefusesCodesTooShortForTheirSerial) {
    EXPECT_FALSE(CutMarkCode(5, ""));
    EXPECT_FALSE(CutMarkCode(5, Head(12)));
    EXPECT_FALSE(CutMarkCode(17, "0104610053149777"));
    EXPECT_FALSE(CutMarkCode(4, "0104"));
    EXPECT_FALSE(CutMarkCode(13, Head(6))); // length 24 is no dairy length
}

} // namespace
} // namespace orkal::marking
