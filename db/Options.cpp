#include "db/Options.h"

#include "db/OptionNames.h"
#include "db/SchemaProbe.h"
#include "db/StatementAccess.h"
#include "platform/CodePage1251.h"

namespace orkal::db {

using platform::DbError;

QString TrimBlanksAndControls(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

namespace {

QString WithoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

} // namespace

bool OptionsStore::FitsNameColumn(const QString& key) {
    if (!m_nameWidth) {
        const SchemaProbe::ColumnType type =
            SchemaProbe(StatementAccess::Query(m_set)).TypeOf("OPTIONS", "OPTION_NAME");
        if (type.fieldType == 0)
            return true; // no table yet: the lookup itself reports that
        m_nameWidth = type.length;
    }
    // Width in characters of code page 1251, one byte each. Text outside the code page is
    // refused by the lookup with its own message.
    const auto bytes = platform::ToCp1251(key);
    return !bytes || bytes->size() <= *m_nameWidth;
}

int OptionsStore::ValueWidth() {
    const SchemaProbe::ColumnType type =
        SchemaProbe(StatementAccess::Query(m_set)).TypeOf("OPTIONS", "OPTION_VALUE");
    return type.length;
}

bool OptionsStore::Exists(const QString& key) {
    auto& q = StatementAccess::Query(m_set);
    q.Close();
    q.SetSql("SELECT * FROM OPTIONS WHERE UPPER(OPTION_NAME) = ?");
    q.Open({key});
    const bool exists = !q.Eof();
    q.Close();
    return exists;
}

QString OptionsStore::GetOption(const QString& name) {
    const QString key = OptionLookupKey(name);
    if (!FitsNameColumn(key))
        return {};
    auto& q = StatementAccess::Query(m_set);
    q.Close();
    q.SetSql("SELECT * FROM OPTIONS WHERE UPPER(OPTION_NAME) = ?");
    q.Open({key});
    const QString value = q.Eof() ? QString() : q.Field("OPTION_VALUE").AsString();
    q.Close();
    return TrimBlanksAndControls(value);
}

QString OptionsStore::GetOptionOrDefault(const QString& name) {
    const QString value = GetOption(name);
    return value.isEmpty() ? OptionDefault(name) : value;
}

void OptionsStore::WriteOption(const QString& name, const QString& value) {
    auto& q = StatementAccess::Query(m_set);
    // The store's own trim rule: a value of no-break spaces is a value, not a blank.
    const bool empty = TrimBlanksAndControls(value).isEmpty();
    const QString key = OptionLookupKey(name);
    // A name wider than the column has no row; writing it fails in the insert below.
    const bool exists = FitsNameColumn(key) && Exists(key);
    q.Close();
    if (exists) {
        // The lookup ignores letter case, the change matches the name exactly as given.
        const QString exactName = WithoutTrailingBlanks(name);
        if (!empty) {
            q.SetSql("UPDATE OPTIONS SET OPTION_VALUE = ? WHERE OPTION_NAME = ?");
            q.Execute({value, exactName});
        } else {
            q.SetSql("DELETE FROM OPTIONS WHERE OPTION_NAME = ?");
            q.Execute({exactName});
        }
    } else if (!empty) {
        q.SetSql("INSERT INTO OPTIONS (OPTION_NAME, OPTION_VALUE) VALUES (?, ?)");
        q.Execute({name, value});
    }
    q.Close();
}

bool OptionsStore::SetOption(const QString& name, const QString& value) {
    try {
        WriteOption(name, value);
        m_set.database.Commit();
        return true;
    } catch (const DbError&) {
        StatementAccess::Query(m_set).Close();
        m_set.database.RollbackQuietly();
        return false;
    }
}

} // namespace orkal::db
