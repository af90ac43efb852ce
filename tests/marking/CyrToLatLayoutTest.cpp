#include "marking/CyrToLatLayout.h"

#include <gtest/gtest.h>
#include <map>

namespace orkal::marking {
namespace {

// The Russian keyboard row by row, against the US keys under the same fingers.
constexpr std::u32string_view kRussianKeys =
    U"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁйцукенгшщзхъфывапролджэячсмитьбюё";
constexpr std::string_view kRussianKeysUtf8 =
    "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁйцукенгшщзхъфывапролджэячсмитьбюё";
constexpr std::string_view kUsKeys = "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~qwertyuiop[]asdfghjkl;'zxcvbnm,.`";

unsigned Windows1251(char32_t c) {
    if (c == U'Ё') {
        return 0xA8;
    }
    if (c == U'ё') {
        return 0xB8;
    }
    return c >= U'А' && c <= U'я' ? 0xC0 + static_cast<unsigned>(c - U'А') : static_cast<unsigned>(c);
}

TEST(CyrToLatLayout, MapsEveryCyrillicLetterToItsKey) {
    ASSERT_EQ(kRussianKeys.size(), 66U);
    EXPECT_EQ(CyrToLatText(kRussianKeysUtf8), kUsKeys);
    for (std::size_t i = 0; i < kRussianKeys.size(); ++i) {
        SCOPED_TRACE(kUsKeys[i]);
        EXPECT_EQ(CyrToLat(kRussianKeys[i]), kUsKeys[i]);
        EXPECT_EQ(CyrToLatLayout[Windows1251(kRussianKeys[i])], static_cast<unsigned char>(kUsKeys[i]));
    }
}

TEST(CyrToLatLayout, MapsPunctuationByKeyAndEverythingElseToZero) {
    std::map<unsigned, char> expected = {
        {'"', '@'}, {';', '$'}, {':', '^'}, {'?', '&'}, {',', '?'}, {'.', '/'}, {'/', '|'},
    };
    for (char c : std::string_view("0123456789!%()*+-=\\_")) {
        expected[static_cast<unsigned char>(c)] = c;
    }
    for (std::size_t i = 0; i < kRussianKeys.size(); ++i) {
        expected[Windows1251(kRussianKeys[i])] = kUsKeys[i];
    }
    for (unsigned i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const auto found = expected.find(i);
        EXPECT_EQ(CyrToLatLayout[i], found == expected.end() ? 0 : static_cast<unsigned char>(found->second));
    }
}

TEST(CyrToLatLayout, ScanTypedUnderRussianLayoutReadsAsUnderUsLayout) {
    // What a scanner types for a tobacco pack code while the Russian layout is active.
    EXPECT_EQ(CyrToLatText("04601653035829РжвМ)иАФИМГвПМя"), "04601653035829H;dV)bFABVUdGVz");
    EXPECT_EQ(CyrToLatText("215в.юЖ%э(*+-=_!"), "215d/.:%'(*+-=_!");
    // GS, blanks, Latin letters, characters of no key and malformed UTF-8 are dropped.
    EXPECT_EQ(CyrToLatText("Й\x1d Q№\xff"), "Q");
    EXPECT_EQ(CyrToLat(U'№'), 0);
    EXPECT_EQ(CyrToLat(U'\x1d'), 0);
}

} // namespace
} // namespace orkal::marking
