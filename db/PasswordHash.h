#pragma once

#include <QString>

namespace orkal::db {

// Cashier passwords are stored as salted PBKDF2-HMAC-SHA256 in a self-describing text:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>" (under 100 characters).
QString HashPassword(const QString& password);

// Whether the typed password matches the stored hash. A stored text that is not such a hash
// never matches. The comparison takes the same time wherever the texts differ.
bool VerifyPassword(const QString& password, const QString& stored);

bool IsPasswordHash(const QString& stored);

} // namespace orkal::db
