#pragma once

#include "db/ConnectionSet.h"
#include "db/ReceiptSearchStore.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orkal::kkt {

class FoundTableModel;

// What the search window takes from the sales screen and the data module.
struct FindCheckContext {
    platform::FbConnectParams params;   // the window's own connection
    db::ConnectionSet* main = nullptr;  // the cheque table and the numbering
    std::function<int()> operationType; // the sales screen's operation, read when needed
    QString reportProject;              // empty: the project beside the program
};

// "Найти чек": fiscal receipts by fiscal sign, dates and buyer, the lines of the current one, and
// a goods cheque copy of a sale.
class TfmFindCheck : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Найти чек";

    explicit TfmFindCheck(FindCheckContext context, QWidget* parent = nullptr);
    ~TfmFindCheck() override;

    // Runs the search with the criteria as they stand.
    void Find();
    // A goods cheque copy of the current receipt.
    void PrintCopy();

    // The receipt under the cursor of the receipt list, if any.
    const db::FoundReceipt* CurrentReceipt() const;
    const std::vector<db::FoundReceiptLine>& CurrentLines() const { return m_lines; }

    QLineEdit* edFPDFind = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QLineEdit* LabeledEdit2 = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* Button1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QGroupBox* GroupBox3 = nullptr; // "ОТКРЫТЬ"
    QPushButton* btnOpenCheck = nullptr;
    QPushButton* btnOpenPosition = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ShowLinesOfCurrent();
    void ShowReceipts(std::vector<db::FoundReceipt> receipts);
    void Reselect(int documentId, int visibleRow);
    db::ReceiptSearchCriteria Criteria() const;

    FindCheckContext m_context;
    db::ConnectionSet m_set;
    std::vector<db::FoundReceipt> m_receipts;
    std::vector<db::FoundReceiptLine> m_lines;
    db::ReceiptSearchCriteria m_lastCriteria;
    FoundTableModel* m_receiptModel = nullptr;
    FoundTableModel* m_lineModel = nullptr;
};

} // namespace orkal::kkt
