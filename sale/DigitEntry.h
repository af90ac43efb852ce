#pragma once

#include <QString>

namespace orkal::sale {

// The digit-entry rule of the count and discount dialogs: a field of at most maxLength characters
// with at most maxDecimals digits after the point.
struct DigitField {
    int maxLength;
    int maxDecimals;
};
inline constexpr DigitField kQuantityField{10, 3}; // count input, modes 1 and 5
inline constexpr DigitField kPriceField{10, 2};    // count input, mode 2
inline constexpr DigitField kPercentField{2, 0};
inline constexpr DigitField kSumField{9, 2};

// Applies one typed character (a comma counts as a point; anything but digits and the point is
// ignored). The field is first cleared of line breaks and blanks.
QString EnterDigit(const QString& text, QChar key, DigitField field);
// The pad's "00": two zeros, or one when only one more fits.
QString EnterDoubleZero(const QString& text, DigitField field);
QString RemoveLastDigit(const QString& text);

} // namespace orkal::sale
