/*
 * Does exact money arithmetic on 128-bit integers counting millionths. ParseUnits turns a decimal
 * text into units. Round0 (halves up) and RoundAway (halves away from zero) derive cents from
 * products of units, and the formatters write units or cents back as text. Products that overflow
 * 128 bits fall back to GMP in Round0Big, which throws std::overflow_error when even the rounded
 * result does not fit. The discount functions build on these to turn a requested discount into a
 * unit price in cents and its line sum.
 */
#include "shared/Money.h"

#include <gmp.h>
#include <stdexcept>

namespace orkal::shared {
namespace {

constexpr int kMaxIntegerDigits = 20;
constexpr int kUnitDecimals = 6;

Wide Abs(Wide v) {
    return v < 0 ? -v : v;
}

// Writes the digits of a non-negative value backwards from end; returns the first character.
char* WriteDigits(Wide v, char* end) {
    while (v > Wide(UINT64_MAX)) {
        *--end = char('0' + int(v % 10));
        v /= 10;
    }
    std::uint64_t small = std::uint64_t(v); // 64-bit division is far cheaper
    do {
        *--end = char('0' + int(small % 10));
        small /= 10;
    } while (small != 0);
    return end;
}

QString WideToText(Wide v) {
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* begin = WriteDigits(v < 0 ? -v : v, end);
    if (v < 0)
        *--begin = '-';
    return QString::fromLatin1(begin, end - begin);
}

// Round0 of n / d with big integers, for products that do not fit 128 bits.
Wide Round0Big(std::initializer_list<Wide> num, std::initializer_list<Wide> den) {
    auto load = [](mpz_t z, Wide v) {
        const bool negative = v < 0;
        // The magnitude is taken in unsigned 128 bits and loaded as a high and a low 64-bit half,
        // since mpz_set_ui accepts only an unsigned long.
        const unsigned __int128 a =
            negative ? (unsigned __int128)0 - (unsigned __int128)v : (unsigned __int128)v;
        mpz_set_ui(z, static_cast<unsigned long>(a >> 64));
        mpz_mul_2exp(z, z, 64);
        mpz_add_ui(z, z, static_cast<unsigned long>(a & 0xFFFFFFFFFFFFFFFFull));
        if (negative)
            mpz_neg(z, z);
    };
    mpz_t n, d, f, q, r, twice;
    mpz_inits(n, d, f, q, r, twice, nullptr);
    mpz_set_ui(n, 1);
    mpz_set_ui(d, 1);
    for (Wide v : num) {
        load(f, v);
        mpz_mul(n, n, f);
    }
    for (Wide v : den) {
        load(f, v);
        mpz_mul(d, d, f);
    }
    // A positive denominator lets the half-up formula below work for either sign of the numerator.
    if (mpz_sgn(d) < 0) {
        mpz_neg(n, n);
        mpz_neg(d, d);
    }
    // integer part of n/d + 1/2 = truncation of (2n + d) / 2d
    mpz_mul_2exp(twice, n, 1);
    mpz_add(twice, twice, d);
    mpz_mul_2exp(d, d, 1);
    mpz_tdiv_q(q, twice, d);
    // Below 126 bits the magnitude fits the signed 128-bit result. The GMP values are cleared
    // before the throw, so none of their memory is left behind.
    const bool fits = mpz_sizeinbase(q, 2) < 126;
    Wide result = 0;
    if (fits) {
        mpz_abs(r, q);
        mpz_tdiv_q_2exp(f, r, 64);
        const unsigned __int128 high = mpz_get_ui(f);
        mpz_tdiv_r_2exp(f, r, 64);
        const unsigned __int128 low = mpz_get_ui(f);
        result = static_cast<Wide>((high << 64) | low);
        if (mpz_sgn(q) < 0)
            result = -result;
    }
    mpz_clears(n, d, f, q, r, twice, nullptr);
    if (!fits)
        throw std::overflow_error("amount out of range");
    return result;
}

} // namespace

std::optional<Units> ParseUnits(QStringView text) {
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    auto isDigit = [&](qsizetype at) { return text[at] >= u'0' && text[at] <= u'9'; };
    // Up to 18 digits fit 64 bits, which is where nearly every amount stays.
    std::uint64_t whole = 0;
    int wholeDigits = 0;
    bool anyDigit = false;
    for (; i < text.size() && isDigit(i); ++i) {
        anyDigit = true;
        // Leading zeros are not counted, so any number of them is accepted. The first significant
        // digit past 18 breaks out to the 128-bit loop below, which rejects a 21st significant
        // digit.
        const bool significant = wholeDigits > 0 || text[i] != u'0';
        if (significant && wholeDigits == 18)
            break;
        wholeDigits += significant ? 1 : 0;
        whole = whole * 10 + (text[i].unicode() - u'0');
    }
    Wide wideWhole = Wide(whole);
    for (; i < text.size() && isDigit(i); ++i) {
        if (++wholeDigits > kMaxIntegerDigits)
            return std::nullopt;
        wideWhole = wideWhole * 10 + (text[i].unicode() - u'0');
    }
    std::uint64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        for (++i; i < text.size() && isDigit(i); ++i) {
            anyDigit = true;
            const int digit = text[i].unicode() - u'0';
            // Six decimals are kept, the seventh only decides the rounding, and any further digits
            // are read but ignored. "1.2345675" gives the fraction 234567 with a round-up.
            if (fractionDigits < kUnitDecimals) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            } else if (fractionDigits == kUnitDecimals) {
                roundUp = digit >= 5;
                ++fractionDigits;
            }
        }
    }
    // This rejects a sign or separator with no digit, and any trailing character. "5." and ".5"
    // are accepted.
    if (!anyDigit || i != text.size())
        return std::nullopt;
    for (int d = std::min(fractionDigits, kUnitDecimals); d < kUnitDecimals; ++d)
        fraction *= 10;
    // The round-up is added to the magnitude before the sign is applied, so "-0.0000005" gives -1.
    const Units units = wideWhole * kUnitsPerOne + Wide(fraction) + (roundUp ? 1 : 0);
    return negative ? -units : units;
}

Units UnitsOrZero(QStringView text) {
    return ParseUnits(text).value_or(0);
}

bool IsNumber(QStringView text) {
    return ParseUnits(text).has_value();
}

Wide Round0(Wide num, Wide den) {
    if (den == 0)
        throw std::domain_error("division by zero");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const Wide q = num / den;
    const Wide r = num % den;
    if (num >= 0)
        return r >= den - r ? q + 1 : q;
    // y < 0: y + 0.5 truncated towards zero.
    if (q == 0)
        return 0;
    // C++ division truncates towards zero, so r ≤ 0 here. -13/5 has q -2 and r -3, so it gives -2;
    // -12/5 has r -2, so it gives -1.
    return den + r > -r ? q + 1 : q;
}

Wide Round0Product(std::initializer_list<Wide> num, std::initializer_list<Wide> den) {
    Wide n = 1, d = 1;
    bool overflow = false;
    // Once a product overflows, the short-circuit stops further multiplying, and the original
    // lists go to Round0Big.
    for (Wide v : num)
        overflow = overflow || __builtin_mul_overflow(n, v, &n);
    for (Wide v : den)
        overflow = overflow || __builtin_mul_overflow(d, v, &d);
    if (!overflow)
        return Round0(n, d);
    return Round0Big(num, den);
}

Wide RoundedProductCents(Units price, Units quantity) {
    // b × q × 100 = B·Q / 10^10 with both in millionths.
    return Round0Product({price, quantity}, {Wide(10'000'000'000LL)});
}

namespace {
// n / d rounded with halves away from zero (d > 0).
Wide RoundAway(Wide n, Wide d) {
    const Wide a = Abs(n);
    Wide q = a / d;
    // A remainder of at least half the divisor rounds the magnitude up. 1.005 in units is 100.5
    // cents, so UnitsToCents gives 101.
    if (a % d >= d - a % d)
        ++q;
    return n < 0 ? -q : q;
}
} // namespace

Wide PercentOffCents(Units base, Units percent) {
    // (B/10^6)·(1 − P/10^8)·100 cents = B·(10^8 − P) / 10^12
    return RoundAway(Wide(base) * (Wide(100) * kUnitsPerOne - percent), Wide(1'000'000'000'000LL));
}

Wide UnitsToCents(Units units) {
    return RoundAway(units, 10'000);
}

QString FormatCents(Wide cents) {
    const Wide a = Abs(cents);
    char buffer[48];
    char* end = buffer + sizeof buffer;
    const int rest = int(a % 100);
    *--end = char('0' + rest % 10);
    *--end = char('0' + rest / 10);
    *--end = '.';
    char* begin = WriteDigits(a / 100, end);
    if (cents < 0)
        *--begin = '-';
    // end points at the '.' written above, so end + 3 covers the point and both cent digits. -5
    // cents gives "-0.05", because WriteDigits always writes at least one digit.
    return QString::fromLatin1(begin, end + 3 - begin);
}

QString FormatFixed(Units units, int decimals) {
    decimals = std::clamp(decimals, 0, kUnitDecimals);
    Wide step = 1;
    for (int i = decimals; i < kUnitDecimals; ++i)
        step *= 10;
    // step is 10^(6 − decimals). 1.5 with three decimals gives 1500000 / 1000 = 1500, written as
    // "1" and "500". A short fraction, such as 5 for 1.05 at two decimals, is padded to "05".
    const Wide scaled = RoundAway(units, step);
    const Wide a = Abs(scaled);
    Wide one = 1;
    for (int i = 0; i < decimals; ++i)
        one *= 10;
    QString out = WideToText(a / one);
    if (decimals > 0) {
        QString frac = WideToText(a % one);
        out += QLatin1Char('.') + QString(decimals - frac.size(), QLatin1Char('0')) + frac;
    }
    return scaled < 0 ? QLatin1Char('-') + out : out;
}

QString FormatGeneral(Units units) {
    QString text = FormatFixed(units, kUnitDecimals);
    // The point written by FormatFixed stops the chopping, so "10.000000" becomes "10" and not
    // "1".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool SumDiscountRefused(Wide sumCents, Units discount) {
    // d ≥ s − 0.01, compared in millionths
    return Wide(discount) >= (sumCents - 1) * 10'000;
}

Wide HighestPriceWithin(Wide fullCents, Units quantity) {
    // round0(Q·u / 10^6) ≤ s  ⇔  Q·u / 10^6 < s + 1/2  ⇔  u < (2s + 1)·10^6 / 2Q
    return ((2 * fullCents + 1) * kUnitsPerOne - 1) / (2 * Wide(quantity));
}

DiscountedLine LineAtPrice(Wide priceCents, Units quantity, Wide fullCents) {
    DiscountedLine line;
    line.priceCents = priceCents;
    // t = round0(q × u / 100 × 100) = round0(Q·u / 10^6)
    line.sumCents = Round0Product({quantity, priceCents}, {kUnitsPerOne});
    // The header's case: 20 at 1.00 against 1998 cents sums to 2000, so the price drops to 99, the
    // sum to 1980 and the discount to 18.
    if (line.sumCents > fullCents && quantity > 0 && fullCents >= 0) {
        line.priceCents = HighestPriceWithin(fullCents, quantity);
        line.sumCents = Round0Product({quantity, line.priceCents}, {kUnitsPerOne});
    }
    line.discountCents = fullCents - line.sumCents;
    return line;
}

DiscountedLine PositionSumDiscount(Wide fullCents, Units quantity, Units discount, Units basePrice) {
    // A zero quantity would be a divisor below. Instead, the line keeps the base price in cents
    // and gives the whole full sum as its discount.
    if (quantity == 0) {
        DiscountedLine line;
        line.priceCents = UnitsToCents(basePrice);
        line.discountCents = fullCents;
        return line;
    }
    // u = round0((s − d) / q × 100) = round0((s·10^4 − D)·100 / Q)
    return LineAtPrice(Round0Product({fullCents * 10'000 - discount, 100}, {quantity}), quantity, fullCents);
}

DiscountedLine SpreadReceiptSumDiscount(Wide fullCents, Units quantity, Wide receiptFullCents, Units discount,
                                        Units basePrice) {
    if (quantity == 0 || receiptFullCents == 0) {
        DiscountedLine line;
        line.priceCents = UnitsToCents(basePrice);
        line.discountCents = fullCents;
        return line;
    }
    // u = round0((f/100 − D·(f/100/S)) / q × 100) = round0(f·(S − D) / (S·q))
    //   = round0(f · (S_c·10^4 − D) · 100 / (S_c · Q))
    return LineAtPrice(
        Round0Product({fullCents, receiptFullCents * 10'000 - discount, 100}, {receiptFullCents, quantity}),
        quantity, fullCents);
}

} // namespace orkal::shared
