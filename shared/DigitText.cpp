/*
 * Checks with std::all_of that every character lies in "0".."9".
 */
#include "shared/DigitText.h"

#include <algorithm>

namespace orkal::shared {

bool OnlyDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace orkal::shared
