#pragma once

#include "platform/firebird/FbQuery.h"

#include <QString>

namespace orkal::db {

// Looks database objects up in the system tables, as stored there (upper case). Throws DbError.
class SchemaProbe {
public:
    explicit SchemaProbe(platform::FbQuery& query) : m_query(query) {}

    bool TableExists(const QString& table);
    bool ColumnExists(const QString& table, const QString& column);
    bool ProcedureExists(const QString& name);
    bool SequenceExists(const QString& name);
    bool TriggerExists(const QString& name);
    // Whether the trigger's source contains the text (in any case).
    bool TriggerMentions(const QString& name, const QString& text);
    bool IndexExists(const QString& name);
    // Number of inputs / outputs of a procedure; 0 for a missing one.
    int ProcedureInputs(const QString& name);
    int ProcedureOutputs(const QString& name);

    struct ColumnType {
        int fieldType = 0; // RDB$FIELD_TYPE: 37 VARCHAR, 14 CHAR, ...
        int length = 0;    // characters for texts
    };
    // Type of a column; fieldType 0 when the column is missing.
    ColumnType TypeOf(const QString& table, const QString& column);
    // Type of a procedure's parameter; fieldType 0 when it is missing.
    ColumnType ParameterTypeOf(const QString& procedure, const QString& parameter);

private:
    bool HasRow(const QString& sql, const QString& a, const QString& b = {});
    // The type of the row the statement finds for the owner (table or procedure) and the name.
    ColumnType TypeBy(const QString& sql, const QString& owner, const QString& name);
    int IntOrZero(const QString& sql, const QString& name);

    platform::FbQuery& m_query;
};

} // namespace orkal::db
