#pragma once

#include <QStringView>

namespace orkal::shared {

// Every character is one of "0".."9" (true for the empty text; callers that need a digit say so).
bool OnlyDigits(QStringView text);

} // namespace orkal::shared
