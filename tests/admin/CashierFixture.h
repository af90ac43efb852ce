#pragma once

#include "db/CashierPassword.h"
#include "support/DataModuleFixture.h"

namespace orkal::testing {

// A fresh database with helpers to put cashiers into USERS as the editor or an old version did.
class CashierFixture : public DataModuleFixture {
protected:
    struct Row {
        QString fio{};
        QString password{}; // typed text; stored hashed unless `plain`
        QString rights = "кассир";
        QString post{};
        QString inn{};
        QString barcode{};
        bool plain = false;
    };

    int Add(const Row& r) {
        Exec("INSERT INTO USERS (USER_FIO, USER_INN, USER_POST, USER_PASSWORD, USER_BARCODE, USER_RIGHTS) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {r.fio, r.inn, r.post, r.plain ? r.password : db::StorePassword(r.password), r.barcode,
              r.rights});
        auto& q = db::StatementAccess::Query(module->Main());
        q.SetSql("SELECT MAX(USER_ID) FROM USERS");
        q.Open();
        const int id = q.Field(0).AsInt();
        q.Close();
        return id;
    }

    QString StoredPassword(int id) {
        auto& q = db::StatementAccess::Query(module->Main());
        module->Main().database.CommitRetaining();
        q.SetSql("SELECT USER_PASSWORD FROM USERS WHERE USER_ID = ?");
        q.Open({id});
        const QString stored = q.Eof() ? QString() : q.Field(0).AsString();
        q.Close();
        return stored;
    }
};

} // namespace orkal::testing
