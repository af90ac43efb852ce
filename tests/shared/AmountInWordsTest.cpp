/*
 * Checks amounts written out in Russian words. Whole roubles get the noun form that follows the
 * last digits, and kopecks are two digits with their form. An amount text is parsed, rounded to
 * kopecks and joined into one line. Anything outside a function's range gives an empty string.
 */
#include "shared/AmountInWords.h"

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orkal::shared {
namespace {

// The cases cover each noun form, with teens such as 11, 111 and 115 taking the plural. Thousands
// use the feminine "одна/две", and millions are written as "млн" up to 999999999.
TEST(AmountInWords, WholeRoubles) {
    struct Case {
        qint64 roubles;
        const char* words;
    };
    const Case cases[] = {
        {0, "Ноль рублей"},
        {1, "Один рубль"},
        {2, "Два рубля"},
        {11, "Одиннадцать рублей"},
        {21, "Двадцать один рубль"},
        {22, "Двадцать два рубля"},
        {25, "Двадцать пять рублей"},
        {111, "Сто одиннадцать рублей"},
        {115, "Сто пятнадцать рублей"},
        {500, "Пятьсот рублей"},
        {1000, "Одна тысяча рублей"},
        {1234, "Одна тысяча двести тридцать четыре рубля"},
        {2534, "Две тысячи пятьсот тридцать четыре рубля"},
        {5001, "Пять тысяч один рубль"},
        {11000, "Одиннадцать тысяч рублей"},
        {12345, "Двенадцать тысяч триста сорок пять рублей"},
        {21000, "Двадцать одна тысяча рублей"},
        {40010, "Сорок тысяч десять рублей"},
        {1000000, "Один млн рублей"},
        {2000000, "Два млн рублей"},
        {13000022, "Тринадцать млн двадцать два рубля"},
        {100200300, "Сто млн двести тысяч триста рублей"},
        {999999999, "Девятьсот девяносто девять млн девятьсот девяносто девять тысяч девятьсот девяносто "
                    "девять рублей"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInWords(c.roubles), QString::fromUtf8(c.words)) << c.roubles;
}

TEST(AmountInWords, OutsideItsRangeIsEmpty) {
    // The accepted range is 0 to 999999999, so -1 and 1000000000 on either side both come back
    // empty.
    for (qint64 n : {qint64(-1), qint64(1'000'000'000)})
        EXPECT_TRUE(AmountInWords(n).isEmpty()) << n;
}

// Kopecks always show two digits with a leading zero. 11 to 14 take the "копеек" form even though
// they end in 1 to 4.
TEST(KopecksText, TwoDigitsAndTheForm) {
    struct Case {
        int kopecks;
        const char* text;
    };
    const Case cases[] = {
        {0, "00 копеек"},   {1, "01 копейка"},  {5, "05 копеек"},  {10, "10 копеек"}, {11, "11 копеек"},
        {12, "12 копеек"},  {13, "13 копеек"},  {14, "14 копеек"}, {15, "15 копеек"}, {16, "16 копеек"},
        {17, "17 копеек"},  {18, "18 копеек"},  {19, "19 копеек"}, {20, "20 копеек"}, {21, "21 копейка"},
        {43, "43 копейки"}, {92, "92 копейки"}, {99, "99 копеек"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KopecksText(c.kopecks), QString::fromUtf8(c.text)) << c.kopecks;
    // Only 0 to 99 are kopecks, so -1 and 100 give empty.
    EXPECT_TRUE(KopecksText(-1).isEmpty());
    EXPECT_TRUE(KopecksText(100).isEmpty());
}

// The amount text is trimmed and may have no decimals. It is rounded half up to whole kopecks, and
// a full kopeck carries into the roubles.
TEST(AmountLineInWords, AnAmountTextGivesTheWholeLine) {
    struct Case {
        const char* amount;
        const char* line;
    };
    const Case cases[] = {
        {"0.00", "Ноль рублей 00 копеек"},
        {"1234.05", "Одна тысяча двести тридцать четыре рубля 05 копеек"},
        {"115.10", "Сто пятнадцать рублей 10 копеек"},
        {"1000000.01", "Один млн рублей 01 копейка"},
        {"21", "Двадцать один рубль 00 копеек"},
        {" 2.43 ", "Два рубля 43 копейки"},
        {"0.125", "Ноль рублей 13 копеек"},   // half a kopeck rounds up
        {"9.999", "Десять рублей 00 копеек"}, // carries into the roubles
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountLineInWords(QString::fromUtf8(c.amount)), QString::fromUtf8(c.line)) << c.amount;
    // Empty, non-numeric, negative and billion-rouble texts all give an empty line.
    for (const char* bad : {"", "abc", "-5.00", "1000000000.00"})
        EXPECT_TRUE(AmountLineInWords(QString::fromUtf8(bad)).isEmpty()) << bad;
}

} // namespace
} // namespace orkal::shared
