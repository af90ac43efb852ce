/*
 * Keeps the goods cheque tables. FillGoodsCheque clears GOODSCHECK with GOODSCHECK_EDIT mode 1,
 * then writes each line with mode 2 on the shared statement from StatementAccess, and names the
 * phase that failed. The readers and the two number functions run their SQL through Guarded.
 * TakeGoodsChequeNumber reads and advances the running number in one UPDATE … RETURNING statement.
 * StoreGoodsChequeNumber then writes the number onto the receipt's document row.
 */
#include "db/GoodsChequeStore.h"

#include "db/StatementAccess.h"

namespace orkal::db {

using platform::DbError;

ChequeFill FillGoodsCheque(ConnectionSet& main, const std::vector<GoodsChequeLine>& lines) {
    platform::FbQuery& q = StatementAccess::Query(main);
    try {
        // The statement comes from the connection set and is shared, so it is closed before it
        // gets new SQL.
        q.Close();
        q.SetSql("EXECUTE PROCEDURE GOODSCHECK_EDIT(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        q.Execute();
        // The clear is committed before any line is written, so a later failure cannot bring the
        // old lines back.
        main.database.CommitRetaining();
    } catch (const DbError&) {
        q.Close();
        RollBack(main);
        return ChequeFill::ClearFailed;
    }
    try {
        // Prepared once and executed for each line: number and code go to the second and third
        // arguments, name, price, sum and quantity to the fifth to eighth, and the fourth and
        // ninth stay NULL.
        q.SetSql("EXECUTE PROCEDURE GOODSCHECK_EDIT(2, ?, ?, NULL, ?, ?, ?, ?, NULL)");
        for (const GoodsChequeLine& l : lines) {
            q.Execute({l.number, l.code, l.name, l.price, l.sum, l.quantity});
            // Each line is committed at once, so a rollback after a failing line undoes only that
            // line; the earlier lines stay in GOODSCHECK.
            main.database.CommitRetaining();
        }
    } catch (const DbError&) {
        q.Close();
        RollBack(main);
        return ChequeFill::FillFailed;
    }
    return ChequeFill::Done;
}

QList<QStringList> GoodsChequeRows(ConnectionSet& set, QStringList* columns) {
    return Guarded(set, [&](platform::FbQuery& q) {
        q.SetSql("SELECT * FROM GOODSCHECK ORDER BY NUMPOS");
        q.Open();
        // A null pointer skips the column names and only the rows are returned.
        if (columns)
            *columns = q.FieldNames();
        QList<QStringList> rows;
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            // SELECT * fixes the columns, so each row holds every field as text in table order.
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Field(i).AsString();
            rows << row;
        }
        return rows;
    });
}

GoodsChequeSettings ReadGoodsChequeSettings(ConnectionSet& set) {
    return Guarded(set, [](platform::FbQuery& q) {
        q.SetSql("SELECT HEAD_ROW1, HEAD_ROW2, HEAD_ROW3, HEAD_ADDRESS, GC_NUMBERPREF, GC_NUMBER "
                 "FROM GOODSCHECK_SETTINGS");
        q.Open();
        GoodsChequeSettings s;
        // With no settings row, exists stays false and number stays 0.
        if (q.Eof())
            return s;
        s.exists = true;
        s.row1 = q.Field("HEAD_ROW1").AsString();
        s.row2 = q.Field("HEAD_ROW2").AsString();
        s.row3 = q.Field("HEAD_ROW3").AsString();
        s.address = q.Field("HEAD_ADDRESS").AsString();
        s.prefix = q.Field("GC_NUMBERPREF").AsString();
        s.number = q.Field("GC_NUMBER").AsInt();
        return s;
    });
}

std::optional<DocumentCheque> ReadDocumentCheque(ConnectionSet& set, int documentId) {
    return Guarded(set, [&](platform::FbQuery& q) -> std::optional<DocumentCheque> {
        q.SetSql("SELECT DOC_GC_NUMBER, DOC_GC_PREFNUMBER, DOC_DATE_D FROM DOCUMENTS WHERE DOC_ID = ?");
        q.Open({documentId});
        if (q.Eof())
            return std::nullopt;
        return DocumentCheque{q.Field("DOC_GC_NUMBER").AsInt(), q.Field("DOC_GC_PREFNUMBER").AsString(),
                              q.Field("DOC_DATE_D").AsDate()};
    });
}

std::optional<int> TakeGoodsChequeNumber(ConnectionSet& main) {
    return Guarded(main, [&](platform::FbQuery& q) -> std::optional<int> {
        // RETURNING OLD hands back the value before the increment, with a NULL read as 0. Stored
        // 41 returns 41 and leaves 42. A NULL column returns 0 and leaves 1.
        q.SetSql("UPDATE GOODSCHECK_SETTINGS SET GC_NUMBER = COALESCE(GC_NUMBER, 0) + 1 "
                 "RETURNING COALESCE(OLD.GC_NUMBER, 0)");
        q.Open();
        const std::optional<int> number = q.Eof() ? std::nullopt : std::optional<int>(q.Field(0).AsInt());
        q.Close();
        main.database.CommitRetaining();
        return number;
    });
}

void StoreGoodsChequeNumber(ConnectionSet& main, int documentId, int number, const QString& prefix) {
    Guarded(main, [&](platform::FbQuery& q) {
        q.SetSql("UPDATE DOCUMENTS SET DOC_GC_NUMBER = ?, DOC_GC_PREFNUMBER = ? WHERE DOC_ID = ?");
        // The prefix is stored trimmed.
        q.Execute({number, prefix.trimmed(), documentId});
        main.database.CommitRetaining();
        return 0;
    });
}

} // namespace orkal::db
