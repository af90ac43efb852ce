#pragma once

#include "db/StatementAccess.h"
#include "db/uDataModule.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orkal::testing {

// A data module on a fresh database file in a temporary folder.
class DataModuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        module = std::make_unique<db::TDataModule1>(db::DatabaseSettings::Defaults(tmp.Path()));
        QString error;
        ASSERT_TRUE(module->Connect(&error)) << error.toStdString();
    }
    void TearDown() override { module.reset(); }

    // Runs a statement on the main set and commits: rows and tables a test starts from.
    void Exec(const QString& sql, const std::vector<platform::DbParam>& params = {}) {
        auto& q = db::StatementAccess::Query(module->Main());
        q.Close();
        q.SetSql(sql);
        q.Execute(params);
        module->Main().database.Commit();
    }

    // The first column of the statement's first row as text: "<none>" without a row, "<null>" for NULL.
    QString Scalar(const QString& sql, const std::vector<platform::DbParam>& params = {}) {
        auto& q = db::StatementAccess::Query(module->Main());
        q.Close();
        q.SetSql(sql);
        q.Open(params);
        const QString text = q.Eof()               ? QString("<none>")
                             : q.Field(0).IsNull() ? QString("<null>")
                                                   : q.Field(0).AsString();
        q.Close();
        module->Main().database.CommitRetaining();
        return text;
    }

    // Every row of the statement, its fields trimmed and joined by "|".
    QStringList Rows(const QString& sql) {
        auto& q = db::StatementAccess::Query(module->Main());
        module->Main().database.CommitRetaining();
        q.Close();
        q.SetSql(sql);
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList fields;
            for (int i = 0; i < q.FieldCount(); ++i)
                fields << q.Field(i).AsString().trimmed();
            rows << fields.join('|');
        }
        q.Close();
        return rows;
    }

    // Rows of OPTIONS exactly as stored, "name=value" in name order.
    QStringList StoredRows() {
        auto& q = db::StatementAccess::Query(module->Main());
        q.SetSql("SELECT OPTION_NAME, OPTION_VALUE FROM OPTIONS ORDER BY OPTION_NAME");
        module->Main().database.CommitRetaining();
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next())
            rows << q.Field(0).AsString() + "=" + q.Field(1).AsString();
        q.Close();
        return rows;
    }

    TempFolder tmp;
    std::unique_ptr<db::TDataModule1> module;
};

} // namespace orkal::testing
