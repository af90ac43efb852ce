/*
 * Checks the Windows-1251 conversions: each assigned byte decodes and encodes back to itself,
 * known Cyrillic letters map both ways, and characters outside the code page make the strict
 * encoder return no value while the lossy one writes '?'.
 */
#include "platform/CodePage1251.h"

#include <gtest/gtest.h>

using namespace orkal::platform;

TEST(CodePage1251, EveryAssignedByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue; // unassigned in the code page
        const QByteArray one(1, char(b));
        const auto back = ToCp1251(FromCp1251(one));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, one) << b;
    }
}

TEST(CodePage1251, KnownLetters) {
    EXPECT_EQ(FromCp1251(QByteArray("\xC0\xFF\xA8\xB8\xB9\xA4", 6)), QString("АяЁё№¤"));
    EXPECT_EQ(ToCp1251("Ёж").value(), QByteArray("\xA8\xE6", 2));
}

TEST(CodePage1251, CharactersOutsideAreRefusedOrReplaced) {
    EXPECT_FALSE(ToCp1251("日本").has_value());
    EXPECT_FALSE(ToCp1251("Ā").has_value());
    EXPECT_EQ(ToCp1251Lossy("a日b"), QByteArray("a?b"));
}
