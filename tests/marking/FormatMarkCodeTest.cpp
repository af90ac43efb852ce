#include "marking/FormatMarkCode.h"

#include "MarkCodeSamples.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace orkal::marking {
namespace {

using test::Gs;
using test::Head;
using test::kCheck44;
using test::kCheck88;
using test::WithoutGs;

struct FormatCase {
    FormatCase(std::vector<int> types, std::string scanned, std::string formatted, int packUnits = 0,
               std::string weight = {})
        : types(std::move(types)), scanned(std::move(scanned)), formatted(std::move(formatted)),
          packUnits(packUnits), weight(std::move(weight)) {}

    std::vector<int> types;
    std::string scanned;
    std::string formatted; // empty: refused
    int packUnits;
    std::string weight;
};

const std::string kPackCode = "04601653035829H;dV)bFABVUdGVz"; // price ABVU = 81.00
const std::string kZeroPricePackCode = "04653820923019f4WmAnbAAAAdGVz";
const std::string kShoeCode = Head(13) + "91FFD0" + "92" + kCheck88; // 127 characters
const std::string kCheck44Code = Head(13) + "91FFD0" + "92" + kCheck44;
const std::string kSerial6CheckCode = Head(6) + "91FFD0" + "92" + kCheck44;

// Every accepted layout of every type, and refusals next to them.
// clang-format off
const std::vector<FormatCase> kCases = {
    // Shoes.
    {{1, 5}, kShoeCode, Gs(Head(13) + "~91FFD0~92" + kCheck88)},
    {{1, 5}, Gs(Head(13) + "~91FFD0~92" + kCheck88), Gs(Head(13) + "~91FFD0~92" + kCheck88)},
    {{1, 5}, kShoeCode + "A", ""},                                // 128 characters
    {{1, 5}, kShoeCode.substr(0, 126), ""},                       // check code of 87
    {{1, 5}, Gs(Head(13) + "~2406403~91FFD0~92" + kCheck88), ""}, // another element before "91"
    // The stored formatted code holds at most 150 characters.
    {{1, 5}, kShoeCode + std::string(21, 'x'), Gs(Head(13) + "~91FFD0~92" + kCheck88) + std::string(21, 'x')},
    {{1, 5}, kShoeCode + std::string(22, 'x'), ""},
    // Tobacco.
    {{4}, kPackCode, kPackCode, 1},
    {{4}, kPackCode.substr(0, 28), ""},
    {{4}, "04601653035829H;dV)bF(BVUdGVz", ""}, // price not readable in base 80
    {{4}, Head(7) + "8005012000" "93dGVz", Gs(Head(7) + "~8005012000~93dGVz"), 10},
    {{4}, Gs(Head(7) + "~8005012000~93dGVz~2406403"), Gs(Head(7) + "~8005012000~93dGVz~2406403"), 10},
    {{4}, Head(7) + "8005012000" "93dGVz" "2406403", Gs(Head(7) + "~8005012000~93dGVz~2406403"), 10},
    {{4}, Gs(Head(7) + "~8005012000" "93dGVz"), ""},     // second separator missing
    {{4}, Gs(Head(7) + "~8005012000~93dGVz~~240"), ""}, // one separator too many before further data
    {{4}, Head(7) + "8005012000" "93dGVz" + std::string(108, '7'), ""},
    {{4}, Head(7) + "8005012000" "93dG", ""},
    // Perfume, light industry, veterinary drugs: check code of exactly 44.
    {{9, 11, 28}, kCheck44Code, Gs(Head(13) + "~91FFD0~92" + kCheck44)},
    {{9, 11, 28}, kCheck44Code + "A", ""},
    {{9, 11, 28}, Gs(Head(13) + "~91FFD0~92" + kCheck44 + "~"), ""},
    // Tyres end with a GS.
    {{10}, kCheck44Code, Gs(Head(13) + "~91FFD0~92" + kCheck44 + "~")},
    {{10}, Gs(Head(13) + "~91FFD0~92" + kCheck44 + "~"), Gs(Head(13) + "~91FFD0~92" + kCheck44 + "~")},
    {{10}, kCheck44Code + "A", ""},
    // Alternative tobacco.
    {{12}, kZeroPricePackCode, kZeroPricePackCode},
    {{12}, "04653820923019f4WmAnbAAABdGVz", ""},
    {{12}, Head(7) + "93dGVz", Gs(Head(7) + "~93dGVz~")},
    {{12}, Head(7) + "93dGVz" "3350123456", Gs(Head(7) + "~93dGVz~3350123456")},
    {{12}, Gs(Head(7) + "~93dGVz" "3350123456"), ""}, // a separator was seen, so one must follow
    {{12}, Gs(Head(7) + "93dGVz~3350123456"), ""},    // none was seen, so none may follow
    // Dairy: no separators in the input, by exact length.
    {{13}, Head(6) + "93dGVz", Gs(Head(6) + "~93dGVz")},
    {{13}, Head(8) + "93dGVz", Gs(Head(8) + "~93dGVz")},
    {{13}, Head(6) + "93dGVz" "3103000450", Gs(Head(6) + "~93dGVz~3103000450"), 0, "0.450"},
    {{13}, Head(8) + "93dGVz" "3103123456", Gs(Head(8) + "~93dGVz~3103123456"), 0, "123.456"},
    {{13}, Head(6) + "93dGVz" "3103abc450", Gs(Head(6) + "~93dGVz~3103abc450"), 0, ""},
    {{13}, Gs(Head(6) + "~93dGVz"), ""},
    {{13}, Head(6) + "93dGVzA", ""},
    // Water.
    {{15}, Head(6) + "93dGVz", Gs(Head(6) + "~93dGVz")},
    {{15}, Head(13) + "93dGVz", Gs(Head(13) + "~93dGVz")},
    {{15}, Gs(Head(13) + "~93dGVz"), ""},
    {{15}, Head(8) + "93dGVz", ""},
    // Nicotine products: zero price only; what follows the check code is cut.
    {{16}, kZeroPricePackCode, kZeroPricePackCode},
    {{16}, kPackCode, ""},
    {{16}, Head(7) + "8005000000" "93dGVz", Gs(Head(7) + "~8005000000~93dGVz")},
    {{16}, Gs(Head(7) + "~8005000000~93dGVz~2406403"), Gs(Head(7) + "~8005000000~93dGVz")},
    {{16}, Head(7) + "8005abcdef" "93dGVz", Gs(Head(7) + "~8005abcdef~93dGVz")},
    {{16}, Head(7) + "8005000.00" "93dGVz", Gs(Head(7) + "~8005000.00~93dGVz")},
    {{16}, Head(7) + "8005012000" "93dGVz", ""},
    {{16}, Head(7) + "800500.010" "93dGVz", ""},
    // Beer.
    {{17}, Head(7) + "93dGVz", Gs(Head(7) + "~93dGVz")},
    {{17}, Head(7) + "93dGVz" "3350123456", Gs(Head(7) + "~93dGVz~3350123456")},
    {{17}, Head(7) + "93dG", ""},
    {{17}, Head(7) + "93dGVz" "335012345", ""},
    // Serial 13 with a short check code or a 44-character one.
    {{19, 20, 30, 33, 34}, Head(13) + "93dGVz", Gs(Head(13) + "~93dGVz")},
    {{19, 20, 30, 33, 34}, kCheck44Code, Gs(Head(13) + "~91FFD0~92" + kCheck44)},
    {{19, 20, 30, 33, 34}, Head(13) + "93dGVzA", ""},
    {{23}, Head(13) + "93dGVz", Gs(Head(13) + "~93dGVz")},
    {{23}, kCheck44Code, ""},
    {{25}, Head(7) + "93dGVz", Gs(Head(7) + "~93dGVz")},
    {{25}, Head(13) + "93dGVz", ""}, // six serial characters are no separator
    // Serial 6 with a short check code or a 44-character one.
    {{26, 29, 35}, Head(6) + "93dGVz", Gs(Head(6) + "~93dGVz")},
    {{26, 29, 35}, kSerial6CheckCode, Gs(Head(6) + "~91FFD0~92" + kCheck44)},
    {{26, 29, 35}, Head(7) + "93dGVz", ""},
    // Bicycles: serial 13, else serial 9.
    {{27}, kCheck44Code, Gs(Head(13) + "~91FFD0~92" + kCheck44)},
    {{27}, Head(9) + "91FFD0" "92" + kCheck44, Gs(Head(9) + "~91FFD0~92" + kCheck44)},
    {{27}, Head(7) + "91FFD0" "92" + kCheck44, ""},
    // Canned food and toys go by the list, without separators.
    {{32}, kSerial6CheckCode, Gs(Head(6) + "~91FFD0~92" + kCheck44)},
    {{32, 36}, Head(6) + "93dGVz", Gs(Head(6) + "~93dGVz")},
    {{32, 36}, Gs(Head(6) + "~93dGVz"), ""},
    {{36}, kCheck44Code, Gs(Head(13) + "~91FFD0~92" + kCheck44)},
    {{36}, kCheck44Code + "A", Gs(Head(13) + "~91FFD0~92" + kCheck44 + "A")},
    {{36}, kSerial6CheckCode, ""},
    // Types without layouts.
    {{0, 2, 3, 6, 7, 8, 14, 18, 21, 22, 24, 31, 37, 50, 255}, kCheck44Code, ""},
    {{0, 7, 8, 24, 31, 37}, Head(6) + "93dGVz", ""},
};
// clang-format on

bool TakesSeparators(int markType) {
    return markType != 13 && markType != 15 && markType != 32 && markType != 36;
}

TEST(FormatScannedMarkCode, AcceptsEachLayoutOfItsTypeAndRefusesTheRest) {
    for (const FormatCase& c : kCases) {
        for (int markType : c.types) {
            SCOPED_TRACE("type " + std::to_string(markType) + ", scanned " + c.scanned);
            const MarkFormatValues values = FormatScannedMarkCode(c.scanned, markType);
            EXPECT_EQ(values.MarkFormatFailed, c.formatted.empty() ? 1 : 0);
            EXPECT_EQ(values.FormattedMarkCode, c.formatted);
            EXPECT_EQ(values.PackUnitsInCode, c.packUnits);
            EXPECT_EQ(values.WeightFromCode, c.weight);
            EXPECT_EQ(values.EscapedMarkCode.empty(), c.formatted.empty());
        }
    }
}

// A scanner that drops the separators and one that keeps them give the same formatted code.
TEST(FormatScannedMarkCode, SameCodeWithAndWithoutSeparatorsGivesOneResult) {
    for (const FormatCase& c : kCases) {
        if (c.formatted.empty()) {
            continue;
        }
        for (int markType : c.types) {
            SCOPED_TRACE("type " + std::to_string(markType) + ", formatted " + c.formatted);
            EXPECT_EQ(FormatScannedMarkCode(WithoutGs(c.formatted), markType).FormattedMarkCode, c.formatted);
            const std::string again = FormatScannedMarkCode(c.formatted, markType).FormattedMarkCode;
            EXPECT_EQ(again, TakesSeparators(markType) ? c.formatted : "");
        }
    }
}

TEST(FormatScannedMarkCode, SeparatorTextIsExpectedWithItsLengthBeforeEachLaterElement) {
    const std::string formatted = Gs(Head(13) + "~91FFD0~92" + kCheck44);
    struct Case {
        std::string scanned;
        bool accepted;
    };
    const Case cases[] = {
        {Gs(Head(13) + "~~91FFD0~~92" + kCheck44), true},  // |S| = 2
        {Head(13) + "^]91FFD0^]92" + kCheck44, true},      // a scanner typing GS as two characters
        {Gs(Head(13) + "~~91FFD0~92" + kCheck44), false},  // fewer than |S| before "92"
        {Gs(Head(13) + "~91FFD0~~92" + kCheck44), false},  // more than |S| before "92"
        {Gs(Head(13) + "^]91FFD0]^92" + kCheck44), false}, // a different text before "92"
        {Gs(Head(13) + "91FFD0~92" + kCheck44), false},    // |S| = 0, then a GS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanned);
        const MarkFormatValues values = FormatMarkCode(c.scanned, 9);
        EXPECT_EQ(values.MarkFormatFailed, c.accepted ? 0 : 1);
        EXPECT_EQ(values.FormattedMarkCode, c.accepted ? formatted : "");
    }
}

TEST(FormatScannedMarkCode, TobaccoTailAfterCheckCodeGetsAGsOnlyWhenItStartsWithTheSeparator) {
    // A GS was seen, but the data after "93" follows without one: kept as it stands.
    const std::string scanned = Gs(Head(7) + "~8005012000~93dGVz"
                                             "2406403");
    EXPECT_EQ(FormatMarkCode(scanned, 4).FormattedMarkCode, scanned);
}

// Nothing tells where a GS stood inside further data, so these codes keep their separators.
TEST(FormatScannedMarkCode, EverySeparatorInFurtherDataBecomesAGs) {
    const std::string formatted = Gs(Head(7) + "~8005012000~93dGVz~92zbrLA==~24014");
    EXPECT_EQ(FormatMarkCode(formatted, 4).FormattedMarkCode, formatted);
    EXPECT_EQ(FormatMarkCode(Head(7) + "^]8005012000^]93dGVz^]92zbrLA==^]24014", 4).FormattedMarkCode,
              formatted);
    // Only code data stands between the separators.
    EXPECT_EQ(FormatMarkCode(Gs(Head(7) + "~8005012000~93dGVz~92zbr A==~24014"), 4).MarkFormatFailed, 1);
    EXPECT_EQ(FormatMarkCode(Gs(Head(7) + "~8005012000~93dGVz~92zbrLA==~~24014"), 4).MarkFormatFailed, 1);
    EXPECT_EQ(FormatMarkCode(Gs(Head(7) + "8005012000" + "93dGVz" + "92zbrLA==~24014"), 4).MarkFormatFailed,
              1);
}

TEST(FormatScannedMarkCode, GsInsideFixedFieldsIsRefused) {
    // "93" stands at 25 and the length fits, but the serial holds a GS.
    const std::string scanned = Gs("0104610053149777"
                                   "21"
                                   "aB~x%Y"
                                   "93dGVz");
    ASSERT_EQ(scanned.size(), 30U);
    EXPECT_EQ(FormatMarkCode(scanned, 15).MarkFormatFailed, 1);
    EXPECT_EQ(FormatMarkCode(Gs("04601653035829H;dV)b~ABVUdGVz"), 4).MarkFormatFailed, 1);
    EXPECT_EQ(FormatMarkCode(Gs(Head(7) + "~8005012000~93dG~z"), 4).MarkFormatFailed, 1);
}

TEST(FormatMarkCode, LeavesListTypesToTheListFormatter) {
    EXPECT_EQ(FormatMarkCode(Head(6) + "93dGVz", 32).MarkFormatFailed, 1);
    EXPECT_EQ(FormatMarkCode(kCheck44Code, 36).MarkFormatFailed, 1);
}

TEST(FormatMarkCodeByList, FillsTheResultForListTypesOnly) {
    TDMFormattingResult result;
    EXPECT_FALSE(FormatMarkCodeByList(kSerial6CheckCode, 32, result));
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(result.formatted, Gs(Head(6) + "~91FFD0~92" + kCheck44));
    EXPECT_EQ(result.escaped, "010461005314977721aB3\\/x%\\u001d91FFD0\\u001d92" + kCheck44);

    EXPECT_TRUE(FormatMarkCodeByList(Head(6) + "93dGVz", 13, result));
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.formatted, "");
    EXPECT_EQ(result.escaped, "");
}

TEST(FormatMarkCodeByList, TriesTheLayoutsOfEachListInOrder) {
    using enum TDMFormats;
    EXPECT_EQ(std::vector<TDMFormats>(MarkTypeFormatList(32).begin(), MarkTypeFormatList(32).end()),
              (std::vector<TDMFormats>{dmfGS1_ser6Sep91_4Sep92_44, dmfGS1_ser6Sep93_4}));
    EXPECT_EQ(std::vector<TDMFormats>(MarkTypeFormatList(36).begin(), MarkTypeFormatList(36).end()),
              (std::vector<TDMFormats>{dmfGS1_ser13Sep91_4Sep92_44, dmfGS1_ser6Sep93_4}));
    EXPECT_TRUE(MarkTypeFormatList(4).empty());
}

} // namespace
} // namespace orkal::marking
