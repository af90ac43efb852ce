// The cashier list as stored: its order, the service account left out, passwords kept or
// replaced, additions, changes and deletions through the stored procedure.
#include "db/UserStore.h"

#include "CashierFixture.h"

using namespace orkal;

namespace {

// CashierFixture supplies `module`, Add and StoredPassword.
class UserStore : public orkal::testing::CashierFixture {};

QStringList Names(const std::vector<db::UserRecord>& rows) {
    QStringList names;
    for (const auto& r : rows)
        names << r.fio;
    return names;
}

// Latin names come before Cyrillic ones, and "Ёлкина" sorts between "Абрамов" and "Яковлев". Both
// spellings of ZEPTO are absent.
TEST_F(UserStore, TheListIsInCyrillicOrderWithoutTheServiceAccount) {
    for (const QString name : {"Яковлев", "ZEPTO", "Ёлкина", "Абрамов", " ZEPTO ", "Zorro"})
        Add({.fio = name, .password = "1"});
    EXPECT_EQ(Names(db::ReadUserList(module->Main())),
              QStringList({"Zorro", "Абрамов", "Ёлкина", "Яковлев"}));
}

// Id 0 inserts and returns the new id. Saving again with std::nullopt must leave the stored
// password unchanged.
TEST_F(UserStore, SavingWithoutAPasswordKeepsTheStoredOne) {
    db::UserFields fields{"Новикова", "500100732259", "Кассир", "777", "кассир"};
    const QString stored = db::StorePassword("Пароль1");
    const int id = db::SaveUser(module->Main(), 0, fields, stored);
    ASSERT_GT(id, 0);
    EXPECT_EQ(StoredPassword(id), stored);

    fields.post = "Старший кассир";
    EXPECT_EQ(db::SaveUser(module->Main(), id, fields, std::nullopt), id);
    const auto row = db::ReadUserById(module->Main(), id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->post, "Старший кассир");
    EXPECT_EQ(row->password, stored);

    db::DeleteUser(module->Main(), id);
    EXPECT_FALSE(db::ReadUserById(module->Main(), id));
}

// A 60-character name throws DbError and leaves no row behind. A later save on the same connection
// still succeeds.
TEST_F(UserStore, ATooLongValueIsRolledBackAndReported) {
    db::UserFields fields{QString(60, 'x'), "", "", "", "кассир"};
    EXPECT_THROW(db::SaveUser(module->Main(), 0, fields, db::StorePassword("1")), platform::DbError);
    EXPECT_TRUE(db::ReadUserList(module->Main()).empty());
    fields.fio = "Нормальная";
    EXPECT_GT(db::SaveUser(module->Main(), 0, fields, db::StorePassword("1")), 0)
        << "the set works afterwards";
}

} // namespace
