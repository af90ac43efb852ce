// The mark types chosen for the permissive mode, read on a real database.
#include "db/PermissiveMarkTypes.h"

#include "support/DataModuleFixture.h"

using orkal::db::ReadPermissiveMarkTypes;
using orkal::testing::DataModuleFixture;

class PermissiveMarkTypes : public DataModuleFixture {};

TEST_F(PermissiveMarkTypes, AFailedReadIsNotAnEmptyChoice) {
    // A database from before the table: the read fails, and the set goes on working after it.
    Exec("DROP TABLE MARKTYPERRUSED");
    EXPECT_EQ(ReadPermissiveMarkTypes(module->Main()), std::nullopt);
    Exec("CREATE TABLE MARKTYPERRUSED (MARKTYPECODE INTEGER)");
    EXPECT_EQ(ReadPermissiveMarkTypes(module->Main()), std::vector<int>{});
}

TEST_F(PermissiveMarkTypes, ByteCodesInTableOrder) {
    for (int code : {17, 300, 2, 255, 256, -1, 0})
        Exec("INSERT INTO MARKTYPERRUSED (MARKTYPECODE) VALUES (?)", {code});
    EXPECT_EQ(ReadPermissiveMarkTypes(module->Main()), (std::vector<int>{17, 2, 255, 0}));
}

TEST_F(PermissiveMarkTypes, BrokenConnectionIsAFailure) {
    module->DisconnectAll();
    module->Main().SetParams({tmp.File("missing/none.fdb"), "SYSDBA", "", 8192});
    EXPECT_EQ(ReadPermissiveMarkTypes(module->Main()), std::nullopt);
}
