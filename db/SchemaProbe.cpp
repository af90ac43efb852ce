/*
 * Answers schema questions by querying the Firebird system tables through one shared query. Each
 * public method hands a statement to HasRow, IntOrZero or TypeBy. These close the query, bind the
 * names, read at most one row and close it again, so the caller finds the query closed after every
 * call. A missing object gives false, zero or a zero ColumnType rather than an error, while engine
 * errors pass through.
 */
#include "db/SchemaProbe.h"

namespace orkal::db {

bool SchemaProbe::HasRow(const QString& sql, const QString& a, const QString& b) {
    m_query.Close();
    m_query.SetSql(sql);
    // A null second name, which is the default, binds one parameter; an empty but non-null QString
    // binds two.
    if (b.isNull())
        m_query.Open({a});
    else
        m_query.Open({a, b});
    const bool found = !m_query.Eof();
    m_query.Close();
    return found;
}

int SchemaProbe::IntOrZero(const QString& sql, const QString& name) {
    m_query.Close();
    m_query.SetSql(sql);
    m_query.Open({name});
    // Only the first column of the first row is read; no row gives 0.
    const int value = m_query.Eof() ? 0 : m_query.Field(0).AsInt();
    m_query.Close();
    return value;
}

bool SchemaProbe::TableExists(const QString& table) {
    return HasRow("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", table);
}

bool SchemaProbe::ColumnExists(const QString& table, const QString& column) {
    return HasRow(
        "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?",
        table, column);
}

bool SchemaProbe::ProcedureExists(const QString& name) {
    return HasRow("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?", name);
}

bool SchemaProbe::SequenceExists(const QString& name) {
    return HasRow("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", name);
}

bool SchemaProbe::TriggerExists(const QString& name) {
    return HasRow("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?", name);
}

// CONTAINING matches regardless of case.
bool SchemaProbe::TriggerMentions(const QString& name, const QString& text) {
    return HasRow("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? AND RDB$TRIGGER_SOURCE CONTAINING ?",
                  name, text);
}

bool SchemaProbe::IndexExists(const QString& name) {
    return HasRow("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?", name);
}

int SchemaProbe::ProcedureInputs(const QString& name) {
    return IntOrZero("SELECT RDB$PROCEDURE_INPUTS PARCOU FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?",
                     name);
}

int SchemaProbe::ProcedureOutputs(const QString& name) {
    return IntOrZero("SELECT RDB$PROCEDURE_OUTPUTS PARCOU FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?",
                     name);
}

SchemaProbe::ColumnType SchemaProbe::TypeBy(const QString& sql, const QString& owner, const QString& name) {
    m_query.Close();
    m_query.SetSql(sql);
    m_query.Open({owner, name});
    ColumnType type;
    // With no row the type stays zero-initialised, which callers read as a missing column or
    // parameter.
    if (!m_query.Eof()) {
        type.fieldType = m_query.Field("FIELD_TYPE").AsInt();
        type.length = m_query.Field("FIELD_LENGTH").AsInt();
    }
    m_query.Close();
    return type;
}

SchemaProbe::ColumnType SchemaProbe::TypeOf(const QString& table, const QString& column) {
    // COALESCE prefers the character length, so a VARCHAR(100) in a multi-byte character set
    // reports 100 rather than its size in bytes.
    return TypeBy("SELECT F.RDB$FIELD_TYPE FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) "
                  "FIELD_LENGTH "
                  "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                  "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?",
                  table, column);
}

SchemaProbe::ColumnType SchemaProbe::ParameterTypeOf(const QString& procedure, const QString& parameter) {
    return TypeBy(
        "SELECT F.RDB$FIELD_TYPE FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) "
        "FIELD_LENGTH "
        "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
        "WHERE P.RDB$PROCEDURE_NAME = ? AND P.RDB$PARAMETER_NAME = ?",
        procedure, parameter);
}

} // namespace orkal::db
