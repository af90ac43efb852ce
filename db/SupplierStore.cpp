/*
 * Reads and writes the SUPPLIERS table for the counterparty editor. Every read selects kColumns
 * plus a computed SU_NAME, which ReadRow maps into a SupplierRecord. All work runs on the set's
 * shared statement and commits retaining. Guarded closes the statement and rolls back on a
 * database error, while AddSupplier does this by hand so it can report which of its two statements
 * failed.
 */
#include "db/SupplierStore.h"

#include "db/ReceiptSearchStore.h"
#include "db/StatementAccess.h"

namespace orkal::db {

using platform::DbParam;

namespace {

// The ESCAPE clauses name this character, so the escaped pattern must be read with it.
constexpr QChar kLikeEscape(u'¤');

// This ends with a comma so that a shown-name expression and " AS SU_NAME" complete the select
// list.
const char* const kColumns =
    "SELECT SU_ID, SU_NAMEFULL, SU_NAMESHORT, SU_INN, SU_CONTACTS, SU_PERSON, SU_WORK, "
    "SU_SUPPLIER, SU_BUYER, ";

// The shown name: the chosen one, or the other when the chosen one is empty.
QString ShownName(bool fullNames) {
    // A full name of "  " with the short name "ABC": TRIM gives '', NULLIF gives NULL, and
    // COALESCE gives "ABC".
    return fullNames ? "COALESCE(NULLIF(TRIM(SU_NAMEFULL), ''), SU_NAMESHORT)"
                     : "COALESCE(NULLIF(TRIM(SU_NAMESHORT), ''), SU_NAMEFULL)";
}

QString Text(const platform::FbQuery& q, const char* column) {
    const platform::DbValue& v = q.Field(column);
    return v.IsNull() ? QString() : v.AsString();
}

// NULL and any value other than 1 both count as off, so an SU_WORK of 2 reads as inactive.
bool IsOne(const platform::FbQuery& q, const char* column) {
    const platform::DbValue& v = q.Field(column);
    return !v.IsNull() && v.AsInt() == 1;
}

SupplierRecord ReadRow(const platform::FbQuery& q) {
    SupplierRecord r;
    r.id = q.Field("SU_ID").AsInt();
    r.nameFull = Text(q, "SU_NAMEFULL");
    r.nameShort = Text(q, "SU_NAMESHORT");
    r.inn = Text(q, "SU_INN");
    r.contacts = Text(q, "SU_CONTACTS");
    r.person = Text(q, "SU_PERSON");
    r.active = IsOne(q, "SU_WORK");
    r.supplier = IsOne(q, "SU_SUPPLIER");
    r.buyer = IsOne(q, "SU_BUYER");
    r.shownName = Text(q, "SU_NAME");
    return r;
}

// Every branch starts with WHERE, so callers add their conditions with AND; COALESCE lets NULL
// roles count as none.
QString RoleCondition(const SupplierFilter& f) {
    if (f.suppliers && f.buyers)
        return "WHERE (SU_SUPPLIER=1 OR SU_BUYER=1) ";
    if (f.suppliers)
        return "WHERE (SU_SUPPLIER=1) ";
    if (f.buyers)
        return "WHERE (SU_BUYER=1) ";
    return "WHERE (NOT(COALESCE(SU_SUPPLIER,0)=1) AND NOT(COALESCE(SU_BUYER,0)=1)) ";
}

// An off role becomes NULL when adding and 0 when changing; IsOne and RoleCondition treat both as
// off.
DbParam Role(bool on, bool nullWhenOff) {
    if (on)
        return 1;
    return nullWhenOff ? DbParam(nullptr) : DbParam(0);
}

} // namespace

std::vector<SupplierRecord> ListSuppliers(ConnectionSet& set, const SupplierFilter& f) {
    // The same expression is used for selecting, searching and ordering, so the search and the
    // order follow the name the list shows.
    const QString shown = ShownName(f.fullNames);
    QString sql = kColumns + shown + " AS SU_NAME FROM SUPPLIERS " + RoleCondition(f);
    std::vector<DbParam> params;
    if (f.activeOnly)
        sql += "AND (SU_WORK=1) ";
    // Both sides are upper-cased, so typing "ооо" searches for "%ООО%".
    if (const QString name = f.name.trimmed(); !name.isEmpty()) {
        sql += QString("AND (UPPER(%1) LIKE ? ESCAPE '%2') ").arg(shown).arg(kLikeEscape);
        params.emplace_back("%" + EscapeLikePattern(name.toUpper()) + "%");
    }
    if (const QString inn = f.inn.trimmed(); !inn.isEmpty()) {
        sql += QString("AND (SU_INN LIKE ? ESCAPE '%1') ").arg(kLikeEscape);
        params.emplace_back("%" + EscapeLikePattern(inn) + "%");
    }
    sql += "ORDER BY " + shown + " COLLATE PXW_CYRL, SU_ID";
    // The parameters are bound in the order they were appended: the name first, then the INN,
    // matching the placeholders.
    return Guarded(set, [&](platform::FbQuery& q) {
        q.SetSql(sql);
        std::vector<SupplierRecord> rows;
        for (q.Open(params); !q.Eof(); q.Next())
            rows.push_back(ReadRow(q));
        return rows;
    });
}

std::optional<SupplierRecord> ReadSupplier(ConnectionSet& set, int id) {
    return Guarded(set, [&](platform::FbQuery& q) -> std::optional<SupplierRecord> {
        // The full name is always preferred here, whatever the list showed.
        q.SetSql(kColumns + ShownName(true) + " AS SU_NAME FROM SUPPLIERS WHERE SU_ID = ?");
        q.Open({id});
        if (q.Eof())
            return std::nullopt;
        return ReadRow(q);
    });
}

int AddSupplier(ConnectionSet& set, const SupplierRecord& r) {
    platform::FbQuery& q = StatementAccess::Query(set);
    // The step stays at Procedure until the procedure has returned the new id.
    SupplierWriteError::Step step = SupplierWriteError::Procedure;
    try {
        q.Close();
        q.SetSql("EXECUTE PROCEDURE SUPPLIERS_EDIT(1, NULL, ?, ?, ?, ?, ?, ?)");
        q.Execute({r.nameFull, r.nameShort, r.inn, r.contacts, r.person, r.active ? 1 : 0});
        const int id = q.Field("O_SID").AsInt();
        q.Close();
        step = SupplierWriteError::Roles;
        q.SetSql("UPDATE SUPPLIERS SET SU_SUPPLIER = ?, SU_BUYER = ? WHERE SU_ID = ?");
        q.Execute({Role(r.supplier, true), Role(r.buyer, true), id});
        q.Close();
        // The commit comes only after the roles are written, so a failed UPDATE also undoes the
        // inserted row.
        set.database.CommitRetaining();
        return id;
    } catch (const platform::DbError& e) {
        q.Close();
        RollBack(set);
        throw SupplierWriteError(step, e.Message());
    }
}

void ChangeSupplier(ConnectionSet& set, const SupplierRecord& r) {
    Guarded(set, [&](platform::FbQuery& q) {
        q.SetSql("UPDATE SUPPLIERS SET SU_NAMEFULL = ?, SU_NAMESHORT = ?, SU_INN = ?, SU_CONTACTS = ?, "
                 "SU_PERSON = ?, SU_WORK = ?, SU_SUPPLIER = ?, SU_BUYER = ? WHERE SU_ID = ?");
        q.Execute({r.nameFull, r.nameShort, r.inn, r.contacts, r.person, r.active ? 1 : 0,
                   Role(r.supplier, false), Role(r.buyer, false), r.id});
        q.Close();
        set.database.CommitRetaining();
        // Guarded returns whatever the work returns; this value is discarded.
        return 0;
    });
}

bool SupplierIsUsed(ConnectionSet& set, int id) {
    return Guarded(set, [&](platform::FbQuery& q) {
        // RDB$DATABASE holds one row, so the query yields a row only when the supplier is used.
        q.SetSql("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM PORTIONS WHERE P_SUPPLIER_ID = ?)");
        q.Open({id});
        return !q.Eof();
    });
}

bool DeleteSupplier(ConnectionSet& set, int id) {
    return Guarded(set, [&](platform::FbQuery& q) {
        // The check is part of the statement that deletes.
        q.SetSql("DELETE FROM SUPPLIERS WHERE SU_ID = ? AND NOT EXISTS (SELECT 1 FROM PORTIONS WHERE "
                 "P_SUPPLIER_ID = SUPPLIERS.SU_ID)");
        q.Execute({id});
        const int deleted = q.RowsAffected();
        q.Close();
        set.database.CommitRetaining();
        if (deleted > 0)
            return true;
        // Nothing was deleted: the row is either used and so kept, or already absent. The nested
        // call runs on the same shared statement.
        return !SupplierIsUsed(set, id); // gone already: nothing kept
    });
}

} // namespace orkal::db
