#pragma once

#include "db/ConnectionSet.h"
#include "exchange/CsvFormat.h"

#include <QString>
#include <functional>

class QIODevice;

namespace orkal::db {

enum class ExchangeResult {
    Done = 0,    // the whole file was loaded and committed, or every row written
    Failed = 1,  // a line or a statement failed: a load rolled back everything
    Stopped = 2, // the user stopped: a load rolled back everything, an unload keeps what it wrote
};

enum class ExchangeMessage { None, Error, Warning, Information };

struct ExchangeCounts {
    qint64 lines = 0; // lines read, skipped ones included
    int loaded = 0;   // new goods (CSV) or records loaded (ATOL, groups included)
    int updated = 0;  // CSV: goods updated in place
    int unloaded = 0; // rows written
};

// What a load or unload asks of its caller while it runs. Every hook may be empty. They are
// called on the thread that runs the work.
struct ExchangeHooks {
    // Before each line: true when a stop has been confirmed; the work then ends (a load rolls back).
    std::function<bool()> stop;
    // After each line.
    std::function<void(const ExchangeCounts&)> progress;
    // CSV load: the line's code belongs to a group. Gets the question to ask; true skips the line,
    // false abandons the whole load. Without the hook the load is abandoned.
    std::function<bool(const QString& question)> groupCode;
    // ATOL load: the status text while a command runs (empty clears it).
    std::function<void(const QString& status)> status;
};

struct ExchangeOutcome {
    ExchangeResult result = ExchangeResult::Done;
    QString message; // the text to show once the work has ended, empty for none
    ExchangeMessage kind = ExchangeMessage::None;
    qint64 line = 0; // the line of a failure
    ExchangeCounts counts;
};

// Loads a CSV goods file in one transaction of the set, committed only when every line loaded:
// new codes are inserted into the target group (0 for the root), goods already there are updated
// (only when the target is the root or their own group), their barcodes replaced.
ExchangeOutcome LoadCsvGoods(ConnectionSet& set, QIODevice& file, int targetGroup,
                             const ExchangeHooks& hooks = {});

// Loads an ATOL goods file in one transaction of the set: goods and groups by their codes, the
// barcode additions, and the commands emptying the catalogue or the barcodes; committed only when
// the whole file was read without error.
ExchangeOutcome LoadAtolGoods(ConnectionSet& set, QIODevice& file, const ExchangeHooks& hooks = {});

// Whether a CSV unload of the group (0: the whole catalogue) has any good to write.
bool CsvUnloadHasGoods(ConnectionSet& set, int group);
// Whether the catalogue has any row (good or group) for an ATOL unload.
bool AtolUnloadHasRows(ConnectionSet& set);

// The goods directly in the group (every good for 0) in code order, one line each.
ExchangeOutcome UnloadCsvGoods(ConnectionSet& set, QIODevice& file, int group,
                               exchange::CsvWriteOptions options, const ExchangeHooks& hooks = {});
// The whole catalogue, groups first, each by code.
ExchangeOutcome UnloadAtolGoods(ConnectionSet& set, QIODevice& file, const ExchangeHooks& hooks = {});

// "Обработка файла завершена." with the count of records loaded, as an ATOL load ends.
QString AtolLoadFinishedText(int loaded);
// The question of a CSV line whose code names a group.
QString CsvGroupCodeQuestion(qint64 line, int code, const QString& groupName);

} // namespace orkal::db
