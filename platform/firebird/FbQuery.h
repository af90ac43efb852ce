#pragma once

#include "platform/firebird/DbValue.h"
#include "platform/firebird/FbDatabase.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orkal::platform {

// A statement on one connection set: set the text, open (rows) or execute, read fields by name.
// Parameters are "?" markers bound in order.
class FbQuery {
public:
    explicit FbQuery(FbDatabase& database);
    ~FbQuery();
    FbQuery(const FbQuery&) = delete;
    FbQuery& operator=(const FbQuery&) = delete;

    void SetSql(const QString& sql);
    const QString& Sql() const { return m_sql; }

    // Runs a SELECT and positions on the first row (Eof() when there is none).
    void Open(const std::vector<DbParam>& params = {});
    bool Eof() const { return m_eof; }
    void Next();
    void Close() noexcept;
    bool IsOpen() const;

    // Runs a statement without a result set; EXECUTE PROCEDURE outputs become the current row.
    void Execute(const std::vector<DbParam>& params = {});
    // The rows the last Execute changed, where the engine reports it. Asked only when needed: it is
    // a call into the engine of its own, which a load of many lines does without.
    int RowsAffected();

    // Field of the current row by column name or alias (case-insensitive); throws DbError when unknown.
    const DbValue& Field(const QString& name) const;
    const DbValue& Field(int index) const;
    bool HasField(const QString& name) const;
    int FieldCount() const { return int(m_columnNames.size()); }
    const QStringList& FieldNames() const { return m_columnNames; }

    // The engine's access plan of the current statement text.
    QString Plan();

private:
    struct Impl;
    void Prepare();
    void FetchRow();

    FbDatabase& m_database;
    QString m_sql;
    std::unique_ptr<Impl> m_impl;
    QStringList m_columnNames;
    std::vector<DbValue> m_row;
    bool m_eof = true;
};

} // namespace orkal::platform
