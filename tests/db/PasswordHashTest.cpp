/*
 * Checks HashPassword, VerifyPassword and IsPasswordHash. A stored hash is text split by "$" into
 * four fields: "pbkdf2-sha256", an iteration count and two base64 fields. Each call picks a new
 * salt, so the same password gives a new hash each time. Text not of that exact shape is neither
 * accepted as a hash nor matched by any password.
 */
#include "db/PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace orkal::db;

TEST(PasswordHash, VerifiesOnlyTheSamePassword) {
    const QString stored = HashPassword("Секрет-42");
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$"));
    EXPECT_LE(stored.size(), 100); // fits USER_PASSWORD with room to spare
    EXPECT_FALSE(stored.contains("Секрет"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword("Секрет-42", stored));
    // Each of these differs from the real password by letter case, a missing character, a trailing
    // blank, or by being empty.
    for (const char* wrong : {"секрет-42", "Секрет-4", "Секрет-42 ", ""})
        EXPECT_FALSE(VerifyPassword(QString::fromUtf8(wrong), stored)) << wrong;
}

TEST(PasswordHash, SaltMakesEachHashDifferent) {
    const QString a = HashPassword("1234"), b = HashPassword("1234");
    // The same password hashed twice gives two different texts, and each one still verifies.
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifyPassword("1234", a));
    EXPECT_TRUE(VerifyPassword("1234", b));
}

TEST(PasswordHash, MalformedStoredTextsNeverMatch) {
    const QString good = HashPassword("pw");
    const QStringList parts = good.split('$');
    const QStringList bad = {
        "pw", // a plain-text password of an old database
        "",
        "md5$1$abc$def",
        "pbkdf2-sha256$0$" + parts[2] + "$" + parts[3],         // no iterations
        "pbkdf2-sha256$999999999$" + parts[2] + "$" + parts[3], // absurdly slow
        "pbkdf2-sha256$x$" + parts[2] + "$" + parts[3],
        "pbkdf2-sha256$1000$!!!$" + parts[3], // not base64
        parts.mid(0, 3).join('$'),
    };
    for (const QString& stored : bad) {
        EXPECT_FALSE(IsPasswordHash(stored)) << stored.toStdString();
        EXPECT_FALSE(VerifyPassword("pw", stored)) << stored.toStdString();
    }
}
