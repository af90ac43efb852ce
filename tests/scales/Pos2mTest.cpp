/*
 * Tests the POS2-M message code: the exact bytes of the weight request and what IsWeightRequest
 * accepts, a table of answers built by hand with their check bytes, a round trip through
 * BuildWeightAnswer across the whole signed 16-bit range, and the kilogram text with three
 * decimals.
 */
#include "scales/Pos2m.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orkal::scales;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Pos2mTest, WeightRequestCarriesPasswordAndCheckByte) {
    // Worked by hand: 05 ^ 3A ^ '8' ^ '2' ^ '6' ^ '4' = 37.
    const Bytes expected{0x02, 0x05, 0x3A, 0x38, 0x32, 0x36, 0x34, 0x37};
    const auto request = WeightRequest();
    EXPECT_EQ(Bytes(request.begin(), request.end()), expected);
    EXPECT_TRUE(IsWeightRequest(expected));
    // Changing a password byte or dropping the final byte must each make the request unrecognised.
    Bytes wrongPassword = expected;
    wrongPassword[3] = '9';
    EXPECT_FALSE(IsWeightRequest(wrongPassword));
    EXPECT_FALSE(IsWeightRequest(Bytes(expected.begin(), expected.end() - 1)));
}

struct AnswerCase {
    const char* what;
    Bytes answer;
    std::optional<int> grams;
};

class Pos2mAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Runs once for each AnswerCase below, naming the case when it fails.
TEST_P(Pos2mAnswerTest, ReadsKnownAnswers) {
    EXPECT_EQ(ParseWeightAnswer(GetParam().answer), GetParam().grams) << GetParam().what;
}

// Check bytes worked by hand: the XOR of bytes 2..13.
INSTANTIATE_TEST_SUITE_P(
    KnownMessages, Pos2mAnswerTest,
    ::testing::Values(
        AnswerCase{"1234 g", {0x15, 0x02, 0x0B, 0x3A, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0, 0xE7}, 1234},
        AnswerCase{"10 kg, state bytes set, first byte not examined",
                   {0x06, 0x02, 0x0B, 0x3A, 0x00, 0x20, 0x00, 0x10, 0x27, 0, 0, 0, 0, 0, 0x26},
                   10000},
        AnswerCase{"empty scale", {0x15, 0x02, 0x0B, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x31}, 0},
        AnswerCase{"minus one gram", {0x15, 0x02, 0x0B, 0x3A, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0x31}, -1},
        AnswerCase{"32768 g reads negative",
                   {0x15, 0x02, 0x0B, 0x3A, 0, 0, 0, 0x00, 0x80, 0, 0, 0, 0, 0, 0xB1},
                   -32768},
        AnswerCase{"wrong check byte though the weight looks right",
                   {0x15, 0x02, 0x0B, 0x3A, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0, 0xE6},
                   std::nullopt},
        AnswerCase{"wrong command with a right check byte",
                   {0x15, 0x02, 0x0B, 0x3B, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0, 0xE6},
                   std::nullopt},
        AnswerCase{
            "short answer", {0x15, 0x02, 0x0B, 0x3A, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0xE7}, std::nullopt}));

// Every weight round-trips; built with 0x3B in place of the command byte, as in the table's
// wrong-command case, the answer is rejected.
TEST(Pos2mTest, BuiltAnswersReadBackAcrossTheSixteenBitRange) {
    for (int grams : {-32768, -1, 0, 1, 255, 256, 1234, 32767}) {
        const auto answer = BuildWeightAnswer(std::int16_t(grams));
        EXPECT_EQ(ParseWeightAnswer(answer), grams);
    }
    EXPECT_EQ(ParseWeightAnswer(BuildWeightAnswer(1234, 0x3B)), std::nullopt);
}

// The grams are divided by 1000 and shown with three decimals, with the sign kept, so -5 gives
// "-0.005".
TEST(Pos2mTest, KilogramsWithThreeDecimals) {
    const std::pair<int, const char*> cases[] = {{1234, "1.234"},   {1, "0.001"},  {1000, "1.000"},
                                                 {32767, "32.767"}, {50, "0.050"}, {-5, "-0.005"}};
    for (const auto& [grams, text] : cases)
        EXPECT_EQ(KilogramText(grams), QString(text)) << grams;
}

} // namespace
