#pragma once

#include <QString>

namespace orkal::db {

// A cashier's password as USERS keeps it: two salted slow hashes, one of the text as typed and
// one of its upper-cased form, so the login window can insist on letter case while the cashier
// change ignores it, and neither ever sees the text. Old databases may still hold plain text.

enum class LetterCase { Exact, Ignored };

// The stored form of a typed password (trimmed first).
QString StorePassword(const QString& typed);
// Whether the typed password (trimmed) matches the stored value, hashed or still plain.
bool PasswordMatches(const QString& typed, const QString& stored, LetterCase letterCase);
// A value written before passwords were hashed: replaced by its hash at the next login.
bool IsPlainPassword(const QString& stored);

} // namespace orkal::db
