#pragma once

#include "register/FiscalPositions.h"
#include "register/PendingReceipts.h"
#include "register/ReceiptRecord.h"
#include "register/ReceiptSummary.h"
#include "sale/SaleCore.h"

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace orkal::db {
class TDataModule1;
}

namespace orkal::app {

struct SalesScreenView;
class ReceiptScreen;

// "РАСЧЕТ": the receipt's checks and fiscal positions, the payment dialog, the summary window that
// prints the receipt, and the reset of the sales screen for the next receipt once it was printed.
class SalesScreenCheckout : public QObject {
    Q_OBJECT
public:
    struct Environment {
        db::TDataModule1* dataModule = nullptr;
        // Prints the receipt in the register with the screen's progress window and boxes.
        std::function<kkt::PrintedReceipt(const kkt::FiscalReceiptHeader&, const kkt::FiscalPositions&,
                                          const kkt::FiscalPayment&)>
            print;
        std::function<bool()> registerConnected = [] { return false; };
        // The marked units of the open receipt, in the order of their list.
        std::function<std::vector<kkt::MarkedUnit>()> markedUnits = [] {
            return std::vector<kkt::MarkedUnit>{};
        };
        // Where receipts wait for the database; empty: the data folder's "pending-receipts".
        QString pendingReceiptsFolder;
        // The report project of the printed forms; empty: the one beside the program.
        QString reportProject;
    };

    SalesScreenCheckout(SalesScreenView& view, QWidget& window, sale::SaleCore& core, ReceiptScreen& receipt,
                        Environment env);

    void Settle();
    // At the first show: receipts a crash interrupted are marked, printed ones still waiting are
    // recorded, and the mark on the screen tells what is left.
    void RecordPendingReceipts();
    const kkt::PendingReceipts& Journal() const { return m_journal; }
    // A receipt with marked goods failed at closing: "РАСЧЕТ" stays off until the program restarts.
    bool SettlingBlocked() const { return m_settlingBlocked; }
    // The same after a marking check lost the session that held the receipt's accepted codes.
    void BlockSettling();
    // The fiscal positions of the last "РАСЧЕТ"; empty after the screen was reset.
    const kkt::FiscalPositions& Positions() const { return m_positions; }

private:
    QString Option(const char* name) const;
    kkt::AfterPrinting PrintAndRecord(const kkt::FiscalReceiptHeader& header,
                                      const kkt::ReceiptSummary& summary);
    void ResetForNextReceipt();
    // The number a goods cheque was prepared with, and whether it was printed.
    struct GoodsChequeState {
        int number = 0;
        QString prefix;
        bool taken = false; // the number is this receipt's: a second print shows it again
        bool printed = false;
    };
    // "ТОВАРНЫЙ ЧЕК" for the receipt on the screen.
    void PrintGoodsCheque(qint64 printMarker, GoodsChequeState& cheque);
    // Closing the summary window of a recorded receipt whose cheque was printed.
    void StoreGoodsChequeNumber(qint64 printMarker, const GoodsChequeState& cheque);
    // The recorded document's id, or -1 with the failure shown.
    qint64 Record(const QString& entry, const kkt::ReceiptToRecord& receipt);
    void ShowPendingMark();

    SalesScreenView& m_view;
    QWidget& m_window;
    sale::SaleCore& m_core;
    ReceiptScreen& m_receipt;
    Environment m_env;
    kkt::PendingReceipts m_journal;
    kkt::FiscalPositions m_positions;
    bool m_settlingBlocked = false;
};

} // namespace orkal::app
