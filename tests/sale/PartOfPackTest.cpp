// The part-of-pack question: what OK decides from the two fields and "продаю всю упаковку", the
// pack size it starts with and what the fields may hold.
#include "sale/PartOfPack.h"

#include <gtest/gtest.h>

namespace orkal::sale {
namespace {

struct ConfirmCase {
    const char* sold;
    const char* total;
    bool wholePack;
    const char* error; // nullptr: OK closes
    PartialSale part;  // what a closing OK sets
};

TEST(PartOfPack, ConfirmChecksTheFieldsInOrderAndSellsAPartOrTheWholePack) {
    const ConfirmCase cases[] = {
        // Each failure is reported before any later field is looked at.
        {"", "", false, PartOfPack::kSoldMissing, {}},
        {"", "x", false, PartOfPack::kSoldMissing, {}},
        {"0", "", false, PartOfPack::kSoldInvalid, {}},
        {"000", "20", false, PartOfPack::kSoldInvalid, {}},
        {"1234567", "20", false, PartOfPack::kSoldInvalid, {}},
        {"3a", "", false, PartOfPack::kSoldInvalid, {}},
        {"-3", "20", false, PartOfPack::kSoldInvalid, {}},
        {"3", "", false, PartOfPack::kTotalMissing, {}},
        {"3", "0", false, PartOfPack::kTotalInvalid, {}},
        {"3", "1000000", false, PartOfPack::kTotalInvalid, {}},
        {"3", "2 0", false, PartOfPack::kTotalInvalid, {}},
        {"21", "20", false, PartOfPack::kSoldAboveTotal, {}},
        {"999999", "99999", false, PartOfPack::kSoldAboveTotal, {}},
        // Compared as numbers, not as texts.
        {"3", "20", false, nullptr, {3, 20}},
        {"003", "20", false, nullptr, {3, 20}},
        {"9", "10", false, nullptr, {9, 10}},
        {"1", "999999", false, nullptr, {1, 999999}},
        // All of the pack is the whole pack: no part.
        {"20", "20", false, nullptr, {}},
        {"020", "20", false, nullptr, {}},
        // Ticked, the fields are not read at all.
        {"", "", true, nullptr, {}},
        {"21", "x", true, nullptr, {}},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(
            QString("%1 of %2%3").arg(c.sold, c.total, c.wholePack ? ", whole pack" : "").toStdString());
        const PartOfPack::Answer answer = PartOfPack::Confirm(c.sold, c.total, c.wholePack);
        EXPECT_EQ(answer.error, c.error ? QString(c.error) : QString());
        EXPECT_EQ(answer.Accepted(), c.error == nullptr);
        EXPECT_EQ(answer.partialSale.numerator, c.part.numerator);
        EXPECT_EQ(answer.partialSale.denominator, c.part.denominator);
    }
}

TEST(PartOfPack, MessagesReadAsTheCashierSeesThem) {
    EXPECT_EQ(QString(PartOfPack::kSoldInvalid), "Некорректное значение в поле 'Продать'.\r\n"
                                                 "Допустимое значение - целое число в диапазоне 1...999999.");
    EXPECT_EQ(QString(PartOfPack::kSoldAboveTotal), "Значение в поле 'Продать' не может быть больше\r\n"
                                                    "значения в поле 'Всего в упаковке'.");
}

TEST(PartOfPack, TotalStartsWithAPositivePackCountOfAtMostSixDigits) {
    const std::pair<int, const char*> cases[] = {
        {20, "20"}, {1, "1"}, {999999, "999999"}, {0, ""}, {-5, ""}, {1000000, ""},
    };
    for (const auto& [count, total] : cases)
        EXPECT_EQ(PartOfPack::InitialTotal(count), total) << count;
}

TEST(PartOfPack, FieldsHoldSixDigitsAtMost) {
    for (const char* text : {"", "0", "123456", "000000"})
        EXPECT_TRUE(PartOfPack::IsFieldText(text)) << text;
    for (const char* text : {"1234567", "1.5", "1,5", " 1", "-1", "١٢"}) // the last: Arabic-Indic digits
        EXPECT_FALSE(PartOfPack::IsFieldText(text)) << text;
}

TEST(PartOfPack, TextOfAPartIsNumeratorOverDenominator) {
    EXPECT_EQ(PartOfPack::Text({3, 20}), "3/20");
    EXPECT_EQ(PartOfPack::Text({}), "");
}

} // namespace
} // namespace orkal::sale
