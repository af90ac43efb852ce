/*
 * Reads and writes what the goods editor shows and changes: goods list rows, barcodes, groups and
 * their tree, group-wide field changes, weight-barcode prefixes, used mark types and country
 * names. Reads go through Guarded. Writes take the connection set's shared statement, commit
 * retaining on success, and on DbError close it, roll back and report through a bool or a result
 * enum. ApplyGroupWideChange is the exception and rethrows. SaveGood and SaveWeightPrefixes keep a
 * step variable that moves on as each phase succeeds, so the result names the phase that failed.
 * Most writes call stored procedures, with a mode number as their first argument.
 */
#include "db/GoodsEditorStore.h"

#include "db/CodeTables.h"
#include "db/GoodsLookup.h"
#include "db/StatementAccess.h"

#include <QStringList>
#include <algorithm>
#include <unordered_map>

namespace orkal::db {

using platform::DbError;
using platform::DbParam;
using platform::FbQuery;

namespace {

QString ListColumns() {
    // GOOD_EDIZM1 repeats the unit text only when GOOD_EDIZM_FFD is one of the valid unit numbers,
    // otherwise it is empty. The left join keeps goods without a country, and the trailing space
    // lets callers append their WHERE.
    return QString("SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_EDIZM_FFD, GOOD_EDIZM, "
                   "CASE WHEN (GOOD_EDIZM_FFD IN (%1)) THEN GOOD_EDIZM ELSE '' END GOOD_EDIZM1, GOOD_NALOG, "
                   "GOOD_PARENTGROUP, GOOD_COUNTRY_CODE, GOOD_MARKTYPE, GOOD_PACKCOUNT, COUNTRY_NAME "
                   "FROM GOODS LEFT JOIN COUNTRIES ON GOOD_COUNTRY_CODE = COUNTRY_CODE ")
        .arg(ValidUnitNumbersSql());
}

// The IN list of ReadGoodListRows always has exactly this many markers, so its statement is
// prepared once for all batches.
constexpr int kRowsBatch = 50;
// Goods changed by one statement of a group-wide change: small enough for the progress to move
// every fraction of a second, large enough that statements cost little beside the rows.
constexpr std::size_t kGroupWideBlock = 5000;

// NULLs are mapped: a missing FFD unit becomes -1, and a missing parent group, mark type or pack
// count becomes 0.
GoodListRow ReadListRow(const FbQuery& q) {
    GoodListRow r;
    r.id = q.Field("GOOD_ID").AsInt();
    r.name = q.Field("GOOD_NAME").AsString();
    r.price = q.Field("GOOD_PRICE").AsString();
    r.weightFlag = q.Field("GOOD_W").AsString();
    r.kind = q.Field("GOOD_TYPE").AsString();
    r.unit = q.Field("GOOD_EDIZM_FFD").IsNull() ? -1 : q.Field("GOOD_EDIZM_FFD").AsInt();
    r.unitText = q.Field("GOOD_EDIZM").AsString();
    r.unitShown = q.Field("GOOD_EDIZM1").AsString();
    r.vat = q.Field("GOOD_NALOG").AsString();
    r.parentGroup = q.Field("GOOD_PARENTGROUP").IsNull() ? 0 : q.Field("GOOD_PARENTGROUP").AsInt();
    r.countryCode = q.Field("GOOD_COUNTRY_CODE").AsString();
    r.countryName = q.Field("COUNTRY_NAME").AsString();
    r.markType = q.Field("GOOD_MARKTYPE").IsNull() ? 0 : q.Field("GOOD_MARKTYPE").AsInt();
    r.packCount = q.Field("GOOD_PACKCOUNT").IsNull() ? 0 : q.Field("GOOD_PACKCOUNT").AsInt();
    return r;
}

// Markers(3) gives "?, ?, ?".
QString Markers(int count) {
    QStringList m;
    for (int i = 0; i < count; ++i)
        m << "?";
    return m.join(", ");
}

// Runs the writes in one transaction and commits retaining; false (rolled back) on a failure.
template <class Work> bool WriteAll(ConnectionSet& set, Work&& work) {
    FbQuery& q = StatementAccess::Query(set);
    try {
        q.Close();
        work(q);
        q.Close();
        set.database.CommitRetaining();
        return true;
    } catch (const DbError&) {
        q.Close();
        RollBack(set);
        return false;
    }
}

// Closes first, so a statement left open by an earlier step can take the new SQL.
void Run(FbQuery& q, const QString& sql, const std::vector<DbParam>& params) {
    q.Close();
    q.SetSql(sql);
    q.Execute(params);
}

DbParam Optional(const std::optional<QString>& v) {
    // An empty optional becomes a default-constructed DbParam rather than a value.
    return v ? DbParam(*v) : DbParam();
}

DbParam Optional(const std::optional<int>& v) {
    return v ? DbParam(*v) : DbParam();
}

} // namespace

// Only rows with GOOD_ISGOOD = 1 are found, so group ids and unknown ids are dropped from the
// result. The rest come back in the order of ids, and an id given twice yields its row twice.
std::vector<GoodListRow> ReadGoodListRows(ConnectionSet& set, const std::vector<int>& ids) {
    if (ids.empty())
        return {};
    std::unordered_map<int, GoodListRow> found;
    Guarded(set, [&](FbQuery& q) {
        q.SetSql(ListColumns() + "WHERE GOOD_ISGOOD = 1 AND GOOD_ID IN (" + Markers(kRowsBatch) + ")");
        for (std::size_t from = 0; from < ids.size(); from += kRowsBatch) {
            std::vector<DbParam> params;
            for (int i = 0; i < kRowsBatch; ++i)
                params.emplace_back(ids[std::min(from + std::size_t(i), ids.size() - 1)]);
            for (q.Open(params); !q.Eof(); q.Next()) {
                GoodListRow row = ReadListRow(q);
                // emplace keeps the first row of an id and ignores the same id found again.
                found.emplace(row.id, std::move(row));
            }
            q.Close();
        }
        return 0;
    });
    std::vector<GoodListRow> rows;
    rows.reserve(ids.size());
    for (int id : ids)
        if (auto it = found.find(id); it != found.end())
            rows.push_back(it->second);
    return rows;
}

std::optional<GoodListRow> ReadGoodListRow(ConnectionSet& set, int id) {
    auto rows = ReadGoodListRows(set, {id});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::vector<QString> ReadGoodBarcodes(ConnectionSet& set, int id) {
    return Guarded(set, [&](FbQuery& q) {
        std::vector<QString> codes;
        // Mode 1 reports how many barcodes the good has in O_RECCOUNT, a NULL count reading as
        // none. Mode 2 then fetches them one by one by 1-based position.
        q.SetSql("EXECUTE PROCEDURE BARCODE_RECEIVING_PROC(1, ?, 0)");
        q.Execute({id});
        const int count = q.Field("O_RECCOUNT").IsNull() ? 0 : q.Field("O_RECCOUNT").AsInt();
        q.Close();
        q.SetSql("EXECUTE PROCEDURE BARCODE_RECEIVING_PROC(2, ?, ?)");
        for (int position = 1; position <= count; ++position) {
            q.Execute({id, position});
            // A position whose barcode is NULL adds nothing, so fewer codes than the count can
            // come back.
            if (!q.Field("O_BARCODE").IsNull())
                codes.push_back(q.Field("O_BARCODE").AsString());
            q.Close();
        }
        return codes;
    });
}

std::optional<BarcodeOwner> FindBarcodeOwner(ConnectionSet& set, const QString& barcode, int exceptId) {
    // A code the column cannot hold cannot be stored, so no owner is looked up.
    if (!FitsBarcodeColumn(barcode))
        return std::nullopt;
    return Guarded(set, [&](FbQuery& q) -> std::optional<BarcodeOwner> {
        // The trimmed code narrows by its index; the stored code must still be exactly the one typed.
        q.SetSql("SELECT FIRST 1 GOODS.GOOD_ID AS GID, GOOD_NAME FROM GOODS JOIN GOODS_BARCODE "
                 "ON GOODS.GOOD_ID = GOODS_BARCODE.GOOD_ID "
                 "WHERE TRIM(LEADING '0' FROM GOOD_BARCODE) = ? AND GOOD_BARCODE = ? AND GOODS.GOOD_ID <> ? "
                 "ORDER BY GOODS.GOOD_ID");
        // The trimmed code for the indexed condition, the exact code, and the good to skip,
        // normally the one being edited.
        q.Open({WithoutLeadingZeros(barcode), barcode, exceptId});
        if (q.Eof())
            return std::nullopt;
        return BarcodeOwner{q.Field("GID").AsInt(), q.Field("GOOD_NAME").AsString()};
    });
}

int NextGoodId(ConnectionSet& set) {
    return Guarded(set, [](FbQuery& q) {
        q.SetSql("SELECT MAX(GOOD_ID) MAX_ID FROM GOODS");
        q.Open();
        // The highest code plus one, or 1 for an empty table. It is only read, not reserved.
        return (q.Eof() || q.Field(0).IsNull() ? 0 : q.Field(0).AsInt()) + 1;
    });
}

int NextGroupIdFromProcedure(ConnectionSet& set) {
    return Guarded(set, [&](FbQuery& q) {
        q.SetSql("EXECUTE PROCEDURE MAX_GOOD_ID_PROC");
        q.Execute();
        const int id = q.Field("O_MAX_GOOD_ID").AsInt();
        q.Close();
        // Unlike NextGoodId, this commits retaining after the procedure.
        set.database.CommitRetaining();
        return id;
    });
}

GoodWriteResult SaveGood(ConnectionSet& set, const GoodFields& g, bool isNew,
                         const std::vector<QString>& barcodes) {
    FbQuery& q = StatementAccess::Query(set);
    // The step only moves on once a phase has succeeded, so a DbError returns the phase it hit. A
    // failing good write gives GoodFailed, a failing clear ClearBarcodesFailed, and a failing
    // barcode BarcodesFailed.
    GoodWriteResult step = GoodWriteResult::GoodFailed;
    try {
        // The order matches the column lists of both the INSERT and the UPDATE, with GOOD_ID last
        // for either the value or the WHERE.
        const std::vector<DbParam> values{g.name,
                                          g.price,
                                          g.weightFlag,
                                          g.kind,
                                          g.unitText,
                                          g.unit,
                                          g.vat,
                                          g.parentGroup,
                                          Optional(g.countryCode),
                                          g.markType,
                                          Optional(g.packCount),
                                          g.id};
        if (isNew) {
            Run(q,
                "INSERT INTO GOODS (GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_EDIZM, GOOD_EDIZM_FFD, "
                "GOOD_NALOG, GOOD_PARENTGROUP, GOOD_COUNTRY_CODE, GOOD_MARKTYPE, GOOD_PACKCOUNT, GOOD_ID, "
                "GOOD_ISGOOD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                values);
        } else {
            q.Close();
            q.SetSql(
                "UPDATE GOODS SET GOOD_NAME = ?, GOOD_PRICE = ?, GOOD_W = ?, GOOD_TYPE = ?, GOOD_EDIZM = ?, "
                "GOOD_EDIZM_FFD = ?, GOOD_NALOG = ?, GOOD_PARENTGROUP = ?, GOOD_COUNTRY_CODE = ?, "
                "GOOD_MARKTYPE = ?, GOOD_PACKCOUNT = ? WHERE GOOD_ID = ? AND GOOD_ISGOOD = 1");
            // A good deleted meanwhile (by another till) must not get barcodes without a row.
            q.Execute(values);
            // The thrown DbError is caught below, while the step is still GoodFailed, so the
            // result is GoodFailed and nothing is written.
            if (q.RowsAffected() == 0)
                throw DbError("the good is no longer in the catalogue");
        }
        step = GoodWriteResult::ClearBarcodesFailed;
        // Mode 3 removes all the good's barcodes, then mode 1 adds each given code, so the stored
        // set becomes exactly the list passed.
        Run(q, "EXECUTE PROCEDURE BARCODE_IO_PROC(3, ?, NULL, NULL)", {g.id});
        step = GoodWriteResult::BarcodesFailed;
        for (const QString& code : barcodes)
            Run(q, "EXECUTE PROCEDURE BARCODE_IO_PROC(1, ?, ?, '1')", {g.id, code});
        q.Close();
        set.database.CommitRetaining();
        return GoodWriteResult::Saved;
    } catch (const DbError&) {
        q.Close();
        RollBack(set);
        return step;
    }
}

bool DeleteGood(ConnectionSet& set, int id) {
    return WriteAll(set, [&](FbQuery& q) {
        // GOODS_IO_PROC mode 3 with the good's code. The other arguments are fixed filler values.
        Run(q, "EXECUTE PROCEDURE GOODS_IO_PROC(3, ?, '', '', '', '', '', '', 1, 0, '', NULL)", {id});
    });
}

std::optional<GroupRow> ReadGroup(ConnectionSet& set, int id) {
    return Guarded(set, [&](FbQuery& q) -> std::optional<GroupRow> {
        q.SetSql(
            "SELECT GOOD_ID, GOOD_NAME, GOOD_PARENTGROUP FROM GOODS WHERE GOOD_ID = ? AND GOOD_ISGOOD = 0");
        q.Open({id});
        if (q.Eof())
            return std::nullopt;
        return GroupRow{q.Field(0).AsInt(), q.Field(1).AsString(),
                        q.Field(2).IsNull() ? 0 : q.Field(2).AsInt()};
    });
}

bool SaveGroup(ConnectionSet& set, const GroupRow& group, bool isNew) {
    return WriteAll(set, [&](FbQuery& q) {
        // Mode 1 for a new group, 2 for an existing one.
        Run(q, "EXECUTE PROCEDURE GOODS_IO_PROC(?, ?, ?, NULL, NULL, NULL, NULL, NULL, 0, ?, NULL, NULL)",
            {isNew ? 1 : 2, group.id, group.name, group.parent});
    });
}

bool GroupHasEntries(ConnectionSet& set, int id) {
    return Guarded(set, [&](FbQuery& q) {
        // Any child counts, whether a good or a group.
        q.SetSql("SELECT FIRST 1 GOOD_ID FROM GOODS WHERE GOOD_PARENTGROUP = ?");
        q.Open({id});
        return !q.Eof();
    });
}

bool DeleteEntry(ConnectionSet& set, int id) {
    return WriteAll(set, [&](FbQuery& q) { Run(q, "EXECUTE PROCEDURE GOOD_DELETE(?)", {id}); });
}

bool MoveEntry(ConnectionSet& set, int id, int newParent) {
    return WriteAll(set, [&](FbQuery& q) {
        Run(q, "EXECUTE PROCEDURE PARENTGROUP_CHANGE_PROC(?, ?)", {id, newParent});
    });
}

GroupMove MoveGroup(ConnectionSet& set, int group, int newParent) {
    try {
        const std::vector<int> subtree = GroupSubtree(set, group);
        // A group cannot move under itself or under one of its descendants. That would make the
        // parent chain a loop. The subtree includes the group itself at depth 0.
        if (std::find(subtree.begin(), subtree.end(), newParent) != subtree.end() || newParent == group)
            return GroupMove::IntoOwnSubtree;
    } catch (const DbError&) {
        // Failing to read the subtree reports Failed without attempting the move.
        return GroupMove::Failed;
    }
    return MoveEntry(set, group, newParent) ? GroupMove::Moved : GroupMove::Failed;
}

std::vector<int> GroupSubtree(ConnectionSet& set, int id) {
    return Guarded(set, [&](FbQuery& q) {
        std::vector<int> ids;
        // The group tree's index keeps the recursion to the groups among the goods.
        q.SetSql("WITH RECURSIVE GROUPS AS (SELECT GOOD_ID, CAST(0 AS INTEGER) AS DEPTH FROM GOODS WHERE "
                 "GOOD_ID = ? AND "
                 "GOOD_ISGOOD = 0 UNION ALL SELECT G.GOOD_ID, CAST(GROUPS.DEPTH + 1 AS INTEGER) FROM GOODS G "
                 "JOIN GROUPS "
                 "ON GROUPS.GOOD_ID = G.GOOD_PARENTGROUP WHERE IIF(G.GOOD_ISGOOD = 0, 1, NULL) = 1 AND "
                 "GROUPS.DEPTH < 1000) SELECT GOOD_ID FROM GROUPS");
        for (q.Open({id}); !q.Eof(); q.Next())
            ids.push_back(q.Field(0).AsInt());
        return ids;
    });
}

int ApplyGroupWideChange(ConnectionSet& set, int group, const GroupWideChange& change,
                         const std::function<void(int, int)>& progress) {
    // An empty change returns 0 without reading the subtree or touching the database.
    if (change.IsEmpty())
        return 0;
    const std::vector<int> groups = GroupSubtree(set, group);
    QStringList assignments;
    std::vector<DbParam> values;
    if (change.kind) {
        assignments << "GOOD_TYPE = ?";
        values.emplace_back(*change.kind);
    }
    if (change.markType) {
        assignments << "GOOD_MARKTYPE = ?";
        values.emplace_back(*change.markType);
    }
    if (change.vat) {
        assignments << "GOOD_NALOG = ?";
        // The VAT rate is stored as its decimal text in GOOD_NALOG.
        values.emplace_back(QString::number(*change.vat));
    }
    if (change.unit) {
        assignments << "GOOD_EDIZM = ?"
                    << "GOOD_EDIZM_FFD = ?";
        values.emplace_back(change.unit->first);
        values.emplace_back(change.unit->second);
    }
    FbQuery& q = StatementAccess::Query(set);
    int changed = 0;
    try {
        // The goods of each group first, so the change goes in blocks of neighbouring codes and
        // the progress moves within a group of a hundred thousand goods too.
        std::vector<std::pair<int, std::vector<int>>> goods;
        std::size_t total = 0;
        q.Close();
        // Sorted here: ORDER BY would walk the whole catalogue's key index for each group.
        q.SetSql("SELECT GOOD_ID FROM GOODS WHERE GOOD_PARENTGROUP = ? AND GOOD_ISGOOD = 1");
        for (int id : groups) {
            std::vector<int> ids;
            for (q.Open({id}); !q.Eof(); q.Next())
                ids.push_back(q.Field(0).AsInt());
            q.Close();
            // Sorting makes each block a contiguous range, so BETWEEN first and last code,
            // together with the group condition, hits exactly that block's goods.
            std::sort(ids.begin(), ids.end());
            total += ids.size();
            if (!ids.empty())
                goods.emplace_back(id, std::move(ids));
        }
        q.SetSql("UPDATE GOODS SET " + assignments.join(", ") +
                 " WHERE GOOD_PARENTGROUP = ? AND GOOD_ISGOOD = 1 AND GOOD_ID BETWEEN ? AND ?");
        std::size_t done = 0;
        for (const auto& [id, ids] : goods) {
            for (std::size_t from = 0; from < ids.size(); from += kGroupWideBlock) {
                // With 12000 goods in a group the blocks are 0–4999, 5000–9999 and 10000–11999,
                // and the progress reads 5000, 10000 and 12000 of 12000.
                const std::size_t to = std::min(ids.size(), from + kGroupWideBlock) - 1;
                std::vector<DbParam> params = values;
                params.emplace_back(id);
                params.emplace_back(ids[from]);
                params.emplace_back(ids[to]);
                q.Execute(params);
                // The count returned is the rows each UPDATE hit, which can differ from the goods
                // counted for progress.
                changed += q.RowsAffected();
                done += to - from + 1;
                if (progress)
                    progress(int(done), int(total));
            }
        }
        q.Close();
        set.database.CommitRetaining();
        return changed;
    } catch (const DbError&) {
        q.Close();
        RollBack(set);
        // Unlike the other writers, the error is passed on to the caller after the rollback.
        throw;
    }
}

std::vector<int> ReadWeightPrefixes(ConnectionSet& set) {
    return Guarded(set, [](FbQuery& q) {
        std::vector<int> prefixes;
        q.SetSql("SELECT PREF FROM BARCODE_WEIGHT_PREFIX ORDER BY PREF");
        for (q.Open(); !q.Eof(); q.Next())
            if (!q.Field(0).IsNull())
                prefixes.push_back(q.Field(0).AsInt());
        return prefixes;
    });
}

PrefixWriteResult SaveWeightPrefixes(ConnectionSet& set, const std::vector<int>& prefixes) {
    // ClearFailed until BARCODE_PREFIX_IO mode 1 has emptied the prefixes, then WriteFailed while
    // mode 2 adds each one. Saved only after the commit.
    PrefixWriteResult step = PrefixWriteResult::ClearFailed;
    const bool saved = WriteAll(set, [&](FbQuery& q) {
        Run(q, "EXECUTE PROCEDURE BARCODE_PREFIX_IO(1, NULL)", {});
        step = PrefixWriteResult::WriteFailed;
        for (int prefix : prefixes)
            Run(q, "EXECUTE PROCEDURE BARCODE_PREFIX_IO(2, ?)", {prefix});
    });
    return saved ? PrefixWriteResult::Saved : step;
}

std::vector<MarkTypeRow> ReadUsedMarkTypes(ConnectionSet& set) {
    return Guarded(set, [](FbQuery& q) {
        std::vector<MarkTypeRow> rows;
        q.SetSql("SELECT MARKTYPECODE, MARKTYPENAME FROM MARKTYPEUSED");
        for (q.Open(); !q.Eof(); q.Next())
            if (!q.Field(0).IsNull())
                rows.push_back({q.Field(0).AsInt(), q.Field(1).AsString()});
        return rows;
    });
}

QString CountryName(ConnectionSet& set, const QString& code) {
    return Guarded(set, [&](FbQuery& q) {
        q.SetSql("SELECT FIRST 1 COUNTRY_NAME FROM COUNTRIES WHERE COUNTRY_CODE = ?");
        q.Open({code});
        // An unknown code gives an empty name.
        return q.Eof() ? QString() : q.Field(0).AsString();
    });
}

} // namespace orkal::db
