/*
 * Reads the goods that the name index and name search need. It also sets up a change log so an
 * index can follow writes made by any client. The trigger logs the old and the new GOOD_ID, with
 * the writing transaction, on every insert, delete or change of an indexed column. BeginFreshRead
 * commits and returns the oldest active transaction as a watermark. ChangeCursor turns log rows
 * read from that watermark into distinct good ids, whose current rows ReadNameIndexRowsById
 * fetches. Reads run through Guarded, which on a DbError closes the query, rolls the set back and
 * rethrows.
 */
#include "db/NameSearchStore.h"

#include "db/CodeTables.h"
#include "db/GoodsBulkWrite.h"
#include "db/NameSearchKey.h"
#include "platform/CodePage1251.h"

#include <algorithm>

namespace orkal::db {

using platform::DbError;
using platform::DbParam;
using platform::FbQuery;

namespace {

// Only what the index orders and filters on changes it; stock moves at every sale and is not logged.
// A bulk write logs the goods it inserts and updates itself (GoodsBulkWrite.h).
constexpr const char* kTrigger = R"(CREATE OR ALTER TRIGGER GOODS_CHANGE_LOG_WRITE FOR GOODS
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 101
AS
BEGIN
)" ORKAL_GOODS_BULK_WRITE_GUARD R"(  IF (DELETING OR (UPDATING AND (OLD.GOOD_ID IS DISTINCT FROM NEW.GOOD_ID
      OR OLD.GOOD_NAME IS DISTINCT FROM NEW.GOOD_NAME OR OLD.GOOD_PRICE IS DISTINCT FROM NEW.GOOD_PRICE
      OR OLD.GOOD_ISGOOD IS DISTINCT FROM NEW.GOOD_ISGOOD
      OR OLD.GOOD_PARENTGROUP IS DISTINCT FROM NEW.GOOD_PARENTGROUP))) THEN
    INSERT INTO GOODS_CHANGE_LOG (CHANGE_ID, GOOD_ID, CHANGE_TX)
      VALUES (NEXT VALUE FOR GEN_GOODS_CHANGE_LOG, OLD.GOOD_ID, CURRENT_TRANSACTION);
  IF (INSERTING OR (UPDATING AND OLD.GOOD_ID IS DISTINCT FROM NEW.GOOD_ID)) THEN
    INSERT INTO GOODS_CHANGE_LOG (CHANGE_ID, GOOD_ID, CHANGE_TX)
      VALUES (NEXT VALUE FOR GEN_GOODS_CHANGE_LOG, NEW.GOOD_ID, CURRENT_TRANSACTION);
END)";

// Each object is listed after those its statement uses: the index needs the table, and the trigger
// uses the sequence and the table.
const std::vector<ChangeLogObject> kObjects = {
    {kChangeLogSequence, ChangeLogObject::Sequence, "CREATE SEQUENCE GEN_GOODS_CHANGE_LOG"},
    {kChangeLogTable, ChangeLogObject::Table,
     "CREATE TABLE GOODS_CHANGE_LOG (CHANGE_ID BIGINT NOT NULL PRIMARY KEY, GOOD_ID INTEGER NOT NULL, "
     "CHANGE_TX BIGINT NOT NULL, CHANGED_AT TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL)"},
    {kChangeLogTxIndex, ChangeLogObject::Index,
     "CREATE INDEX IDX_GOODS_CHANGE_LOG_TX ON GOODS_CHANGE_LOG (CHANGE_TX)"},
    {kChangeLogTrigger, ChangeLogObject::Trigger, kTrigger},
};

// The trailing blank lets a WHERE clause follow; field indices 0 to 3 in ReadIndexRow follow this
// column order.
constexpr const char* kIndexColumns = "SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_PARENTGROUP FROM GOODS ";

// The search's order; the identifier settles equal names and prices the same way every time.
constexpr const char* kOrder =
    " ORDER BY GOOD_NAME, LPAD(GOOD_PRICE, 15, '0') COLLATE PXW_CYRL, GOODS.GOOD_ID";

// NULL gives an empty optional, kept apart from an empty string.
std::optional<QByteArray> Bytes(const platform::DbValue& v) {
    if (v.IsNull())
        return std::nullopt;
    return platform::ToCp1251Lossy(v.AsString());
}

// The view borrows the array, which must stay alive while the view is used, as name and price do
// across Add.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

NameIndexRow ReadIndexRow(const FbQuery& q) {
    NameIndexRow r;
    r.id = q.Field(0).AsInt();
    r.name = Bytes(q.Field(1));
    r.price = Bytes(q.Field(2));
    r.group = q.Field(3).AsInt();
    return r;
}

// Runs a read on its own statement; on a failure rolls the set back and rethrows.
template <class Fn> auto Guarded(ConnectionSet& set, FbQuery& q, Fn&& fn) {
    try {
        return fn();
    } catch (const DbError&) {
        q.Close();
        set.database.RollbackQuietly();
        throw;
    }
}

// "?, ?, …" for a batch of identifiers, padded with the last one so one statement text serves.
QString Markers(int count) {
    QStringList m;
    for (int i = 0; i < count; ++i)
        m << "?";
    return m.join(", ");
}

// Example: ids {5, 7, 9}, from 0, count 4 bind 5, 7, 9, 9; the repeat adds no row to an IN list.
// The ids must not be empty, so callers return early on empty input.
std::vector<DbParam> BatchParams(const std::vector<int>& ids, std::size_t from, int count) {
    std::vector<DbParam> params;
    for (int i = 0; i < count; ++i)
        params.emplace_back(ids[std::min(from + std::size_t(i), ids.size() - 1)]);
    return params;
}

// Puts '¤' before '%', '_' and '¤' itself so that they match literally under ESCAPE '¤'. Example:
// "50%" becomes "50¤%".
QString LikeEscaped(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'¤')
            out += u'¤';
        out += c;
    }
    return out;
}

} // namespace

const char* ChangeLogTriggerSql() {
    return kTrigger;
}

const std::vector<ChangeLogObject>& ChangeLogObjects() {
    return kObjects;
}

void ChangeCursor::Start(std::int64_t oldestActive) {
    m_watermark = oldestActive;
    m_applied.clear();
}

// A later read from an unchanged watermark returns the same rows again; m_applied keeps them from
// counting twice. Example: changes 10 and 11, both for good 5, at transactions 100 and 101 give
// {5}. With oldestActive 102 both are forgotten.
std::vector<int> ChangeCursor::Take(const std::vector<GoodsChange>& rows, std::int64_t oldestActive) {
    std::vector<int> goods;
    for (const GoodsChange& c : rows) {
        if (c.transaction < m_watermark || m_applied.count(c.changeId))
            continue;
        m_applied.emplace(c.changeId, c.transaction);
        goods.push_back(c.goodId);
    }
    // Rows of transactions below the new watermark can never be read again: forget them.
    m_watermark = std::max(m_watermark, oldestActive);
    std::erase_if(m_applied, [this](const auto& applied) { return applied.second < m_watermark; });
    std::sort(goods.begin(), goods.end());
    goods.erase(std::unique(goods.begin(), goods.end()), goods.end());
    return goods;
}

std::int64_t BeginFreshRead(ConnectionSet& set) {
    // Connecting and committing first means the next read starts in a new transaction.
    set.database.EnsureConnected();
    set.database.Commit();
    // Asked before the read starts, so every transaction below it has committed what it will.
    return set.database.OldestActiveTransaction();
}

// Groups are left out. `stopped` is polled every 4096 rows, including before the first; stopping
// returns the rows read so far.
NameIndexRows ReadNameIndexRows(ConnectionSet& set, const std::function<bool()>& stopped) {
    FbQuery q(set.database);
    return Guarded(set, q, [&] {
        q.SetSql(QString(kIndexColumns) + "WHERE GOOD_ISGOOD = 1");
        NameIndexRows rows;
        for (q.Open(); !q.Eof(); q.Next()) {
            if (rows.Size() % 4096 == 0 && stopped && stopped())
                break;
            const std::optional<QByteArray> name = Bytes(q.Field(1)), price = Bytes(q.Field(2));
            rows.Add(q.Field(0).AsInt(), q.Field(3).AsInt(), name ? std::optional(View(*name)) : std::nullopt,
                     price ? std::optional(View(*price)) : std::nullopt);
        }
        q.Close();
        return rows;
    });
}

// One statement text serves every batch of kDetailsBatch ids; the last batch is padded with its
// final id.
std::vector<NameIndexRow> ReadNameIndexRowsById(ConnectionSet& set, const std::vector<int>& ids) {
    std::vector<NameIndexRow> rows;
    if (ids.empty())
        return rows;
    FbQuery q(set.database);
    return Guarded(set, q, [&] {
        q.SetSql(QString(kIndexColumns) + "WHERE GOOD_ISGOOD = 1 AND GOOD_ID IN (" + Markers(kDetailsBatch) +
                 ")");
        for (std::size_t from = 0; from < ids.size(); from += kDetailsBatch) {
            for (q.Open(BatchParams(ids, from, kDetailsBatch)); !q.Eof(); q.Next())
                rows.push_back(ReadIndexRow(q));
            q.Close();
        }
        return rows;
    });
}

std::vector<GoodsChange> ReadGoodsChanges(ConnectionSet& set, std::int64_t fromTransaction) {
    FbQuery q(set.database);
    return Guarded(set, q, [&] {
        // The bound is inclusive: rows of the watermark transaction itself are read.
        q.SetSql("SELECT CHANGE_ID, CHANGE_TX, GOOD_ID FROM GOODS_CHANGE_LOG WHERE CHANGE_TX >= ?");
        std::vector<GoodsChange> rows;
        for (q.Open({qint64(fromTransaction)}); !q.Eof(); q.Next())
            rows.push_back({q.Field(0).AsInt64(), q.Field(1).AsInt64(), q.Field(2).AsInt()});
        q.Close();
        return rows;
    });
}

// Best effort: a failure rolls back without rethrowing, unlike Guarded.
void PruneGoodsChangeLog(ConnectionSet& set) {
    FbQuery q(set.database);
    try {
        q.SetSql("DELETE FROM GOODS_CHANGE_LOG WHERE CHANGED_AT < DATEADD(? DAY TO CURRENT_TIMESTAMP)");
        q.Execute({-kChangeLogKeepDays});
        set.database.Commit();
    } catch (const DbError&) {
        q.Close();
        set.database.RollbackQuietly();
    }
}

// A filter the code page cannot hold finds nothing. Filters are matched as NameFilterKey gives
// them, decoded back to text. STARTING WITH takes the filter literally, so only the LIKE pattern
// is escaped. An empty filter lists all goods.
std::vector<int> SearchGoodsByName(ConnectionSet& set, const NameQuery& query) {
    std::vector<int> ids;
    const auto key = NameFilterKey(query.text);
    if (!key)
        return ids;
    const QString filter = platform::FromCp1251(*key);
    std::vector<DbParam> params;
    QString sql;
    if (!filter.isEmpty() && query.match == NameMatch::Contains) {
        // The narrow upper-cased copy is scanned; see NameSearchKey.h.
        sql = QString("SELECT GOODS.GOOD_ID FROM %1 WHERE GOOD_ISGOOD = 1 AND %2")
                  .arg(kNameKeyJoin, kNameKeyContains);
        params.emplace_back("%" + LikeEscaped(filter) + "%");
    } else {
        sql = "SELECT GOODS.GOOD_ID FROM GOODS WHERE GOOD_ISGOOD = 1";
        if (!filter.isEmpty()) {
            sql += " AND UPPER(GOOD_NAME) STARTING WITH ?";
            params.emplace_back(filter);
        }
    }
    if (query.group) {
        sql += " AND GOOD_PARENTGROUP = ?";
        params.emplace_back(*query.group);
    }
    FbQuery q(set.database);
    return Guarded(set, q, [&] {
        q.SetSql(sql + kOrder);
        for (q.Open(params); !q.Eof(); q.Next())
            ids.push_back(q.Field(0).AsInt());
        q.Close();
        return ids;
    });
}

// A row only sets a unit when GOOD_EDIZM_FFD is not NULL and passes IsValidUnit, else the unit is
// empty. emplace keeps the first row read for an id.
std::map<int, NameSearchDetails> ReadNameSearchDetails(ConnectionSet& set, const std::vector<int>& ids) {
    std::map<int, NameSearchDetails> details;
    if (ids.empty())
        return details;
    FbQuery q(set.database);
    return Guarded(set, q, [&] {
        q.SetSql(
            "SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_EDIZM, GOOD_EDIZM_FFD, GOOD_COUNT, COUNTRY_NAME "
            "FROM GOODS LEFT JOIN COUNTRIES ON GOOD_COUNTRY_CODE = COUNTRY_CODE WHERE GOOD_ISGOOD = 1 "
            "AND GOOD_ID IN (" +
            Markers(kDetailsBatch) + ")");
        for (std::size_t from = 0; from < ids.size(); from += kDetailsBatch) {
            for (q.Open(BatchParams(ids, from, kDetailsBatch)); !q.Eof(); q.Next()) {
                NameSearchDetails d;
                d.id = q.Field(0).AsInt();
                d.name = q.Field(1).AsString();
                d.price = q.Field(2).AsString();
                const bool validUnit = !q.Field(4).IsNull() && IsValidUnit(q.Field(4).AsInt());
                d.unit = validUnit ? q.Field(3).AsString() : QString();
                d.stock = q.Field(5).AsString();
                d.country = q.Field(6).AsString();
                details.emplace(d.id, d);
            }
            q.Close();
        }
        return details;
    });
}

} // namespace orkal::db
