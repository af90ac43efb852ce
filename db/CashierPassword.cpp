/*
 * Turns a typed cashier password into the stored form "exact-hash;upper-hash", and checks typed
 * text against that form, a single older hash, or plain text. StorePassword trims the text and
 * hashes both it and its upper-cased form. PasswordMatches tries the pair first, then a lone hash,
 * then a plain comparison. IsPlainPassword picks out values that are neither a pair nor a hash,
 * for rehashing.
 */
#include "db/CashierPassword.h"

#include "db/PasswordHash.h"

namespace orkal::db {

namespace {

constexpr QChar kSeparator = ';';

struct HashPair {
    QString exact, upper;
};

// Succeeds only when there is a separator and both trimmed halves are hashes; on failure the pair
// may still be partly filled.
bool Split(const QString& stored, HashPair& pair) {
    const qsizetype at = stored.indexOf(kSeparator);
    if (at < 0)
        return false;
    pair.exact = stored.left(at).trimmed();
    pair.upper = stored.mid(at + 1).trimmed();
    return IsPasswordHash(pair.exact) && IsPasswordHash(pair.upper);
}

} // namespace

QString StorePassword(const QString& typed) {
    const QString text = typed.trimmed();
    return HashPassword(text) + kSeparator + HashPassword(text.toUpper());
}

// Example: typed " abc " with Ignored is trimmed to "abc", upper-cased to "ABC" and verified
// against the upper-case hash.
bool PasswordMatches(const QString& typed, const QString& stored, LetterCase letterCase) {
    const QString text = typed.trimmed();
    HashPair pair;
    if (Split(stored, pair))
        return letterCase == LetterCase::Exact ? VerifyPassword(text, pair.exact)
                                               : VerifyPassword(text.toUpper(), pair.upper);
    const QString plain = stored.trimmed();
    // An empty or blank stored value never matches, whatever was typed.
    if (plain.isEmpty())
        return false;
    if (IsPasswordHash(plain)) // a single hash, as first databases stored it: letter case counts
        return VerifyPassword(text, plain);
    return letterCase == LetterCase::Exact ? plain == text : plain.compare(text, Qt::CaseInsensitive) == 0;
}

bool IsPlainPassword(const QString& stored) {
    HashPair pair;
    return !stored.trimmed().isEmpty() && !Split(stored, pair) && !IsPasswordHash(stored);
}

} // namespace orkal::db
