/*
 * Tests two small decoders used on mark codes. EscapeMarkCode doubles backslashes and then escapes
 * quote, slash and GS. DecodeMRP80 reads four base-80 digits over kMrp80Alphabet and returns 0 for
 * any other length.
 */
#include "marking/DecodeMRP80.h"
#include "marking/EscapeMarkCode.h"

#include <gtest/gtest.h>

namespace orkal::marking {
namespace {

TEST(EscapeMarkCode, EscapesQuoteSlashAndGsAfterDoublingBackslashes) {
    EXPECT_EQ(EscapeMarkCode("a\"b/c\x1d"
                             "d"),
              "a\\\"b\\/c\\u001dd");
    // Backslashes are doubled first, so the ones added for a quote or a slash stay single.
    EXPECT_EQ(EscapeMarkCode("\\\"\\/\\\x1d"), "\\\\\\\"\\\\\\/\\\\\\u001d");
    // Text that already looks escaped only has its backslash doubled, so it is never taken for a
    // GS.
    EXPECT_EQ(EscapeMarkCode("\\u001d"), "\\\\u001d");
    EXPECT_EQ(EscapeMarkCode(""), "");
    EXPECT_EQ(EscapeMarkCode("0104600439931256"), "0104600439931256");
}

TEST(DecodeMRP80, ReadsFourBase80DigitsMostSignificantFirst) {
    struct Case {
        std::string text;
        std::int64_t value;
    };
    // For example, "ABVU" is 1×6400 + 21×80 + 20 = 8100, with B = 1, V = 21 and U = 20. "AA(A"
    // gives -80 because the character outside the alphabet counts as -1 in the 80s place.
    const Case cases[] = {
        {"AAAA", 0},      {"AAAB", 1},     {"AABA", 80},    {"ABAA", 6400},
        {"BAAA", 512000}, {"ABVU", 8100}, // 81.00
        {"AAA?", 79},                     // last character of the alphabet
        {"AAAa", 26},     {"AAA0", 52},    {"AAA!", 62},    {"????", 80LL * 80 * 80 * 80 - 1},
        {"AAA#", -1},                                                // outside the alphabet: -1
        {"AA(A", -80},    {"AAA\x1d", -1}, {"AAA\xd0", -1}, {"", 0}, // any other length: 0
        {"AAB", 0},       {"AAAAB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeMRP80(c.text), c.value);
    }
}

TEST(DecodeMRP80, AlphabetOrderGivesEachCharacterItsIndex) {
    ASSERT_EQ(kMrp80Alphabet.size(), 80U);
    // Each character alone in the last place must decode to its own index, which pins the whole
    // alphabet order.
    for (std::size_t i = 0; i < kMrp80Alphabet.size(); ++i) {
        EXPECT_EQ(DecodeMRP80(std::string("AAA") + kMrp80Alphabet[i]), static_cast<std::int64_t>(i));
    }
    // The 18 signs begin at index 62, after the 52 letters and 10 digits.
    EXPECT_EQ(kMrp80Alphabet.substr(62), "!\"%&'*+-./_,:;=<>?");
}

} // namespace
} // namespace orkal::marking
