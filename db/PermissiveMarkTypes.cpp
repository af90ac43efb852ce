/*
 * Reads the permissive-mode mark type codes, keeping only byte values. Any database error closes
 * the query and rolls back, and no value is returned.
 */
#include "db/PermissiveMarkTypes.h"

#include "db/StatementAccess.h"

namespace orkal::db {

std::optional<std::vector<int>> ReadPermissiveMarkTypes(ConnectionSet& main) {
    auto& q = StatementAccess::Query(main);
    try {
        q.Close();
        q.SetSql("SELECT * FROM MARKTYPERRUSED");
        std::vector<int> codes;
        for (q.Open(); !q.Eof(); q.Next()) {
            const int code = q.Field("MARKTYPECODE").AsInt();
            if (code >= 0 && code <= 255)
                codes.push_back(code);
        }
        q.Close();
        return codes;
    } catch (const platform::DbError&) {
        q.Close();
        try {
            // A retaining rollback keeps the transaction's context. If that fails too, the quiet
            // rollback ends the transaction.
            main.database.RollbackRetaining();
        } catch (const platform::DbError&) {
            main.database.RollbackQuietly();
        }
        return std::nullopt;
    }
}

} // namespace orkal::db
