#pragma once

#include "db/ConnectionSet.h"
#include "db/CountryStore.h"
#include "platform/firebird/FbDatabase.h"

#include <QDialog>
#include <optional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace orkal::sale {
class ReceiptModel;
}

namespace orkal::admin {

// The countries list on its own connection, read anew whenever it is shown. Its mode says who
// opened it: the menu (editing), the good editor (choose a country for a good) or the receipt grid
// (choose a country for the current position).
class TfmCountries : public QDialog {
    Q_OBJECT
public:
    enum Mode { kEditing = 1, kForGood = 2, kForReceipt = 3 };

    // Mode 1 or 2 (mode 3 without a receipt only closes on a choice).
    TfmCountries(const platform::FbConnectParams& params, Mode mode, QWidget* parent = nullptr);
    // Mode 3: the choice goes into the country column of the receipt's current row.
    TfmCountries(const platform::FbConnectParams& params, sale::ReceiptModel& receipt,
                 QWidget* parent = nullptr);
    ~TfmCountries() override;

    Mode WindowMode() const { return m_mode; }
    // COUNTRY_ID_RECORD of the row under the cursor; 0 when the list is empty.
    int CurrentId() const;
    // After a choice in mode 2: the code as the row holds it, and the text the good editor shows.
    const QString& ChosenCode() const { return m_chosenCode; }
    const QString& ChosenText() const { return m_chosenText; }

    QTableWidget* DBGrid1 = nullptr;
    QPushButton* btnAdd = nullptr; // "OK" when choosing
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfmCountries(const platform::FbConnectParams& params, Mode mode, sale::ReceiptModel* receipt,
                 QWidget* parent);

    // Reads the list again and puts the cursor on the row of `id`, or else on row `row` (the
    // last row when fewer remain).
    void Reload(int id, int row = 0);
    void Fill();
    int CurrentRow() const;

    void AddOrChoose();
    void Choose(int row);
    void EditCountry();
    void DeleteCountry();

    db::ConnectionSet m_set;
    Mode m_mode;
    sale::ReceiptModel* m_receipt = nullptr;
    std::vector<db::CountryRecord> m_rows;
    QString m_chosenCode, m_chosenText;
};

// The menu's countries list (mode 1).
void ShowCountries(const platform::FbConnectParams& params, QWidget* parent = nullptr);

struct ChosenCountry {
    QString code; // as the row holds it: the good's value
    QString text; // "(040) АВСТРИЯ": what its country field shows
};
// The good editor's choice (mode 2); nothing when the list was closed without one.
std::optional<ChosenCountry> ChooseCountryForGood(const platform::FbConnectParams& params,
                                                  QWidget* parent = nullptr);
// The receipt grid's choice (mode 3); true when a code was written into the current row.
bool ChooseCountryForReceipt(const platform::FbConnectParams& params, sale::ReceiptModel& receipt,
                             QWidget* parent = nullptr);

} // namespace orkal::admin
