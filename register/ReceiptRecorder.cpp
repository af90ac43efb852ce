/*
 * Moves a printed receipt from the pending journal into the database. Record first looks for a
 * document with the same register number or fiscal sign. It writes the document, lines, stock
 * moves and sold codes only when none is found, and removes the journal entry only after that
 * succeeds. Database failures become the cashier's text with the journal note appended and leave
 * the entry in place.
 */
#include "register/ReceiptRecorder.h"

#include "db/ReceiptStore.h"
#include "platform/EventLog.h"
#include "platform/firebird/DbError.h"
#include "register/ReceiptRecording.h"

namespace orkal::kkt {

namespace {

// Line and Stock stages get their own messages. Header, Commit and any other stage share the
// general one.
QString FailureText(db::RecordingFailed::Stage stage) {
    using Stage = db::RecordingFailed::Stage;
    switch (stage) {
    case Stage::Line:
        return " При записи чека в БД произошла ошибка.     \r\n\r\n Чек не будет записан в БД. ";
    case Stage::Stock:
        return " При записи чека в БД произошел сбой.      \r\n\r\n Чек не будет зафиксирован в БД.     ";
    case Stage::Header:
    case Stage::Commit:
        break;
    }
    return " При записи чека в БД произошла ошибка.     ";
}

QString Describe(const ReceiptToRecord& r) {
    return QString("ФД %1, ФП %2, сумма %3").arg(r.printed.fiscalDocNum, r.printed.fiscalSign, r.summary.sum);
}

} // namespace

ReceiptRecorder::Outcome ReceiptRecorder::Record(const QString& entryId, const ReceiptToRecord& r) {
    Outcome out;
    try {
        const db::DocumentHeader header = DocumentHeaderOf(r);
        // A receipt with neither a number nor a sign skips the lookup and is always written,
        // because nothing identifies an earlier copy.
        std::optional<int> id = header.number != 0 || !header.fiscalSign.isEmpty()
                                    ? db::FindRecordedReceipt(m_main, header.number, header.fiscalSign)
                                    : std::nullopt;
        if (!id) {
            const int operation = r.header.operationType;
            const int sign = r.header.paymentMethodSign;
            id = db::WriteReceipt(
                m_main, header, DocumentLinesOf(r),
                [&](const db::GoodStock& good, std::size_t line) {
                    return StockMoveOf(good, r.positions[line], operation, sign);
                },
                operation == 1 ? SoldCodesOf(r.positions) : db::SoldCodes{});
            platform::LogEvent(QString("Чек записан в БД: документ %1, %2").arg(*id).arg(Describe(r)));
        }
        out.documentId = id;
    } catch (const db::RecordingFailed& e) {
        out.error = FailureText(e.stage) + kKeptText;
        platform::LogEvent(
            QString("Чек не записан в БД (%1): %2").arg(Describe(r), QString::fromUtf8(e.what())));
        return out;
    } catch (const platform::DbError& e) {
        // A DbError that is not a RecordingFailed is reported with the Header stage's text.
        out.error = FailureText(db::RecordingFailed::Stage::Header) + kKeptText;
        platform::LogEvent(QString("Чек не записан в БД (%1): %2").arg(Describe(r), e.Message()));
        return out;
    }
    // Reached only when the receipt is in the database, including when an earlier copy was found.
    // A failed removal is only logged.
    if (const QString failed = m_journal.Remove(entryId); !failed.isEmpty())
        platform::LogEvent("Журнал ожидающих чеков: " + failed); // recorded; a retry finds it there
    return out;
}

int ReceiptRecorder::RecordWaiting() {
    int recorded = 0;
    for (const PendingReceipts::Entry& e : m_journal.Waiting()) {
        if (!Record(e.id, e.receipt).documentId)
            break; // the database refuses: the older receipt stays first in line
        ++recorded;
    }
    return recorded;
}

int ReceiptRecorder::MarkInterrupted() {
    int marked = 0;
    for (const PendingReceipts::Entry& e : m_journal.Entries()) {
        if (e.state != PendingReceipts::State::Sending)
            continue;
        // A failed rewrite is logged the same way but not counted, and the entry stays in Sending.
        if (m_journal.MarkUnconfirmed(e.id, e.receipt).isEmpty())
            ++marked;
        platform::LogEvent("Чек прерван при печати, проверьте его по ККТ: " + e.id);
    }
    return marked;
}

} // namespace orkal::kkt
