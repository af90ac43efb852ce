#pragma once

// Real database files for the schema tests: a new database as the program creates it, and a
// prepared-only one (the core tables and procedures, nothing the upgrade adds) to upgrade. Each
// is built once per test program and copied per test, which keeps the tests independent.
#include "db/ConnectionSet.h"
#include "support/TempFolder.h"

#include <QStringList>
#include <memory>
#include <ostream>
#include <vector>

namespace orkal::testing {

enum class Layout {
    Empty,    // a database file without tables
    Prepared, // the core layout only
    Current,  // as a first start leaves it
};

// One connection to a copy of a template database in a temporary folder.
class SchemaDb {
public:
    explicit SchemaDb(Layout layout);

    db::ConnectionSet& Set() { return *m_set; }
    const QString& Path() const { return m_path; }

    // Runs a statement and commits.
    void Exec(const QString& sql, const std::vector<platform::DbParam>& params = {});
    // First column of the first row (NULL value when there is no row); commits.
    platform::DbValue One(const QString& sql, const std::vector<platform::DbParam>& params = {});
    // Rows joined as "a|b|c".
    QStringList Rows(const QString& sql, const std::vector<platform::DbParam>& params = {});
    // EXECUTE PROCEDURE with outputs; the outputs of the call, "a|b".
    QString Call(const QString& sql, const std::vector<platform::DbParam>& params = {});

    bool HasTable(const QString& name);
    bool HasColumn(const QString& table, const QString& column);
    bool HasProcedure(const QString& name);

private:
    TempFolder m_tmp;
    QString m_path;
    std::unique_ptr<db::ConnectionSet> m_set;
};

} // namespace orkal::testing

// Readable failures for the row lists above.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE
