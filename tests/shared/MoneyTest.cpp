/*
 * Checks fixed-point money arithmetic. Decimal texts become Units with six decimals (12.5 is
 * 12'500'000), products and quotients are rounded through Round0 on exact wide integers, and cents
 * are formatted as text. The sum-discount helpers turn a wanted discount into a cent unit price
 * whose sum never exceeds the undiscounted one, and report the discount actually given.
 */
#include "shared/Money.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orkal::shared {
namespace {

// A text that fails to parse is recorded as a test failure, and 0 is returned so the calling test
// can go on.
Units U(const char* text) {
    const auto v = ParseUnits(QString::fromUtf8(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(0);
}

// A comma works as the decimal point, blanks are trimmed, and a leading or trailing dot is
// allowed. A 7th decimal rounds half up into the 6th. An integer part of 20 digits still parses
// into Wide.
TEST(ParseUnits, ReadsDecimalTexts) {
    struct Case {
        const char* text;
        Units units;
    };
    const Case cases[] = {
        {"0", 0},
        {"12.5", 12'500'000},
        {" 1,25 ", 1'250'000},
        {"-3", -3'000'000},
        {".5", 500'000},
        {"7.", 7'000'000},
        {"0.000001", 1},
        {"0.0000005", 1}, // 7th decimal half up
        {"0.0000004", 0},
        {"000000000000012", 12'000'000},
        {"999999999999.99", 999'999'999'999'990'000},
        {"99999999999999999999.999999", Wide(99'999'999'999'999'999) * 1'000'000'000 + 999'999'999},
    };
    for (const auto& c : cases) {
        const auto v = ParseUnits(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.units) << c.text;
    }
}

// Grouping blanks, currency letters, exponents, full-width digits, a lone sign or dot, and a
// 21-digit integer are all refused, and UnitsOrZero turns each refusal into 0.
TEST(ParseUnits, TextsThatAreNotNumbersReadAsZero) {
    for (const char* text :
         {"", " ", "abc", "1.2.3", "1 000", "12р", "-", ".", "1e3", "１２", "100000000000000000000"}) {
        EXPECT_FALSE(ParseUnits(QString::fromUtf8(text)).has_value()) << text;
        EXPECT_EQ(UnitsOrZero(QString::fromUtf8(text)), 0) << text;
    }
}

// Round0 truncates num/den + 0.5 toward zero. So -0.5 → 0, -1.5 → -1, -1.7 → -1 and -2.5 → -2, and
// a negative denominator acts like a negative numerator: 7/-2 = -3.5 → -3.
TEST(Round0, IsTheIntegerPartOfYPlusAHalf) {
    struct Case {
        Wide num, den, result;
    };
    const Case cases[] = {
        {5, 10, 1},  {4, 10, 0},  {15, 10, 2},   {25, 10, 3},   {1049, 1000, 1}, {-4, 10, 0},
        {-5, 10, 0}, {-6, 10, 0}, {-15, 10, -1}, {-17, 10, -1}, {-25, 10, -2},   {7, -2, -3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round0(c.num, c.den), c.result) << int(c.num) << "/" << int(c.den);
}

// Numerator and denominator are lists of factors whose products, here up to 2^201, are kept exact
// before dividing.
TEST(Round0Product, StaysExactBeyond128Bits) {
    const Wide big = Wide(1) << 100;
    // (2^100 · 2^100 · 3) / (2^100 · 2^100 · 2) = 1.5 → 2
    EXPECT_EQ(Round0Product({big, big, 3}, {big, big, 2}), 2);
    EXPECT_EQ(Round0Product({big, big}, {big, 4}), big / 4);
}

// Prices and quantities go through Units rather than binary fractions, so exact decimal halves
// round up: 1.005 gives 1.01 and 0.005 gives one cent.
TEST(RoundedProductCents, ClassicBinaryTrapsRoundHalfUp) {
    struct Case {
        const char* price;
        const char* quantity;
        const char* sum;
    };
    const Case cases[] = {
        {"1.005", "1", "1.01"}, // 1.005 × 100 is 100.49999… in binary
        {"2.675", "1", "2.68"},      {"0.35", "3", "1.05"},
        {"1.15", "0.5", "0.58"}, // 0.575
        {"19.99", "0.555", "11.09"}, {"0.333", "3.333", "1.11"},
        {"10", "0.001", "0.01"}, // 0.01 exactly
        {"0.01", "0.5", "0.01"}, // 0.005 goes up
        {"0.01", "0.499", "0.00"},   {"99999999.99", "999999.999", "99999999890000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCents(RoundedProductCents(U(c.price), U(c.quantity))), c.sum)
            << c.price << " × " << c.quantity;
}

// The result is the price less the percent, rounded to cents half away from zero: -0.525 gives
// -0.53, as 0.525 gives 0.53.
TEST(PercentOffCents, TwoDecimalsHalvesAwayFromZero) {
    EXPECT_EQ(FormatCents(PercentOffCents(U("10.00"), U("10"))), "9.00");
    EXPECT_EQ(FormatCents(PercentOffCents(U("0.35"), U("10"))), "0.32");  // 0.315
    EXPECT_EQ(FormatCents(PercentOffCents(U("1.05"), U("50"))), "0.53");  // 0.525
    EXPECT_EQ(FormatCents(PercentOffCents(U("99.99"), U("99"))), "1.00"); // 0.9999
    EXPECT_EQ(FormatCents(PercentOffCents(U("-1.05"), U("50"))), "-0.53");
}

// FormatFixed rounds half away from zero to the asked decimals (-2.5 → "-3"), FormatGeneral drops
// trailing zeros, and FormatCents copes with the largest int64.
TEST(Formatting, FixedGeneralAndCents) {
    EXPECT_EQ(FormatCents(0), "0.00");
    EXPECT_EQ(FormatCents(5), "0.05");
    EXPECT_EQ(FormatCents(-5), "-0.05");
    EXPECT_EQ(FormatCents(123456), "1234.56");
    EXPECT_EQ(FormatFixed(U("1.5"), 3), "1.500");
    EXPECT_EQ(FormatFixed(U("0.0005"), 3), "0.001");
    EXPECT_EQ(FormatFixed(U("2.5"), 0), "3");
    EXPECT_EQ(FormatFixed(U("-2.5"), 0), "-3");
    EXPECT_EQ(FormatFixed(U("999999.999"), 3), "999999.999");
    EXPECT_EQ(FormatGeneral(U("10.00")), "10");
    EXPECT_EQ(FormatGeneral(U("12.50")), "12.5");
    EXPECT_EQ(FormatGeneral(U("0.001")), "0.001");
    EXPECT_EQ(FormatGeneral(0), "0");
    EXPECT_EQ(FormatCents(std::numeric_limits<std::int64_t>::max()), "92233720368547758.07");
}

// The line sum becomes 3 × 0.32 = 0.96, so the discount reported is 1.05 - 0.96 = 0.09 rather than
// the 0.10 asked.
TEST(SumDiscounts, PositionWorkedExampleGivesNineCentsNotTen) {
    // 0.35 × 3 with 0.10 off: unit price round0(0.95 / 3 × 100) = 32 cents
    const Wide full = RoundedProductCents(U("0.35"), U("3"));
    ASSERT_EQ(full, 105);
    EXPECT_FALSE(SumDiscountRefused(full, U("0.10")));
    const auto line = PositionSumDiscount(full, U("3"), U("0.10"), U("0.35"));
    EXPECT_EQ(FormatCents(line.priceCents), "0.32");
    EXPECT_EQ(FormatCents(line.sumCents), "0.96");
    EXPECT_EQ(FormatCents(line.discountCents), "0.09");
}

// A discount is refused when it is at least the sum less one cent. On 1.00, 0.99 is refused but
// 0.989999 passes, and a zero sum refuses even a zero discount.
TEST(SumDiscounts, RefusedWhenNotSmallerThanTheSumByMoreThanACent) {
    EXPECT_TRUE(SumDiscountRefused(100, U("1.00")));
    EXPECT_TRUE(SumDiscountRefused(100, U("0.99")));
    EXPECT_FALSE(SumDiscountRefused(100, U("0.98")));
    EXPECT_FALSE(SumDiscountRefused(100, U("0.989999")));
    EXPECT_TRUE(SumDiscountRefused(0, U("0")));
}

// Each line takes its share of the receipt discount by sum: 2.00 of 3.00 takes 0.67 of 1.00 and
// 1.00 takes 0.33, which add back to 1.00 here.
TEST(SumDiscounts, ReceiptDiscountSpreadsInProportion) {
    // 1.00 off a receipt of 2.00 and 1.00
    const auto a = SpreadReceiptSumDiscount(200, U("1"), 300, U("1.00"), U("2.00"));
    const auto b = SpreadReceiptSumDiscount(100, U("1"), 300, U("1.00"), U("1.00"));
    EXPECT_EQ(FormatCents(a.priceCents), "1.33");
    EXPECT_EQ(FormatCents(a.discountCents), "0.67");
    EXPECT_EQ(FormatCents(b.priceCents), "0.67");
    EXPECT_EQ(FormatCents(b.discountCents), "0.33");
}

// With 1.234 kg the unit price has to be found through a fractional quantity and then multiplied
// back to check the sum.
TEST(SumDiscounts, FractionalQuantitiesAndHugeValuesStayExact) {
    // 1.234 kg at 99.99 = 123.38766 → 123.39; 10.00 off → (113.39 / 1.234) = 91.888… → 91.89; 1.234 × 91.89 =
    // 113.39226
    const Wide full = RoundedProductCents(U("99.99"), U("1.234"));
    EXPECT_EQ(full, 12339);
    const auto line = PositionSumDiscount(full, U("1.234"), U("10.00"), U("99.99"));
    EXPECT_EQ(FormatCents(line.priceCents), "91.89");
    EXPECT_EQ(FormatCents(line.sumCents), "113.39");
    EXPECT_EQ(FormatCents(line.discountCents), "10.00");

    // 1000 positions at the largest price and quantity, a receipt discount of one cent
    const Wide one = RoundedProductCents(U("99999999.99"), U("999999.999"));
    // A single cent spread over a thousand equal lines comes to far less than a cent per line, so
    // each line keeps its price and gets no discount.
    const auto huge = SpreadReceiptSumDiscount(one, U("999999.999"), one * 1000, U("0.01"), U("99999999.99"));
    EXPECT_EQ(FormatCents(huge.priceCents), "99999999.99");
    EXPECT_EQ(huge.discountCents, 0);
}

// Where the cent grid of the unit price cannot express the asked discount, the nearest sum that does
// not pass the undiscounted one is taken, and the discount shown is the one applied.
TEST(SumDiscounts, NeverRaiseTheSum) {
    struct Case {
        const char* base;
        const char* quantity;
        const char* discount;
        const char* price;
        const char* sum;
        const char* given;
    };
    // Traced row: 0.999 × 20 = 19.98, and 0.01 off wants 19.97, a unit price near 0.9985. Its
    // nearest cent, 1.00, gives 20.00 above 19.98, so the highest price within, 0.99, gives 19.80
    // and 0.18 is reported.
    const Case cases[] = {
        {"0.999", "20", "0.01", "0.99", "19.80", "0.18"}, // 1.00 × 20 would be 20.00 over 19.98
        {"0.999", "20", "0.15", "0.99", "19.80", "0.18"},
        {"0.999", "20", "0.19", "0.99", "19.80", "0.18"}, // nearer than 19.60
        {"1.00", "20", "0.09", "1.00", "20.00", "0.00"},  // 19.80 is further off than 20.00
        {"1.00", "20", "0.11", "0.99", "19.80", "0.20"},
        {"0.35", "3", "0.10", "0.32", "0.96", "0.09"},
        {"0.997", "4.5", "0.01", "0.99", "4.46", "0.03"}, // 1.00 × 4.5 would be 4.50 over 4.49
    };
    for (const auto& c : cases) {
        const Wide full = RoundedProductCents(U(c.base), U(c.quantity));
        const auto line = PositionSumDiscount(full, U(c.quantity), U(c.discount), U(c.base));
        const QString got = FormatCents(line.priceCents) + " " + FormatCents(line.sumCents) + " " +
                            FormatCents(line.discountCents);
        EXPECT_EQ(got, QString("%1 %2 %3").arg(c.price, c.sum, c.given))
            << c.base << " × " << c.quantity << " less " << c.discount;
    }
}

TEST(SumDiscounts, SpreadNeverRaisesASum) {
    // 20 × 0.999 (19.98) and 1.00, 0.01 off the receipt: the unit price 1.00 would give 20.00.
    const auto a = SpreadReceiptSumDiscount(1998, U("20"), 2098, U("0.01"), U("0.999"));
    EXPECT_EQ(FormatCents(a.priceCents), "0.99");
    EXPECT_EQ(FormatCents(a.sumCents), "19.80");
    EXPECT_EQ(FormatCents(a.discountCents), "0.18");
    const auto b = SpreadReceiptSumDiscount(100, U("1"), 2098, U("0.01"), U("1.00"));
    EXPECT_EQ(FormatCents(b.sumCents), "1.00");
    EXPECT_EQ(b.discountCents, 0);
}

// The result is the largest cent price u with round0(q × u) ≤ full, and the loop checks that u
// fits while u + 1 overshoots. For example, 0.001 kg within 1 cent allows 14.99, since 15.00 gives
// 0.015, which rounds to 2 cents.
TEST(PriceWithinSum, IsTheHighestCentPriceWhoseSumStaysWithin) {
    struct Case {
        Wide full;
        const char* quantity;
        Wide price;
    };
    const Case cases[] = {
        {1998, "20", 99}, {2000, "20", 100},  {2009, "20", 100}, {2010, "20", 100},
        {16, "1.5", 10},  {15, "1.5", 10},    {0, "3", 0},       {1, "3", 0},
        {2, "3", 0},      {1, "0.001", 1499}, {0, "0.001", 499}, {105, "3", 35},
        {0, "0.5", 0},    {1, "0.5", 2},      {7, "0.333", 22}, // 0.333 × 0.22 = 0.07326
    };
    for (const auto& c : cases) {
        const Units q = U(c.quantity);
        const Wide u = HighestPriceWithin(c.full, q);
        EXPECT_EQ(u, c.price) << int(c.full) << " / " << c.quantity;
        EXPECT_LE(Round0Product({q, u}, {kUnitsPerOne}), c.full);
        EXPECT_GT(Round0Product({q, u + 1}, {kUnitsPerOne}), c.full);
    }
}

TEST(SumDiscounts, ZeroQuantityKeepsTheBasePrice) {
    // A zero quantity gives no price to derive, so the base price 5.00 is kept and the sum is 0
    // whatever the discount.
    const auto line = PositionSumDiscount(0, 0, -U("1"), U("5.00"));
    EXPECT_EQ(FormatCents(line.priceCents), "5.00");
    EXPECT_EQ(line.sumCents, 0);
}

} // namespace
} // namespace orkal::shared
