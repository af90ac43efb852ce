/*
 * Appends an EAN check digit, and validates a code by recomputing that digit over all but its last
 * digit.
 */
#include "shared/EanCheckDigit.h"

#include "shared/DigitText.h"

namespace orkal::shared {

QString WithEanCheckDigit(const QString& digits) {
    int sum = 0;
    // Weights 3,1,3,... from the rightmost data digit.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i].digitValue();
        sum += (i % 2 == 0) ? 3 * d : d;
    }
    // The outer % 10 makes a sum ending in 0 give the digit 0 rather than 10. A sum of 57 gives 3.
    return digits + QString::number((10 - sum % 10) % 10);
}

bool HasValidEanCheckDigit(const QString& code) {
    if ((code.size() != 8 && code.size() != 13) || !OnlyDigits(code))
        return false;
    return WithEanCheckDigit(code.left(code.size() - 1)) == code;
}

} // namespace orkal::shared
