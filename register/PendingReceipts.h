#pragma once

#include "register/ReceiptRecord.h"

#include <QString>
#include <vector>

namespace orkal::kkt {

// Receipts on their way from the register to the database, one file each in a folder of their
// own, written durably. A receipt is written before the register is asked to open it, marked
// printed with the register's number and sign once it is closed, and removed once the database
// holds it or the register refused it. What is left after a crash tells what the books lack.
class PendingReceipts {
public:
    enum class State {
        Sending,     // on its way to the register
        Printed,     // closed by the register, not yet in the database
        Unconfirmed, // the register may have printed it: nobody knows its number
    };
    struct Entry {
        QString id;
        State state = State::Sending;
        ReceiptToRecord receipt;
    };

    explicit PendingReceipts(QString folder);
    const QString& Folder() const { return m_folder; }

    // Writes the receipt before printing; the id of its entry, or empty with the reason in `error`.
    QString Begin(const ReceiptToRecord& receipt, QString* error);
    // The register closed the receipt: the entry is rewritten with the receipt as it stands now,
    // the register's number, sign and clock in it.
    QString MarkPrinted(const QString& id, const ReceiptToRecord& receipt);
    // Nobody knows whether the register printed it.
    QString MarkUnconfirmed(const QString& id, const ReceiptToRecord& receipt);
    // The receipt is in the database, or was never printed: its entry goes.
    QString Remove(const QString& id);

    // Every entry, oldest first; an unreadable file is skipped and named in `unreadable`.
    std::vector<Entry> Entries(QStringList* unreadable = nullptr) const;
    // Printed receipts waiting for the database, oldest first.
    std::vector<Entry> Waiting() const;
    // Receipts the books may lack: printed or unconfirmed.
    int Outstanding() const;

private:
    QString Path(const QString& id) const;
    QString Write(const Entry& entry);

    QString m_folder;
};

} // namespace orkal::kkt
