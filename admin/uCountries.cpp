/*
 * Shows the countries list in a dialog with its own connection set, in one of three modes: editing
 * with add, edit and delete buttons, or choosing a country for a good or for the current receipt
 * row. The grid is refilled from the database on each non-spontaneous show and after every add,
 * edit or delete. m_rows is the data behind it, and the grid cursor selects the current record.
 * Every choice goes through Choose, which checks the code for a good or writes it into the
 * receipt, then accepts. The free functions build the dialog per call and run it modally.
 */
#include "admin/uCountries.h"

#include "admin/CountryRules.h"
#include "admin/uCountryEdit.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "sale/ReceiptModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace orkal::admin {

namespace {

constexpr const char* kReadFailed = "Нет соединения с БД";

} // namespace

TfmCountries::TfmCountries(const platform::FbConnectParams& params, Mode mode, QWidget* parent)
    : TfmCountries(params, mode, nullptr, parent) {}

TfmCountries::TfmCountries(const platform::FbConnectParams& params, sale::ReceiptModel& receipt,
                           QWidget* parent)
    : TfmCountries(params, kForReceipt, &receipt, parent) {}

TfmCountries::TfmCountries(const platform::FbConnectParams& params, Mode mode, sale::ReceiptModel* receipt,
                           QWidget* parent)
    : QDialog(parent), m_mode(mode), m_receipt(receipt) {
    // The parameters go into the dialog's own set, whose database the destructor disconnects.
    m_set.SetParams(params);
    setObjectName("fmCountries");
    setWindowTitle(kCountriesCaption);

    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({"Код страны", "Наименование"});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 110);
    DBGrid1->viewport()->installEventFilter(this);

    // In both choosing modes the first button becomes OK, and edit and delete are hidden.
    const bool choosing = m_mode != kEditing;
    btnAdd = platform::ListButton(this, "btnAdd", choosing ? "OK" : "ДОБАВИТЬ");
    btnEdit = platform::ListButton(this, "btnEdit", "ИЗМЕНИТЬ");
    btnDelete = platform::ListButton(this, "btnDelete", "УДАЛИТЬ");
    btnClose = platform::ListButton(this, "btnClose", "ЗАКРЫТЬ");
    btnEdit->setVisible(!choosing);
    btnDelete->setVisible(!choosing);
    QHBoxLayout* buttons = platform::ButtonRow({btnAdd, btnEdit, btnDelete}, {btnClose});

    auto* col = new QVBoxLayout(this);
    col->addWidget(DBGrid1, 1);
    col->addLayout(buttons);
    resize(560, 520);

    connect(btnAdd, &QPushButton::clicked, this, &TfmCountries::AddOrChoose);
    connect(btnEdit, &QPushButton::clicked, this, &TfmCountries::EditCountry);
    connect(btnDelete, &QPushButton::clicked, this, &TfmCountries::DeleteCountry);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click chooses in both choosing modes and does nothing while editing.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (m_mode != kEditing)
            Choose(row);
    });
}

TfmCountries::~TfmCountries() {
    m_set.database.Disconnect();
}

void TfmCountries::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as one from the window system, does not reread. A show by the
    // program rereads with id 0, which puts the cursor on the first row.
    if (!event->spontaneous())
        Reload(0);
}

// The wheel moves the cursor by one row instead of scrolling pages.
bool TfmCountries::eventFilter(QObject* watched, QEvent* event) {
    // The wheel event is consumed even with a zero delta or no current row, so the grid never
    // scrolls by wheel. For example, on row 4 of 10 a downward turn (negative delta) moves to row
    // 5, and on the last row the cursor stays.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int row = DBGrid1->currentRow();
        if (delta != 0 && row >= 0)
            DBGrid1->setCurrentCell(std::clamp(row + (delta < 0 ? 1 : -1), 0, DBGrid1->rowCount() - 1),
                                    std::max(DBGrid1->currentColumn(), 0));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int TfmCountries::CurrentRow() const {
    const int row = DBGrid1->currentRow();
    // A grid row without a matching m_rows entry counts as none (-1).
    return row >= 0 && row < int(m_rows.size()) ? row : -1;
}

int TfmCountries::CurrentId() const {
    const int row = CurrentRow();
    return row < 0 ? 0 : m_rows[size_t(row)].id;
}

void TfmCountries::Reload(int id, int row) {
    // m_rows is emptied before the read, so a failed read fills an empty grid.
    m_rows.clear();
    try {
        m_rows = db::ReadCountryList(m_set);
    } catch (const platform::DbError&) {
        Fill();
        platform::ShowError(kReadFailed);
        return;
    }
    Fill();
    if (m_rows.empty())
        return;
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [id](const auto& r) { return r.id == id; });
    // An id found in the new list wins; id 0 or an id not found falls back to row, clamped. For
    // example, after deleting the last of 5 rows, row 4 clamps to 3.
    if (id != 0 && found != m_rows.end())
        row = int(found - m_rows.begin());
    DBGrid1->setCurrentCell(std::clamp(row, 0, int(m_rows.size()) - 1), 0);
}

void TfmCountries::Fill() {
    // Grid row i shows m_rows[i]; CurrentRow and Choose depend on that match.
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        DBGrid1->setItem(i, 0, new QTableWidgetItem(m_rows[size_t(i)].code));
        DBGrid1->setItem(i, 1, new QTableWidgetItem(m_rows[size_t(i)].name));
    }
}

void TfmCountries::AddOrChoose() {
    if (m_mode != kEditing) {
        Choose(CurrentRow());
        return;
    }
    // A null record opens the editor for a new country, and its SavedId puts the cursor on the new
    // row.
    TfmCountryEdit editor(m_set, nullptr, this);
    if (platform::RunModal(editor) == QDialog::Accepted)
        Reload(editor.SavedId());
}

void TfmCountries::Choose(int row) {
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const db::CountryRecord& country = m_rows[size_t(row)];
    if (m_mode == kForGood) {
        // For a good, a code that fails IsPickableCountryCode is refused and the dialog stays
        // open.
        if (!IsPickableCountryCode(country.code)) {
            platform::ShowError(kBadPickedCountryCode);
            return;
        }
        m_chosenCode = country.code;
        m_chosenText = PickedCountryText(country.code, country.name);
    } else if (m_receipt) {
        // A receipt row takes the code as it stands, even one a good could not have.
        m_chosenCode = country.code;
        // The code goes into the country column of the receipt's current row.
        m_receipt->SetCell(m_receipt->CurrentRow(), sale::kColCountry, country.code);
    }
    accept();
}

void TfmCountries::EditCountry() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The editor gets the address of a local copy rather than of an element of m_rows.
    const db::CountryRecord country = m_rows[size_t(row)];
    TfmCountryEdit editor(m_set, &country, this);
    if (platform::RunModal(editor) == QDialog::Accepted)
        Reload(editor.SavedId(), row);
}

void TfmCountries::DeleteCountry() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    const db::CountryRecord country = m_rows[size_t(row)];
    // A country that IsCountryDeletable rejects is refused before any question is asked.
    if (!IsCountryDeletable(country.code)) {
        platform::ShowError(kCountryNotDeletable);
        return;
    }
    if (!platform::AskYesNo(DeleteCountryQuestion(country.code, country.name), kDeleteCountryCaption))
        return;
    try {
        db::DeleteCountry(m_set, country.id);
    } catch (const platform::DbError&) {
        platform::ShowError(kCountryDeleteFailed);
        return;
    }
    // The cursor stays at the same row index, which now shows the next country or, at the end, the
    // new last one.
    Reload(0, row);
}

void ShowCountries(const platform::FbConnectParams& params, QWidget* parent) {
    // The dialog lives on the stack, so its destructor's Disconnect runs when the function
    // returns.
    TfmCountries list(params, TfmCountries::kEditing, parent);
    platform::RunModal(list);
}

std::optional<ChosenCountry> ChooseCountryForGood(const platform::FbConnectParams& params, QWidget* parent) {
    TfmCountries list(params, TfmCountries::kForGood, parent);
    if (platform::RunModal(list) != QDialog::Accepted)
        return std::nullopt;
    // The chosen values are copied out before the dialog is destroyed at return.
    return ChosenCountry{list.ChosenCode(), list.ChosenText()};
}

bool ChooseCountryForReceipt(const platform::FbConnectParams& params, sale::ReceiptModel& receipt,
                             QWidget* parent) {
    TfmCountries list(params, receipt, parent);
    return platform::RunModal(list) == QDialog::Accepted;
}

} // namespace orkal::admin
