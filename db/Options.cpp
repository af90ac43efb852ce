#include "db/Options.h"

#include "db/OptionNames.h"
#include "db/StatementAccess.h"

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

// Locale-aware upper casing folds Cyrillic names too.
QString LookupKey(const QString& name) {
    return name.toUpper();
}

} // namespace

QString OptionsStore::GetOption(const QString& name) {
    auto& q = StatementAccess::Query(m_set);
    q.Close();
    q.SetSql("SELECT * FROM OPTIONS WHERE UPPER(OPTION_NAME) = ?");
    q.Open({LookupKey(name)});
    const QString value = q.Eof() ? QString() : q.Field("OPTION_VALUE").AsString();
    q.Close();
    return TrimBlanksAndControls(value);
}

QString OptionsStore::GetOptionOrDefault(const QString& name) {
    const QString value = GetOption(name);
    return value.isEmpty() ? OptionDefault(name) : value;
}

bool OptionsStore::SetOption(const QString& name, const QString& value) {
    auto& q = StatementAccess::Query(m_set);
    const bool empty = value.trimmed().isEmpty();
    try {
        q.Close();
        q.SetSql("SELECT * FROM OPTIONS WHERE UPPER(OPTION_NAME) = ?");
        q.Open({LookupKey(name)});
        const bool exists = !q.Eof();
        q.Close();
        if (exists) {
            // The lookup ignores letter case, the change matches the name exactly as given.
            if (!empty) {
                q.SetSql("UPDATE OPTIONS SET OPTION_VALUE = ? WHERE OPTION_NAME = ?");
                q.Execute({value, name});
            } else {
                q.SetSql("DELETE FROM OPTIONS WHERE OPTION_NAME = ?");
                q.Execute({name});
            }
        } else if (!empty) {
            q.SetSql("INSERT INTO OPTIONS (OPTION_NAME, OPTION_VALUE) VALUES (?, ?)");
            q.Execute({name, value});
        }
        m_set.database.Commit();
        return true;
    } catch (const DbError&) {
        q.Close();
        m_set.database.RollbackQuietly();
        return false;
    }
}

} // namespace orkal::db
