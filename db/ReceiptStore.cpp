/*
 * Records a printed receipt and looks up one already recorded. WriteReceiptOnce writes the header
 * through DOC_WRITE, each line through DOC_DETAIL_WRITE, the stock moves the rule asks for and the
 * sold codes, then commits. It rolls back on any DbError: a lock conflict is rethrown as DbError,
 * every other error becomes a RecordingFailed with the stage and line reached. WriteReceipt
 * repeats the whole write while the failure is a lock conflict.
 */
#include "db/ReceiptStore.h"

#include "db/StatementAccess.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace orkal::db {

using platform::DbError;
using platform::DbParam;

namespace {

// An absent text is bound as NULL.
DbParam Optional(const std::optional<QString>& text) {
    return text ? DbParam(*text) : DbParam(nullptr);
}

QString Reason(const DbError& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

// When several rows match, the lowest DOC_ID wins; nullopt when none match.
std::optional<int> FindRecordedReceipt(ConnectionSet& main, int number, const QString& fiscalSign) {
    return Guarded(main, [&](platform::FbQuery& q) -> std::optional<int> {
        q.SetSql("SELECT FIRST 1 DOC_ID FROM DOCUMENTS WHERE DOC_FPD = ? AND DOC_NUMBER = ? ORDER BY DOC_ID");
        q.Open({fiscalSign, number});
        if (q.Eof())
            return std::nullopt;
        return q.Field("DOC_ID").AsInt();
    });
}

namespace {

constexpr int kLockAttempts = 20;
constexpr int kLockPauseMs = 50;

// Another transaction holds a row this one must change.
bool IsLockConflict(const DbError& e) {
    // A lock conflict is recognised only by these words in the engine's message.
    const QString m = e.Message();
    return m.contains("lock conflict") || m.contains("deadlock") || m.contains("concurrent update");
}

int WriteReceiptOnce(ConnectionSet& main, const DocumentHeader& h, const std::vector<DocumentLine>& lines,
                     const StockRule& stock, const SoldCodes& soldCodes) {
    platform::FbQuery& q = StatementAccess::Query(main);
    using Stage = RecordingFailed::Stage;
    Stage stage = Stage::Header;
    std::size_t at = 0;
    try {
        q.Close();
        q.SetSql("SELECT O_DOC_ID FROM DOC_WRITE(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?, ?, ?, ?)");
        // The order of these values must follow DOC_WRITE's inputs, with the two NULLs in the SQL
        // filling the positions between buyer-less payment data and the tax system.
        q.Open({h.docType, h.checkType, h.number, h.fiscalSign, h.date, h.time, h.sum, h.cash, h.cashless,
                Optional(h.prepayment), h.taxSystem, h.user, Optional(h.buyerName), Optional(h.buyerInn)});
        // A procedure that yields no row is treated as a failed header write.
        if (q.Eof())
            throw DbError("DOC_WRITE returned no document");
        const int docId = q.Field("O_DOC_ID").AsInt();
        q.Close();

        // Two more queries on the same database are prepared once before the loop and reused for
        // every line, leaving q free for the detail writes.
        platform::FbQuery read(main.database);
        read.SetSql("SELECT COALESCE(GOOD_MARKTYPE, 0) AS GOOD_MARKTYPE, "
                    "CASE WHEN UPPER(GOOD_W) = 'ДА' OR GOOD_W = '1' THEN 1 ELSE 0 END AS FRACTIONAL_ALLOW, "
                    "GOOD_EDIZM_FFD FROM GOODS WHERE GOOD_ID = ?");
        platform::FbQuery move(main.database);
        move.SetSql("EXECUTE PROCEDURE GOOD_STOCK_MOVE(?, ?, ?)");
        for (at = 0; at < lines.size(); ++at) {
            const DocumentLine& l = lines[at];
            stage = Stage::Line;
            q.SetSql("EXECUTE PROCEDURE DOC_DETAIL_WRITE(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            q.Execute({docId, l.goodId, l.name, l.kind, l.basePrice, l.price, l.quantity, l.unit,
                       l.paymentMethodSign, l.markType, l.vatRate, Optional(l.gtin), Optional(l.serial),
                       Optional(l.markCode), l.country, Optional(l.declaration), l.part});
            q.Close();
            if (!stock)
                continue;
            stage = Stage::Stock;
            read.Open({l.goodId});
            if (read.Eof()) { // an advance, a free price or a good deleted since: no stock to keep
                read.Close();
                continue;
            }
            GoodStock good;
            good.markType = read.Field("GOOD_MARKTYPE").AsInt();
            // GOOD_W counts as fractional when it holds '1' or the word in the statement, in any
            // case.
            good.fractional = read.Field("FRACTIONAL_ALLOW").AsInt() == 1;
            good.unit = read.Field("GOOD_EDIZM_FFD").AsInt();
            read.Close();
            // The rule decides from the good's mark type, fractional flag and unit, and from the
            // line's index; nullopt leaves the stock as it is.
            if (const std::optional<StockMove> m = stock(good, at))
                move.Execute({l.goodId, m->amount, m->decimals});
        }
        // A code the table refuses is undone by the engine with its statement; the rest go on.
        q.SetSql("INSERT INTO MARKCODESOLD (IDENTCODE, FRACTIONALCOUNT) VALUES (?, ?)");
        for (const auto& [code, part] : soldCodes) {
            try {
                q.Execute({code, part});
            } catch (const DbError& e) {
                // A lock conflict abandons the whole attempt so it can be retried; any other
                // refusal skips only this code.
                if (IsLockConflict(e))
                    throw;
            }
        }
        q.Close();
        stage = Stage::Commit;
        main.database.CommitRetaining();
        return docId;
    } catch (const DbError& e) {
        q.Close();
        // Everything written in this attempt is undone. The lock conflict leaves as DbError for
        // WriteReceipt to retry; every other error leaves as RecordingFailed.
        RollBack(main);
        if (IsLockConflict(e))
            throw;
        throw RecordingFailed(stage, at, Reason(e));
    }
}

} // namespace

int WriteReceipt(ConnectionSet& main, const DocumentHeader& h, const std::vector<DocumentLine>& lines,
                 const StockRule& stock, const SoldCodes& soldCodes) {
    for (int attempt = 1;; ++attempt) {
        try {
            return WriteReceiptOnce(main, h, lines, stock, soldCodes);
        } catch (const DbError& e) {
            // Another till's receipt holds a good of this one: it ends in a moment.
            if (attempt >= kLockAttempts)
                throw RecordingFailed(RecordingFailed::Stage::Stock, 0, Reason(e));
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockPauseMs * std::min(attempt, 4)));
        }
    }
}

} // namespace orkal::db
