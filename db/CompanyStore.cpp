/*
 * Reads and writes the single COMPANY_INFO row through the connection's shared query inside
 * Guarded, committing retaining after each call.
 */
#include "db/CompanyStore.h"

#include "db/StatementAccess.h"

namespace orkal::db {

namespace {

// A NULL column reads as an empty text, so a half-filled row still gives a complete CompanyInfo.
QString Text(const platform::FbQuery& q, const char* column) {
    const platform::DbValue& v = q.Field(column);
    return v.IsNull() ? QString() : v.AsString();
}

} // namespace

CompanyInfo ReadCompanyInfo(ConnectionSet& main) {
    return Guarded(main, [&](platform::FbQuery& q) {
        q.SetSql("SELECT COMPANY_NAME, COMPANY_FULLNAME, COMPANY_INN, BOSS_POST, BOSS_FIO, SALESPOINT_INFO, "
                 "COMPANY_OGRN, COMPANY_TEL FROM COMPANY_INFO");
        q.Open();
        CompanyInfo info;
        // Only the first row is read; with no row, every field stays empty.
        if (!q.Eof())
            info = {Text(q, "COMPANY_NAME"), Text(q, "COMPANY_FULLNAME"), Text(q, "COMPANY_INN"),
                    Text(q, "BOSS_POST"),    Text(q, "BOSS_FIO"),         Text(q, "SALESPOINT_INFO"),
                    Text(q, "COMPANY_OGRN"), Text(q, "COMPANY_TEL")};
        q.Close();
        main.database.CommitRetaining();
        return info;
    });
}

void WriteCompanyInfo(ConnectionSet& main, const CompanyInfo& info) {
    Guarded(main, [&](platform::FbQuery& q) {
        q.SetSql("EXECUTE PROCEDURE COMPANY_EDIT_PROC(?, ?, ?, ?, ?, ?)");
        q.Execute({info.name, info.fullName, info.inn, info.bossPost, info.bossFio, info.salesPointInfo});
        q.Close();
        // The procedure knows only its six columns; the row it has just written takes the other two.
        q.SetSql("UPDATE COMPANY_INFO SET COMPANY_OGRN = ?, COMPANY_TEL = ?");
        q.Execute({info.ogrn, info.phone});
        q.Close();
        // One commit covers both statements, so the procedure's six columns and the two extra ones
        // change together.
        main.database.CommitRetaining();
        return 0;
    });
}

} // namespace orkal::db
