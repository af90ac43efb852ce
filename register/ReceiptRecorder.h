#pragma once

#include "db/ConnectionSet.h"
#include "register/PendingReceipts.h"

#include <QString>
#include <optional>

namespace orkal::kkt {

// Writes printed receipts into the shop's books: the document, its lines, the stock and the sold
// marking codes. A receipt stays in the pending journal until the database holds it, so a failed
// write is tried again later; one already recorded (same register number and fiscal sign) is
// never written twice.
class ReceiptRecorder {
public:
    ReceiptRecorder(db::ConnectionSet& main, PendingReceipts& journal) : m_main(main), m_journal(journal) {}

    struct Outcome {
        std::optional<int> documentId; // the recorded document
        QString error;                 // the text for the cashier when it was not recorded
    };
    // Records the printed receipt of the journal's entry and removes the entry once recorded.
    Outcome Record(const QString& entryId, const ReceiptToRecord& receipt);
    // Records every printed receipt still waiting, oldest first; how many were recorded.
    int RecordWaiting();
    // After a crash: receipts that were on their way to the register when the program stopped.
    // Nobody knows whether they were printed; they are kept as unconfirmed. Returns how many.
    int MarkInterrupted();

    // The first line of every recording failure names the journal, so the cashier knows nothing is lost.
    static constexpr const char* kKeptText =
        "\r\n\r\n Чек сохранён в журнале ожидающих чеков     \r\n и будет записан в БД автоматически.     ";

private:
    db::ConnectionSet& m_main;
    PendingReceipts& m_journal;
};

} // namespace orkal::kkt
