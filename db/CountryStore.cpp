/*
 * Reads the COUNTRIES list with a plain SELECT and makes every change through the BARCODE_IO_PROC
 * procedure, whose behaviour is chosen by the mode number. Each call runs inside Guarded and
 * commits retaining on success.
 */
#include "db/CountryStore.h"

#include "db/StatementAccess.h"

namespace orkal::db {

namespace {

// BARCODE_IO_PROC serves barcodes and countries; these are its country modes.
enum CountryMode { kAdd = 4, kChange = 5, kDelete = 6 };

// Parameters go in the order mode, id, name, code, and a delete sends NULL for both texts. The
// procedure's O_RETURNPARAM1 is returned; AddCountry passes it on as the new id, and the other two
// callers drop it.
int CallProcedure(ConnectionSet& set, CountryMode mode, int id, const QString& code, const QString& name) {
    return Guarded(set, [&](platform::FbQuery& q) {
        q.SetSql("EXECUTE PROCEDURE BARCODE_IO_PROC(?, ?, ?, ?)");
        const bool withText = mode != kDelete;
        q.Execute({int(mode), id, withText ? platform::DbParam(name) : platform::DbParam(nullptr),
                   withText ? platform::DbParam(code) : platform::DbParam(nullptr)});
        const int result = q.Field("O_RETURNPARAM1").AsInt();
        set.database.CommitRetaining();
        return result;
    });
}

} // namespace

std::vector<CountryRecord> ReadCountryList(ConnectionSet& set) {
    return Guarded(set, [](platform::FbQuery& q) {
        std::vector<CountryRecord> rows;
        q.SetSql("SELECT COUNTRY_ID_RECORD, COUNTRY_CODE, COUNTRY_NAME FROM COUNTRIES "
                 "ORDER BY COUNTRY_NAME COLLATE PXW_CYRL");
        for (q.Open(); !q.Eof(); q.Next())
            rows.push_back({q.Field("COUNTRY_ID_RECORD").AsInt(), q.Field("COUNTRY_CODE").AsString(),
                            q.Field("COUNTRY_NAME").AsString()});
        return rows;
    });
}

int AddCountry(ConnectionSet& set, const QString& code, const QString& name) {
    // Id 0, because the row does not exist yet.
    return CallProcedure(set, kAdd, 0, code, name);
}

void ChangeCountry(ConnectionSet& set, int id, const QString& code, const QString& name) {
    CallProcedure(set, kChange, id, code, name);
}

void DeleteCountry(ConnectionSet& set, int id) {
    CallProcedure(set, kDelete, id, {}, {});
}

} // namespace orkal::db
