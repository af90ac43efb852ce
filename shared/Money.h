#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace orkal::shared {

// Amounts and quantities travel as texts with "." as the separator. Arithmetic on them is exact:
// a text is read into whole millionths and every rounding rule works on integers.
using Wide = __int128;
using Units = __int128; // millionths; wide enough for the sum of a thousand absurd positions
inline constexpr Units kUnitsPerOne = 1'000'000;

// " 12.5 ", "-3", "1,25" (a comma counts as the point). Not a number: empty text, any other
// character, no digit, more than 20 integer digits. Decimals past the sixth are rounded half up.
std::optional<Units> ParseUnits(QStringView text);
// What a cell of the receipt reads as: a text that is not a number is 0.
Units UnitsOrZero(QStringView text);
bool IsNumber(QStringView text);

// round0(y) = integer part of y + 0.5, for y = num / den (den != 0).
Wide Round0(Wide num, Wide den);
// round0 of the product of num over the product of den; exact even when the products exceed 128 bits.
Wide Round0Product(std::initializer_list<Wide> num, std::initializer_list<Wide> den);

// round(b × q) in cents: round0(b × q × 100).
Wide RoundedProductCents(Units price, Units quantity);
// base − base × percent / 100 in cents, to two decimals with halves away from zero.
Wide PercentOffCents(Units base, Units percent);
// Cents as an amount text: "0.00", "12.30", "-0.05".
QString FormatCents(Wide cents);
// A number with a fixed count of decimals (0..6), halves away from zero: 1.5 → "1.500".
QString FormatFixed(Units units, int decimals);
// The shortest text of a number: "10", "12.5", "0.001".
QString FormatGeneral(Units units);
// Units rounded to cents (halves away from zero), for amounts typed with more decimals.
Wide UnitsToCents(Units units);

// A sum discount is refused when it is not smaller than its sum by more than a cent.
bool SumDiscountRefused(Wide sumCents, Units discount);

struct DiscountedLine {
    Wide priceCents = 0;
    Wide sumCents = 0;
    Wide discountCents = 0;
};
// The highest unit price in cents whose sum round0(q × u) stays within fullCents (q > 0, fullCents ≥ 0).
Wide HighestPriceWithin(Wide fullCents, Units quantity);
// The line of a discounted unit price u against the undiscounted sum: sum round0(q × u), discount the
// difference. A price on the cent grid can give more than the undiscounted sum (20 × 1.00 over
// 20 × 0.999); it is lowered to the nearest price that does not, so a discount never raises a sum.
DiscountedLine LineAtPrice(Wide priceCents, Units quantity, Wide fullCents);
// A sum discount d on a position whose full sum is s: the unit price (s − d) / q is rounded to
// the cent and the sum follows from it, so the given discount may differ from d by cents.
DiscountedLine PositionSumDiscount(Wide fullCents, Units quantity, Units discount, Units basePrice);
// A receipt sum discount D spread over a position in proportion to its full sum f among the
// receipt's full sum S.
DiscountedLine SpreadReceiptSumDiscount(Wide fullCents, Units quantity, Wide receiptFullCents, Units discount,
                                        Units basePrice);

} // namespace orkal::shared
