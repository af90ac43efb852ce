/*
 * Reads and writes the cashier rows of USERS, running each query through Guarded with a statement
 * from the connection set. The readers share one column list and one row mapper and differ only in
 * the WHERE clause. The writers call USERS_IO_PROC or a direct UPDATE and commit retaining inside
 * the same guarded callback, so a failing commit is handled like a failing statement.
 */
#include "db/UserStore.h"

#include "db/StatementAccess.h"
#include "platform/CodePage1251.h"

namespace orkal::db {

namespace {

// The longest name and card code a lookup will send; longer text is not queried and finds nothing.
constexpr int kNameWidth = 50;
constexpr int kCardWidth = 50;
// Ends with a space so that a WHERE clause can be appended directly.
constexpr const char* kColumns =
    "SELECT USER_ID, USER_FIO, USER_INN, USER_POST, USER_PASSWORD, USER_BARCODE, USER_RIGHTS FROM USERS ";
// The IS NULL branch keeps rows with no name, which the bare TRIM comparison would drop as
// unknown.
constexpr const char* kNotService = "(USER_FIO IS NULL OR TRIM(USER_FIO) <> 'ZEPTO')";
// The rights text is trimmed and upper-cased before comparison, so surrounding spaces and letter
// case do not matter.
constexpr const char* kAdministratorRights = "UPPER(TRIM(USER_RIGHTS)) IN ('АДМИН', '1')";

// Counts QString UTF-16 units against the width; text with any character outside code page 1251 is
// rejected too.
bool CanBeStored(const QString& text, int width) {
    return text.size() <= width && platform::ToCp1251(text).has_value();
}

UserRecord ReadRecord(const platform::FbQuery& q) {
    UserRecord r;
    r.id = q.Field("USER_ID").AsInt();
    r.fio = q.Field("USER_FIO").AsString();
    r.inn = q.Field("USER_INN").AsString();
    r.post = q.Field("USER_POST").AsString();
    r.password = q.Field("USER_PASSWORD").AsString();
    r.barcode = q.Field("USER_BARCODE").AsString();
    r.rights = q.Field("USER_RIGHTS").AsString();
    return r;
}

std::vector<UserRecord> ReadRecords(ConnectionSet& set, const QString& sql,
                                    const std::vector<platform::DbParam>& params) {
    return Guarded(set, [&](platform::FbQuery& q) {
        std::vector<UserRecord> rows;
        q.SetSql(sql);
        // Opens with the bound parameters and collects every row; no match gives an empty vector.
        for (q.Open(params); !q.Eof(); q.Next())
            rows.push_back(ReadRecord(q));
        return rows;
    });
}

// Keeps only the first row; for the card lookup, ORDER BY USER_ID makes that the lowest id when
// several rows share a code.
std::optional<UserRecord> First(std::vector<UserRecord> rows) {
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

} // namespace

std::vector<UserRecord> ReadUserList(ConnectionSet& set) {
    return ReadRecords(
        set, QString(kColumns) + "WHERE " + kNotService + " ORDER BY USER_FIO COLLATE PXW_CYRL", {});
}

std::vector<UserRecord> ReadUsersByName(ConnectionSet& set, const QString& name) {
    if (!CanBeStored(name, kNameWidth))
        return {};
    return ReadRecords(set, QString(kColumns) + "WHERE USER_FIO = ? ORDER BY USER_ID", {name});
}

std::optional<UserRecord> ReadUserById(ConnectionSet& set, int id) {
    return First(ReadRecords(set, QString(kColumns) + "WHERE USER_ID = ?", {id}));
}

std::optional<UserRecord> ReadUserByCard(ConnectionSet& set, const QString& code) {
    // An empty code returns nothing rather than matching rows whose card is empty.
    if (code.isEmpty() || !CanBeStored(code, kCardWidth))
        return std::nullopt;
    return First(ReadRecords(set, QString(kColumns) + "WHERE USER_BARCODE = ? ORDER BY USER_ID", {code}));
}

bool AdministratorExists(ConnectionSet& set) {
    return Guarded(set, [](platform::FbQuery& q) {
        q.SetSql(QString("SELECT FIRST 1 USER_ID FROM USERS WHERE ") + kAdministratorRights);
        q.Open();
        return !q.Eof();
    });
}

int SaveUser(ConnectionSet& set, int id, const UserFields& fields,
             const std::optional<QString>& storedPassword) {
    const int userId = Guarded(set, [&](platform::FbQuery& q) {
        q.SetSql("EXECUTE PROCEDURE USERS_IO_PROC(?, ?, ?, ?, ?, ?, ?, ?)");
        // Procedure mode 1 adds a row when id is 0 and mode 2 changes one; with no password given,
        // a NULL parameter is passed.
        q.Execute({id == 0 ? 1 : 2, id, fields.fio, fields.inn, fields.post,
                   storedPassword ? platform::DbParam(*storedPassword) : platform::DbParam(nullptr),
                   fields.barcode, fields.rights});
        // The new or changed id comes back in O_USER_ID and is read before the commit.
        const int saved = q.Field("O_USER_ID").AsInt();
        set.database.CommitRetaining();
        return saved;
    });
    return userId;
}

void DeleteUser(ConnectionSet& set, int id) {
    Guarded(set, [&](platform::FbQuery& q) {
        // Mode 3 deletes; the other fields are passed as NULL.
        q.SetSql("EXECUTE PROCEDURE USERS_IO_PROC(3, ?, NULL, NULL, NULL, NULL, NULL, NULL)");
        q.Execute({id});
        set.database.CommitRetaining();
        return 0;
    });
}

bool ReplacePlainPassword(ConnectionSet& set, int id, const QString& plain, const QString& stored) {
    const int changed = Guarded(set, [&](platform::FbQuery& q) {
        // Matching on the old plain text makes the swap conditional: if the password changed
        // meanwhile, no row matches and the result is false.
        q.SetSql("UPDATE USERS SET USER_PASSWORD = ? WHERE USER_ID = ? AND USER_PASSWORD = ?");
        q.Execute({stored, id, plain});
        const int rows = q.RowsAffected();
        set.database.CommitRetaining();
        return rows;
    });
    return changed > 0;
}

} // namespace orkal::db
