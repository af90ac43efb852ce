/*
 * Gives each test its own database file, copied from a template built once per Layout and kept in
 * a static TempFolder. Every helper reuses the connection set's one query: it closes the query,
 * sets the SQL, runs it, closes it again where needed and commits. That way each call ends its own
 * transaction and sees the changes of the calls before it. Results come back as text, with cells
 * joined by "|" and NULL written as "NULL".
 */
#include "SchemaDb.h"

#include "db/PreparedSchema.h"
#include "db/SchemaProbe.h"
#include "db/StatementAccess.h"
#include "db/uDataModule.h"

#include <QDir>
#include <QFile>
#include <map>

namespace orkal::testing {

namespace {

// Going through DatabaseSettings builds the same connection parameters the application uses.
platform::FbConnectParams Params(const QString& path) {
    db::DatabaseSettings settings;
    settings.address = path;
    return settings.ConnectParams();
}

// Empty only creates the file. Prepared adds CreatePreparedSchema. Current connects through the
// data module, which fills the new database. A failed Connect is rethrown as DbError carrying its
// message.
QString BuildTemplate(Layout layout, const QString& path) {
    switch (layout) {
    case Layout::Empty:
        db::TDataModule1::CreateDatabase(Params(path));
        break;
    case Layout::Prepared: {
        db::TDataModule1::CreateDatabase(Params(path));
        platform::FbDatabase database(Params(path));
        database.Connect();
        db::CreatePreparedSchema(database);
        break;
    }
    case Layout::Current: {
        db::DatabaseSettings settings;
        settings.address = path;
        db::TDataModule1 module(settings);
        QString error;
        if (!module.Connect(&error))
            throw platform::DbError(error);
        break;
    }
    }
    return path;
}

// The static map builds each layout's template on first use, and every later call returns the
// cached path.
const QString& Template(Layout layout) {
    static TempFolder folder;
    static std::map<Layout, QString> paths;
    auto it = paths.find(layout);
    if (it == paths.end())
        it = paths
                 .emplace(layout,
                          BuildTemplate(layout, folder.File(QString("template%1.fdb").arg(int(layout)))))
                 .first;
    return it->second;
}

} // namespace

SchemaDb::SchemaDb(Layout layout) {
    m_path = m_tmp.File("test.fdb");
    // Copying the template gives each test a fresh database. The owner read and write permission
    // keeps the copy writable.
    QFile::copy(Template(layout), m_path);
    QFile(m_path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    m_set = std::make_unique<db::ConnectionSet>();
    m_set->SetParams(Params(m_path));
    m_set->database.Connect();
}

void SchemaDb::Exec(const QString& sql, const std::vector<platform::DbParam>& params) {
    auto& q = db::StatementAccess::Query(*m_set);
    q.Close();
    q.SetSql(sql);
    q.Execute(params);
    m_set->database.Commit();
}

platform::DbValue SchemaDb::One(const QString& sql, const std::vector<platform::DbParam>& params) {
    auto& q = db::StatementAccess::Query(*m_set);
    q.Close();
    q.SetSql(sql);
    q.Open(params);
    // With no row, an empty DbValue is returned instead of reading a field.
    platform::DbValue v = q.Eof() ? platform::DbValue() : q.Field(0);
    q.Close();
    m_set->database.Commit();
    return v;
}

QStringList SchemaDb::Rows(const QString& sql, const std::vector<platform::DbParam>& params) {
    auto& q = db::StatementAccess::Query(*m_set);
    q.Close();
    q.SetSql(sql);
    QStringList rows;
    // Each row becomes one string, such as "3|NULL" for id 3 with a NULL name.
    for (q.Open(params); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.FieldCount(); ++i)
            cells << (q.Field(i).IsNull() ? QString("NULL") : q.Field(i).AsString());
        rows << cells.join('|');
    }
    q.Close();
    m_set->database.Commit();
    return rows;
}

QString SchemaDb::Call(const QString& sql, const std::vector<platform::DbParam>& params) {
    auto& q = db::StatementAccess::Query(*m_set);
    q.Close();
    q.SetSql(sql);
    // The output fields are read right after Execute, with no Open, and are joined into one line.
    q.Execute(params);
    QStringList cells;
    for (int i = 0; i < q.FieldCount(); ++i)
        cells << (q.Field(i).IsNull() ? QString("NULL") : q.Field(i).AsString());
    q.Close();
    m_set->database.Commit();
    return cells.join('|');
}

bool SchemaDb::HasTable(const QString& name) {
    const bool found = db::SchemaProbe(db::StatementAccess::Query(*m_set)).TableExists(name);
    m_set->database.Commit();
    return found;
}

bool SchemaDb::HasColumn(const QString& table, const QString& column) {
    const bool found = db::SchemaProbe(db::StatementAccess::Query(*m_set)).ColumnExists(table, column);
    m_set->database.Commit();
    return found;
}

bool SchemaDb::HasProcedure(const QString& name) {
    const bool found = db::SchemaProbe(db::StatementAccess::Query(*m_set)).ProcedureExists(name);
    m_set->database.Commit();
    return found;
}

} // namespace orkal::testing
