/*
 * Checks texts before they are stored: StoredTextProblem tests a column's width and code page, and
 * IsDigitsOfLength tests digit-only fields such as a taxpayer number.
 */
#include "db/StoredText.h"

#include "platform/CodePage1251.h"

#include <algorithm>

namespace orkal::db {

QString StoredTextProblem(const QString& label, const QString& text, int width) {
    // Length is checked first, counted in QString units, so a text that is too long is reported as
    // such even when it also holds bad characters.
    if (text.size() > width)
        return QString("Поле \"%1\" длиннее %2 знаков.     ").arg(label).arg(width);
    if (!platform::ToCp1251(text))
        return QString("Поле \"%1\" содержит недопустимые знаки.     ").arg(label);
    return {};
}

bool IsDigitsOfLength(const QString& text, std::initializer_list<int> lengths) {
    // Empty text passes whatever lengths are given; "12345" with {10, 12} fails because five is
    // not listed.
    if (text.isEmpty())
        return true;
    const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits && std::find(lengths.begin(), lengths.end(), int(text.size())) != lengths.end();
}

} // namespace orkal::db
