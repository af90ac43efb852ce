/*
 * Loads goods from CSV and ATOL files into the catalogue and writes the catalogue back out in
 * those formats. Each load opens a LoadTransaction, prepares its statements once in
 * GoodsStatements and pulls items through a read-ahead reader. A KnownGoods cache decides for each
 * line whether to insert, update or leave the row alone, and whether its barcodes need rewriting,
 * so unchanged data causes no writes. Every failure or stop returns before Commit, and the
 * transaction's destructor then rolls the whole load back. Unloads first read all barcodes into a
 * hash keyed by good code, then stream the goods rows through WriteRows, which formats each line
 * with the format's writer, and finally commit retaining.
 */
#include "db/GoodsExchangeStore.h"

#include "db/GoodsBulkWrite.h"
#include "db/KnownGoods.h"
#include "exchange/AtolFormat.h"
#include "exchange/ReadAhead.h"
#include "platform/firebird/FbQuery.h"

#include <QHash>
#include <QIODevice>
#include <QSet>
#include <optional>

namespace orkal::db {

using exchange::AtolCommand;
using exchange::ExchangeItem;
using exchange::GoodRecord;
using exchange::ItemKind;
using platform::DbError;
using platform::DbParam;
using platform::FbQuery;

namespace {

// Appended after the messages about a server failure while writing or updating one line.
const QString kServerAdvice =
    QStringLiteral("Проверьте, что данные корректны, и попробуйте снова.      \r\n\r\n"
                   "При повторении ошибки обратитесь к разработчику.     ");
// Put in front of the server's own message when the final commit of a load fails.
const QString kCommitFailed = QStringLiteral("Сбой сервера БД при сохранении загруженных данных.      \r\n");

// An empty optional becomes a default-constructed DbParam, which is what a missing value is bound
// as; a present one is bound as its value.
DbParam Opt(const std::optional<QString>& value) {
    return value ? DbParam(*value) : DbParam();
}
DbParam Opt(const std::optional<int>& value) {
    return value ? DbParam(*value) : DbParam();
}

// A load's transaction: everything it did is rolled back unless it was committed. The goods it
// writes are a bulk write: they are logged for the name index once, at the commit.
class LoadTransaction {
public:
    // The steps run in a fixed order: connect, drop any open work, then start the bulk write. If
    // GoodsBulkWrite throws, the destructor never runs because construction did not finish, so the
    // catch rolls back itself and rethrows.
    explicit LoadTransaction(ConnectionSet& set) : m_set(set) {
        m_set.database.EnsureConnected();
        // Work left open on this attachment must not be committed with the file.
        if (m_set.database.InTransaction())
            m_set.database.Rollback();
        try {
            m_bulk.emplace(m_set.database);
        } catch (const DbError&) {
            m_set.database.RollbackQuietly();
            throw;
        }
    }
    // Runs on every early return and exception in a load. m_done is set only after both Finish and
    // Commit succeed, so any failure between them still rolls back.
    ~LoadTransaction() {
        if (!m_done)
            m_set.database.RollbackQuietly();
    }
    // The bulk write is finished before the commit so that what it records is part of the same
    // transaction. If either call throws, m_done stays false.
    void Commit() {
        m_bulk->Finish();
        m_set.database.Commit();
        m_done = true;
    }

private:
    ConnectionSet& m_set;
    std::optional<GoodsBulkWrite> m_bulk;
    bool m_done = false;
};

// Builds an outcome. By default the message is empty, its kind is None and the line is 0.
ExchangeOutcome Finish(ExchangeResult result, const ExchangeCounts& counts, QString message = {},
                       ExchangeMessage kind = ExchangeMessage::None, qint64 line = 0) {
    ExchangeOutcome outcome;
    outcome.result = result;
    outcome.counts = counts;
    outcome.message = std::move(message);
    outcome.kind = kind;
    outcome.line = line;
    return outcome;
}

// A missing stop hook means the work is never stopped.
bool StopRequested(const ExchangeHooks& hooks) {
    return hooks.stop && hooks.stop();
}

// Progress is reported only when a progress hook is set.
void Report(const ExchangeHooks& hooks, const ExchangeCounts& counts) {
    if (hooks.progress)
        hooks.progress(counts);
}

// The rows of a good (or group) as the catalogue holds them.
const char* const kGoodColumns =
    "GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, GOOD_EDIZM_FFD, "
    "GOOD_MARKTYPE, GOOD_PACKCOUNT, GOOD_COUNTRY_CODE, GOOD_ISGOOD, GOOD_PARENTGROUP";

// A NULL column becomes an empty optional, so a NULL stays NULL when Opt binds it again.
std::optional<QString> TextOf(const platform::DbValue& value) {
    return value.IsNull() ? std::nullopt : std::optional<QString>(value.AsString());
}
std::optional<int> IntOf(const platform::DbValue& value) {
    return value.IsNull() ? std::nullopt : std::optional<int>(value.AsInt());
}

// Reads the fields by position, so it relies on the column order of kGoodColumns. GOOD_ISGOOD that
// is NULL counts as a good; only a stored 0 makes the row a group.
GoodRecord RecordOf(const FbQuery& q) {
    GoodRecord good;
    good.id = q.Field(0).AsInt();
    good.name = q.Field(1).AsString();
    good.price = TextOf(q.Field(2));
    good.weightFlag = TextOf(q.Field(3));
    good.paymentKind = TextOf(q.Field(4));
    good.vat = TextOf(q.Field(5));
    good.unitText = TextOf(q.Field(6));
    good.unit = IntOf(q.Field(7));
    good.markType = IntOf(q.Field(8));
    good.packCount = IntOf(q.Field(9));
    good.countryCode = TextOf(q.Field(10));
    good.isGood = q.Field(11).IsNull() || q.Field(11).AsInt() != 0;
    good.parentGroup = IntOf(q.Field(12));
    return good;
}

// Barcodes of the rows a query selects (GOOD_ID, GOOD_BARCODE), read at once: one pass over the
// table instead of a statement per good.
QHash<int, std::vector<QString>> BarcodesBy(FbQuery& q, const std::vector<DbParam>& params) {
    // Each good's barcodes are appended in the order the query returns them; in both unloads that
    // order is by barcode text.
    QHash<int, std::vector<QString>> barcodes;
    for (q.Open(params); !q.Eof(); q.Next())
        barcodes[q.Field(0).AsInt()].push_back(q.Field(1).AsString());
    q.Close();
    return barcodes;
}

// A short write counts as a failure, the same as an error.
bool Put(QIODevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size();
}

const QString kWriteFailed = QStringLiteral("Не могу записать файл.      ");

// Writes the rows of `rows` (opened on kGoodColumns) with their barcodes, one line each.
template <class LineOf>
ExchangeOutcome WriteRows(FbQuery& rows, const std::vector<DbParam>& params,
                          QHash<int, std::vector<QString>>& barcodes, QIODevice& file,
                          const ExchangeHooks& hooks, LineOf&& lineOf) {
    // The stop request is checked before each row. On a stop or a write failure the function
    // returns at once, with the counts so far and the query still open; the callers close it. Each
    // good's barcode list is moved out of the hash, so it is used only once.
    ExchangeCounts counts;
    for (rows.Open(params); !rows.Eof(); rows.Next()) {
        if (StopRequested(hooks))
            return Finish(ExchangeResult::Stopped, counts);
        GoodRecord good = RecordOf(rows);
        if (auto found = barcodes.find(good.id); found != barcodes.end())
            good.barcodes = std::move(*found);
        if (!Put(file, lineOf(good)))
            return Finish(ExchangeResult::Failed, counts, kWriteFailed, ExchangeMessage::Error);
        ++counts.unloaded;
        ++counts.lines;
        Report(hooks, counts);
    }
    rows.Close();
    return Finish(ExchangeResult::Done, counts);
}

// The statements of a goods load, prepared once and executed per line with bound parameters.
struct GoodsStatements {
    // All statements run on the same attachment and therefore inside the load's transaction. Each
    // load sets SQL only for the statements it uses: the CSV load uses groupName, and the ATOL
    // load uses findBarcode and addBarcode.
    explicit GoodsStatements(platform::FbDatabase& db)
        : insertGood(db), updateGood(db), deleteBarcodes(db), insertBarcode(db), findBarcode(db),
          addBarcode(db), groupName(db) {}
    FbQuery insertGood, updateGood, deleteBarcodes, insertBarcode, findBarcode, addBarcode, groupName;
};

// The columns each load's update writes, in the order of its values. The insert writes the code
// and the same values (and, for the CSV load, the target group).
const QStringList kCsvColumns = {"GOOD_NAME",  "GOOD_PRICE",     "GOOD_TYPE",
                                 "GOOD_W",     "GOOD_MARKTYPE",  "GOOD_NALOG",
                                 "GOOD_EDIZM", "GOOD_EDIZM_FFD", "GOOD_PACKCOUNT"};
// The order must match AtolValues. GOOD_ISGOOD and GOOD_PARENTGROUP are part of it, so an ATOL
// line can write groups and move goods.
const QStringList kAtolColumns = {"GOOD_NAME",        "GOOD_PRICE",        "GOOD_W",       "GOOD_TYPE",
                                  "GOOD_EDIZM",       "GOOD_EDIZM_FFD",    "GOOD_NALOG",   "GOOD_ISGOOD",
                                  "GOOD_PARENTGROUP", "GOOD_COUNTRY_CODE", "GOOD_MARKTYPE"};

// Must match kCsvColumns item for item: name, price, GOOD_TYPE, GOOD_W, mark type, GOOD_NALOG,
// unit text, unit number, pack count.
std::vector<DbParam> CsvValues(const GoodRecord& good) {
    return {good.name,          Opt(good.price), Opt(good.paymentKind), Opt(good.weightFlag),
            Opt(good.markType), Opt(good.vat),   Opt(good.unitText),    Opt(good.unit),
            Opt(good.packCount)};
}

// isGood is stored as 1 or 0 and is never NULL.
std::vector<DbParam> AtolValues(const GoodRecord& good) {
    return {good.name,
            Opt(good.price),
            Opt(good.weightFlag),
            Opt(good.paymentKind),
            Opt(good.unitText),
            Opt(good.unit),
            Opt(good.vat),
            good.isGood ? 1 : 0,
            Opt(good.parentGroup),
            Opt(good.countryCode),
            Opt(good.markType)};
}

// For example, the columns {A, B} give "UPDATE GOODS SET A = ?, B = ? WHERE GOOD_ID = ?". The code
// is bound last, which is the order ValuesAnd builds.
QString UpdateSql(const QStringList& columns) {
    return "UPDATE GOODS SET " + columns.join(" = ?, ") + " = ? WHERE GOOD_ID = ?";
}

// An insert's parameters: the code, then the values.
std::vector<DbParam> CodeAnd(int id, const std::vector<DbParam>& values) {
    // The code is placed first to match the GOOD_ID placeholder that InsertSql puts first.
    std::vector<DbParam> row{id};
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

// An update's parameters: the values, then the code.
std::vector<DbParam> ValuesAnd(std::vector<DbParam> values, int id) {
    // Takes the values by copy, so the caller's vector is left unchanged and can be reused.
    values.emplace_back(id);
    return values;
}

// The coefficient an ATOL load gives the barcodes of its goods; a CSV load leaves it empty.
const std::optional<QString> kAtolCoefficient = QStringLiteral("1");

enum class BarcodeWrite { Done, DeleteFailed, InsertFailed };

// Gives the good these barcodes, unless it has exactly these already.
BarcodeWrite ReplaceBarcodes(GoodsStatements& s, KnownGoods& known, int id,
                             const std::vector<QString>& barcodes,
                             const std::optional<QString>& coefficient) {
    // The wanted set combines the barcodes with the coefficient, so the same barcodes with a
    // different coefficient still count as a change. Old rows are deleted only when the cache says
    // the good has some. The cache is updated only after every insert has succeeded; on either
    // failure the caller ends the load and the rollback undoes the partial writes.
    const KnownGoods::BarcodeSet wanted = KnownGoods::BarcodeSetOf(barcodes, coefficient);
    if (known.BarcodesAre(id, wanted))
        return BarcodeWrite::Done;
    try {
        if (known.HasBarcodes(id))
            s.deleteBarcodes.Execute({id});
    } catch (const DbError&) {
        return BarcodeWrite::DeleteFailed;
    }
    for (const QString& barcode : barcodes) {
        try {
            // The number of parameters must match the insertBarcode SQL. The ATOL load prepares
            // three placeholders and passes a coefficient; the CSV load prepares two and passes
            // none.
            s.insertBarcode.Execute(coefficient ? std::vector<DbParam>{id, barcode, *coefficient}
                                                : std::vector<DbParam>{id, barcode});
        } catch (const DbError&) {
            return BarcodeWrite::InsertFailed;
        }
    }
    known.SetBarcodes(id, wanted);
    return BarcodeWrite::Done;
}

// For the CSV load the result is (GOOD_ID, the 9 columns, GOOD_PARENTGROUP, GOOD_ISGOOD) with the
// values "?" followed by nine ", ?" and then ", ?, 1". That makes 11 placeholders, code plus 9
// values plus the target group, and the literal 1 for GOOD_ISGOOD.
QString InsertSql(const QStringList& columns, const QString& more = {}, const QString& moreValues = {}) {
    return "INSERT INTO GOODS (GOOD_ID, " + columns.join(", ") + more + ") VALUES (?" +
           QString(", ?").repeated(columns.size()) + moreValues + ")";
}

} // namespace

// The count sentence is added only when at least one position was loaded.
QString AtolLoadFinishedText(int loaded) {
    QString text = QStringLiteral("Обработка файла завершена.     ");
    if (loaded > 0)
        text += QStringLiteral("\r\nЗагружено %1 позиций.     ").arg(loaded);
    return text;
}

QString CsvGroupCodeQuestion(qint64 line, int code, const QString& groupName) {
    return QStringLiteral("Позиция в строке %1 не может быть загружена/обновлена,     \r\n"
                          "т.к. код %2 назначен группе %3.      \r\n\r\nПродолжить? ")
        .arg(line)
        .arg(code)
        .arg(groupName);
}

// Every good is written in one transaction. The catch at the end handles throws that do not come
// from a single line: starting the transaction, building the cache, preparing statements, reading
// the group name and the reader itself.
ExchangeOutcome LoadCsvGoods(ConnectionSet& set, QIODevice& file, int targetGroup,
                             const ExchangeHooks& hooks) {
    ExchangeCounts counts;
    try {
        // Created first, so that anything thrown afterwards is rolled back by its destructor.
        LoadTransaction transaction(set);
        GoodsStatements s(set.database);
        KnownGoods known(set.database, kCsvColumns);
        s.groupName.SetSql("SELECT GOOD_NAME FROM GOODS WHERE GOOD_ID = ?");
        // New goods go into targetGroup and are always marked as goods.
        s.insertGood.SetSql(InsertSql(kCsvColumns, ", GOOD_PARENTGROUP, GOOD_ISGOOD", ", ?, 1"));
        s.updateGood.SetSql(UpdateSql(kCsvColumns));
        s.deleteBarcodes.SetSql("DELETE FROM GOODS_BARCODE WHERE GOOD_ID = ?");
        s.insertBarcode.SetSql("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE) VALUES (?, ?)");

        exchange::CsvReader reader(file);
        const auto items = exchange::ReadAheadOf(reader);
        for (;;) {
            // A stop keeps nothing because of the rollback. The counts are rebuilt from the lines
            // read, with the rest set to zero.
            if (StopRequested(hooks))
                return Finish(ExchangeResult::Stopped, {items->LinesRead(), 0, 0, 0});
            std::optional<ExchangeItem> item = items->Next();
            // Updated before the end check, so the final count includes the last line read.
            counts.lines = items->LinesRead();
            if (!item)
                break;
            const qint64 n = item->line;
            // A line the reader could not parse ends the load at that line.
            if (item->kind == ItemKind::Error)
                return Finish(ExchangeResult::Failed, {counts.lines, 0, 0, 0}, item->text,
                              ExchangeMessage::Error, n);
            const GoodRecord& good = item->good;
            auto fail = [&](const QString& text) {
                return Finish(ExchangeResult::Failed, {counts.lines, 0, 0, 0}, text, ExchangeMessage::Error,
                              n);
            };

            // There are four cases. An unknown code is inserted. The code of a group leads to a
            // question. A good is updated when there is no target group or it already sits in the
            // target group. Any other good is skipped.
            const KnownGood existing = known.Find(good.id);
            const std::vector<DbParam> values = CsvValues(good);
            // The print of the values lets RowHolds skip an update that would write exactly what
            // the row already holds.
            const quint64 print = KnownGoods::RowPrint(values);
            bool inserted = false;
            if (!existing.found) {
                try {
                    std::vector<DbParam> row = CodeAnd(good.id, values);
                    row.emplace_back(targetGroup);
                    s.insertGood.Execute(row);
                } catch (const DbError&) {
                    return fail(QStringLiteral("Сбой сервера БД при записи строки %1.      \r\n").arg(n) +
                                kServerAdvice);
                }
                inserted = true;
                // Records the new row as a good in targetGroup, so a later line with the same code
                // updates it instead of inserting it a second time.
                known.StoreRow(good.id, false, targetGroup, print);
            } else if (existing.isGroup) {
                // The group's name is read only for the question; it is left empty when the query
                // returns no row.
                s.groupName.Open({good.id});
                const QString name = s.groupName.Eof() ? QString() : s.groupName.Field(0).AsString();
                s.groupName.Close();
                // Only a groupCode hook that returns true skips the line and goes on. A missing
                // hook or a false answer stops the load, and the stop is rolled back.
                if (hooks.groupCode && hooks.groupCode(CsvGroupCodeQuestion(n, good.id, name))) {
                    Report(hooks, counts);
                    continue;
                }
                return Finish(ExchangeResult::Stopped, {counts.lines, 0, 0, 0},
                              QStringLiteral("Операция загрузки прервана пользователем.     "),
                              ExchangeMessage::Warning, n);
            } else if (targetGroup == 0 || existing.parentGroup == targetGroup) {
                try {
                    if (!known.RowHolds(good.id, print))
                        s.updateGood.Execute(ValuesAnd(values, good.id));
                } catch (const DbError&) {
                    return fail(QStringLiteral("Сбой сервера БД при обновлении данных (строка %1).      \r\n")
                                    .arg(n) +
                                kServerAdvice);
                }
                // The update leaves GOOD_PARENTGROUP unchanged, so the cache keeps the good's
                // existing group.
                known.StoreRow(good.id, false, existing.parentGroup, print);
            } else {
                Report(hooks, counts); // a good of another group stays as it is
                continue;
            }

            // Chooses the field name shown in the barcode error messages: one form for a new good,
            // another for an updated one.
            const QString field = inserted ? QStringLiteral("ШК") : QStringLiteral("Штрихкод");
            // CSV barcodes carry no coefficient.
            switch (ReplaceBarcodes(s, known, good.id, good.barcodes, std::nullopt)) {
            case BarcodeWrite::DeleteFailed:
                return fail(QStringLiteral("Сбой сервера БД при обработке поля '%1' в строке %2.      ")
                                .arg(field)
                                .arg(n));
            case BarcodeWrite::InsertFailed:
                return fail(QStringLiteral("Сбой сервера БД при записи поля '%1' в строке %2.      ")
                                .arg(field)
                                .arg(n));
            case BarcodeWrite::Done:
                break;
            }
            // Skipped lines count as neither loaded nor updated.
            ++(inserted ? counts.loaded : counts.updated);
            Report(hooks, counts);
        }
        try {
            // Nothing is committed until every line is done; on failure the message points at the
            // last line read.
            transaction.Commit();
        } catch (const DbError& e) {
            return Finish(ExchangeResult::Failed, {counts.lines, 0, 0, 0}, kCommitFailed + e.Message(),
                          ExchangeMessage::Error, counts.lines);
        }
        return Finish(ExchangeResult::Done, counts);
    } catch (const DbError& e) {
        return Finish(ExchangeResult::Failed, {counts.lines, 0, 0, 0}, e.Message(), ExchangeMessage::Error,
                      counts.lines);
    }
}

// Lines may be commands, lone barcodes or goods and groups, and all of them are applied in one
// transaction. A failure on any good or command line rolls back everything, including earlier
// delete commands.
ExchangeOutcome LoadAtolGoods(ConnectionSet& set, QIODevice& file, const ExchangeHooks& hooks) {
    ExchangeCounts counts;
    // Status texts are shown only when a status hook is set.
    auto status = [&](const QString& text) {
        if (hooks.status)
            hooks.status(text);
    };
    try {
        LoadTransaction transaction(set);
        GoodsStatements s(set.database);
        // These two are used only by the delete commands.
        FbQuery deleteWares(set.database), deleteAllBarcodes(set.database);
        KnownGoods known(set.database, kAtolColumns);
        s.insertGood.SetSql(InsertSql(kAtolColumns));
        s.updateGood.SetSql(UpdateSql(kAtolColumns));
        s.deleteBarcodes.SetSql("DELETE FROM GOODS_BARCODE WHERE GOOD_ID = ?");
        s.insertBarcode.SetSql(
            "INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (?, ?, ?)");
        // Lone barcode lines are checked against the database, not the cache, and are added
        // without a coefficient.
        s.findBarcode.SetSql("SELECT 1 FROM GOODS_BARCODE WHERE GOOD_ID = ? AND GOOD_BARCODE = ?");
        s.addBarcode.SetSql("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE) VALUES (?, ?)");
        // Deletes every row of GOODS, groups included.
        deleteWares.SetSql("DELETE FROM GOODS");
        deleteAllBarcodes.SetSql("EXECUTE PROCEDURE DELETE_ALL_BARCODES");

        exchange::AtolReader reader(file);
        const auto items = exchange::ReadAheadOf(reader);
        for (;;) {
            if (StopRequested(hooks))
                return Finish(ExchangeResult::Stopped, {items->LinesRead(), 0, 0, 0});
            std::optional<ExchangeItem> item = items->Next();
            counts.lines = items->LinesRead();
            if (!item)
                break;
            const qint64 n = item->line;
            auto fail = [&](const QString& text) {
                return Finish(ExchangeResult::Failed, {counts.lines, 0, 0, 0}, text, ExchangeMessage::Error,
                              n);
            };
            switch (item->kind) {
            case ItemKind::Error:
                return fail(item->text);
            case ItemKind::Command:
                // The cache is cleared after the delete, so every later line for a good is
                // inserted again rather than updated.
                if (item->command == AtolCommand::DeleteAllWares) {
                    status(QStringLiteral("Выполняю команду ''Удалить все товары''. Ждите..."));
                    try {
                        deleteWares.Execute();
                        known.ClearGoods();
                    } catch (const DbError&) {
                        return fail(
                            QStringLiteral("Сбой сервера при выполнении команды DELETEALLWARES.    "));
                    }
                } else if (item->command == AtolCommand::DeleteAllBarcodes) {
                    // Kept in the load's transaction: a later failure or stop brings the barcodes back.
                    status(QStringLiteral("Выполняю команду ''Удалить все щтрихкоды''. Ждите..."));
                    try {
                        // The barcode cache is cleared as well, so ReplaceBarcodes will not skip a
                        // good whose cached barcodes were just deleted.
                        deleteAllBarcodes.Execute();
                        known.ClearBarcodes();
                    } catch (const DbError&) {
                        return fail(
                            QStringLiteral("Сбой сервера при выполнении команды DELETEALLBARCODES.     "));
                    }
                    status(QString());
                }
                break;
            case ItemKind::Barcode: {
                status(QStringLiteral("Выполняю команду ''Добавить штрихкоды''."));
                // A barcode that cannot be added is skipped without a word, as before; it no longer
                // makes the lines before it permanent.
                const exchange::BarcodeRecord& b = item->barcode;
                try {
                    // The pair is added only when that exact good and barcode are not found.
                    s.findBarcode.Open({b.goodId, b.barcode});
                    const bool present = !s.findBarcode.Eof();
                    s.findBarcode.Close();
                    if (!present) {
                        s.addBarcode.Execute({b.goodId, b.barcode});
                        known.AddBarcode(b.goodId, b.barcode, std::nullopt);
                    }
                } catch (const DbError&) {
                    // The query is closed on failure as well, so it is not left open when the next
                    // barcode line runs.
                    s.findBarcode.Close();
                }
                break;
            }
            case ItemKind::Good: {
                const GoodRecord& good = item->good;
                const std::vector<DbParam> values = AtolValues(good);
                const quint64 print = KnownGoods::RowPrint(values);
                try {
                    // A known good is updated only when its print differs; an identical line
                    // writes nothing.
                    if (!known.Find(good.id).found)
                        s.insertGood.Execute(CodeAnd(good.id, values));
                    else if (!known.RowHolds(good.id, print))
                        s.updateGood.Execute(ValuesAnd(values, good.id));
                } catch (const DbError&) {
                    return fail(QStringLiteral(" При записи данных в БД произошел сбой сервера.%1").arg(n));
                }
                // The row is recorded as a group when the line is not a good, with the parent
                // group from the line.
                known.StoreRow(good.id, !good.isGood, good.parentGroup, print);
                // ATOL barcodes are written with the coefficient "1".
                switch (ReplaceBarcodes(s, known, good.id, good.barcodes, kAtolCoefficient)) {
                case BarcodeWrite::DeleteFailed:
                    return fail(QStringLiteral(" Сбой сервера БД при записи данных.     "));
                case BarcodeWrite::InsertFailed:
                    return fail(QStringLiteral(
                        " Сбой сервера БД при записи ШК.     \r\n Загрузка остановлена.     "));
                case BarcodeWrite::Done:
                    break;
                }
                // Counts every good line that was applied, whether it was inserted, updated or
                // already the same.
                ++counts.loaded;
                break;
            }
            }
            // Runs after every kind of item that did not end the load, barcode and command lines
            // included.
            Report(hooks, counts);
        }
        try {
            transaction.Commit();
        } catch (const DbError& e) {
            return Finish(ExchangeResult::Failed, {counts.lines, 0, 0, 0}, kCommitFailed + e.Message(),
                          ExchangeMessage::Error, counts.lines);
        }
        // A successful load finishes with an information text that includes the loaded count.
        return Finish(ExchangeResult::Done, counts, AtolLoadFinishedText(counts.loaded),
                      ExchangeMessage::Information);
    } catch (const DbError& e) {
        return Finish(ExchangeResult::Failed, {counts.lines, 0, 0, 0}, e.Message(), ExchangeMessage::Error,
                      counts.lines);
    }
}

// Counts only goods, not groups. Group 0 means anywhere in the catalogue; any other group means
// goods sitting directly in it. The retaining commit ends the read.
bool CsvUnloadHasGoods(ConnectionSet& set, int group) {
    FbQuery q(set.database);
    if (group == 0)
        q.SetSql("SELECT FIRST 1 1 FROM GOODS WHERE GOOD_ISGOOD = 1");
    else
        q.SetSql("SELECT FIRST 1 1 FROM GOODS WHERE GOOD_ISGOOD = 1 AND GOOD_PARENTGROUP = ?");
    // The group is bound only when the SQL has its placeholder.
    q.Open(group == 0 ? std::vector<DbParam>{} : std::vector<DbParam>{group});
    const bool any = !q.Eof();
    q.Close();
    set.database.CommitRetaining();
    return any;
}

// Counts any row, groups included, which matches what the ATOL unload writes.
bool AtolUnloadHasRows(ConnectionSet& set) {
    FbQuery q(set.database);
    q.SetSql("SELECT FIRST 1 1 FROM GOODS");
    q.Open();
    const bool any = !q.Eof();
    q.Close();
    set.database.CommitRetaining();
    return any;
}

// Group 0 unloads every good; any other group unloads only the goods directly in it, not those in
// subgroups. Barcodes that are empty or only spaces are left out by the TRIM. Both queries share
// params, because each has the same single group placeholder or none.
ExchangeOutcome UnloadCsvGoods(ConnectionSet& set, QIODevice& file, int group,
                               exchange::CsvWriteOptions options, const ExchangeHooks& hooks) {
    try {
        set.database.EnsureConnected();
        FbQuery rows(set.database), barcodeRows(set.database);
        std::vector<DbParam> params;
        if (group == 0) {
            rows.SetSql(QStringLiteral("SELECT %1 FROM GOODS WHERE GOOD_ISGOOD = 1 ORDER BY GOOD_ID")
                            .arg(kGoodColumns));
            barcodeRows.SetSql("SELECT B.GOOD_ID, B.GOOD_BARCODE FROM GOODS_BARCODE B "
                               "WHERE TRIM(B.GOOD_BARCODE) <> '' ORDER BY B.GOOD_BARCODE");
        } else {
            params = {group};
            rows.SetSql(QStringLiteral("SELECT %1 FROM GOODS WHERE GOOD_ISGOOD = 1 AND GOOD_PARENTGROUP = ? "
                                       "ORDER BY GOOD_ID")
                            .arg(kGoodColumns));
            barcodeRows.SetSql("SELECT B.GOOD_ID, B.GOOD_BARCODE FROM GOODS_BARCODE B JOIN GOODS G "
                               "ON G.GOOD_ID = B.GOOD_ID WHERE G.GOOD_PARENTGROUP = ? AND G.GOOD_ISGOOD = 1 "
                               "AND TRIM(B.GOOD_BARCODE) <> '' ORDER BY B.GOOD_BARCODE");
        }
        // All barcodes are read before the header is written, so a database error here leaves the
        // file untouched.
        QHash<int, std::vector<QString>> barcodes = BarcodesBy(barcodeRows, params);
        if (options.header && !Put(file, exchange::CsvHeaderLines()))
            return Finish(ExchangeResult::Failed, {}, kWriteFailed, ExchangeMessage::Error);
        const bool numbersToText = options.numbersToText;
        // The option is copied to a local so the lambda captures a plain bool.
        ExchangeOutcome outcome = WriteRows(rows, params, barcodes, file, hooks, [&](const GoodRecord& good) {
            return exchange::CsvLine(good, numbersToText);
        });
        // Also closes the query after WriteRows returned early on a stop or a write failure.
        rows.Close();
        // The unload only reads, so it commits retaining whatever the outcome of WriteRows was.
        set.database.CommitRetaining();
        return outcome;
    } catch (const DbError& e) {
        set.database.RollbackQuietly();
        return Finish(ExchangeResult::Failed, {}, e.Message(), ExchangeMessage::Error);
    }
}

ExchangeOutcome UnloadAtolGoods(ConnectionSet& set, QIODevice& file, const ExchangeHooks& hooks) {
    try {
        set.database.EnsureConnected();
        FbQuery rows(set.database), barcodeRows(set.database);
        // Ordering by GOOD_ISGOOD writes the rows stored with 0, the groups, before the goods.
        // Unlike the CSV unload this one writes groups too.
        rows.SetSql(QStringLiteral("SELECT %1 FROM GOODS ORDER BY GOOD_ISGOOD, GOOD_ID").arg(kGoodColumns));
        // Only exactly empty barcodes are filtered out here, without TRIM as in the CSV unload.
        barcodeRows.SetSql("SELECT GOOD_ID, GOOD_BARCODE FROM GOODS_BARCODE WHERE GOOD_BARCODE <> '' "
                           "ORDER BY GOOD_BARCODE");
        QHash<int, std::vector<QString>> barcodes = BarcodesBy(barcodeRows, {});
        // The ATOL header is always written; the CSV header depends on an option.
        if (!Put(file, exchange::AtolHeaderLines()))
            return Finish(ExchangeResult::Failed, {}, kWriteFailed, ExchangeMessage::Error);
        ExchangeOutcome outcome = WriteRows(rows, {}, barcodes, file, hooks,
                                            [](const GoodRecord& good) { return exchange::AtolLine(good); });
        rows.Close();
        set.database.CommitRetaining();
        return outcome;
    } catch (const DbError& e) {
        set.database.RollbackQuietly();
        return Finish(ExchangeResult::Failed, {}, e.Message(), ExchangeMessage::Error);
    }
}

} // namespace orkal::db
