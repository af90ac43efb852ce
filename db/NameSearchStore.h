#pragma once

#include "db/ConnectionSet.h"
#include "db/NameIndex.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace orkal::db {

// Every committed change to a good's name, price, group, kind or identifier, and every insert and
// delete, leaves a row in GOODS_CHANGE_LOG (a trigger on GOODS, so the catalogue editor, imports
// and other tills are seen alike). A row carries the number of the transaction that wrote it.
//
// Reading the log in the order of a sequence would lose changes: a transaction may take its
// number, then commit after a later one has been read. Transaction numbers give a sound
// watermark instead: a transaction that starts learns from the engine the oldest transaction
// still active, and every transaction below it has ended, so all their rows are visible to it.
// A reader therefore reads the rows at or above the previous watermark, drops those it has
// already applied, and moves the watermark to the new oldest-active number.
inline constexpr const char* kChangeLogTable = "GOODS_CHANGE_LOG";
inline constexpr const char* kChangeLogSequence = "GEN_GOODS_CHANGE_LOG";
inline constexpr const char* kChangeLogTrigger = "GOODS_CHANGE_LOG_WRITE";
inline constexpr const char* kChangeLogTxIndex = "IDX_GOODS_CHANGE_LOG_TX";
// A reader that finds more changed goods than this loads the whole index afresh instead.
inline constexpr std::size_t kChangeLogReloadAbove = 20000;
// A log row for this code says any good may have changed: a reader loads afresh. A bulk write of
// more goods than a reader would take one by one writes it in place of a row for each good.
inline constexpr int kAnyGoodChanged = -1;
// Rows older than this are removed when an index loads; a reader that has not read the log for
// a day loads afresh (see GoodsNameIndex).
inline constexpr int kChangeLogKeepDays = 7;

// The schema statements, for the upgrade: {object name, kind, statement}.
struct ChangeLogObject {
    const char* name;
    enum Kind { Sequence, Table, Index, Trigger } kind;
    const char* sql;
};
const std::vector<ChangeLogObject>& ChangeLogObjects();
// The trigger's CREATE OR ALTER statement.
const char* ChangeLogTriggerSql();

struct GoodsChange {
    std::int64_t changeId = 0;
    std::int64_t transaction = 0;
    int goodId = 0;
};

// Which log rows a reader has applied. Start() after a full load with the oldest-active number
// of the load's transaction; Take() with the rows read at or above Watermark() and the new
// oldest-active number; it returns the goods to read again.
class ChangeCursor {
public:
    void Start(std::int64_t oldestActive);
    std::int64_t Watermark() const { return m_watermark; }
    std::vector<int> Take(const std::vector<GoodsChange>& rows, std::int64_t oldestActive);

private:
    std::int64_t m_watermark = 0;
    std::map<std::int64_t, std::int64_t> m_applied; // change id → transaction, at or above the watermark
};

// Ends the set's transaction and starts a fresh one; returns its oldest-active number.
std::int64_t BeginFreshRead(ConnectionSet& set);

// Every good (not group) for the index, in no particular order, packed (see NameIndexRows).
// `stopped` is asked now and then: once it says yes, the read ends early with what it has (the
// program is closing and the rows will not be used).
NameIndexRows ReadNameIndexRows(ConnectionSet& set, const std::function<bool()>& stopped = {});
// The goods among these identifiers as they are now; a deleted one or a group has no row.
std::vector<NameIndexRow> ReadNameIndexRowsById(ConnectionSet& set, const std::vector<int>& ids);
// Log rows written by transactions numbered at or above `fromTransaction`.
std::vector<GoodsChange> ReadGoodsChanges(ConnectionSet& set, std::int64_t fromTransaction);
// Removes log rows older than the keeping period; best effort.
void PruneGoodsChangeLog(ConnectionSet& set);

// The name search done by the database, for when no index is loaded yet: identifiers of the
// goods matching, in the same order as NameIndex::Search.
std::vector<int> SearchGoodsByName(ConnectionSet& set, const NameQuery& query);

// What the name search shows of a good beside its name: read when the row is shown, so price
// and stock are current.
struct NameSearchDetails {
    int id = 0;
    QString name;
    QString price;
    QString unit;    // GOOD_EDIZM, empty when GOOD_EDIZM_FFD is not a valid unit
    QString stock;   // GOOD_COUNT
    QString country; // COUNTRY_NAME
};
// The goods among these identifiers (at most kDetailsBatch of them), by identifier.
inline constexpr int kDetailsBatch = 64;
std::map<int, NameSearchDetails> ReadNameSearchDetails(ConnectionSet& set, const std::vector<int>& ids);

} // namespace orkal::db
