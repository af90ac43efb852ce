#pragma once

#include <QString>

namespace orkal::shared {

// The digits with their EAN check digit appended (7 → EAN-8, 12 → EAN-13).
QString WithEanCheckDigit(const QString& digits);
// An EAN-8 or EAN-13 of digits only whose last digit checks the others.
bool HasValidEanCheckDigit(const QString& code);

} // namespace orkal::shared
