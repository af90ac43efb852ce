#pragma once

#include <QString>

namespace orkal::shared {

// Readers of driver and HTTP answers. The key is found at any depth of the JSON text, the first
// occurrence in document order. Text that is not JSON gives empty results.

// A string value's characters, a number or literal as written ("0", "-5", "true", "null"), an
// object or array as its JSON text; empty when the key is missing.
QString GetJsonValue(const QString& key, const QString& text);
// The object's JSON text with its braces; empty when missing or not an object.
QString GetJsonObject(const QString& key, const QString& text);
// The array's JSON text without its outer brackets; empty when missing or not an array.
QString GetJsonArray(const QString& key, const QString& text);
// Whether a value read above is the literal true, in any letter case, blanks around it ignored.
bool IsTrueText(const QString& value);

} // namespace orkal::shared
