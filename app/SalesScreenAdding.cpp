/*
 * Connects the sales screen's adding buttons and scans to a sale::GoodsAdding that is built lazily
 * over the database catalogue, and acts as that object's AddingScreen by opening the message boxes
 * and choice dialogs it asks for. Every adding path first calls Ready, which builds the catalogue
 * and the GoodsAdding on the first call made while the data module is connected. Changing the
 * marked-goods entry drops the GoodsAdding, so the next Ready builds it again over the new entry.
 * After a path runs, the added position goes to the day log, the entry line is cleared unless the
 * outcome keeps it, and the goods grid gets the focus back.
 */
#include "app/SalesScreenAdding.h"

#include "admin/CashierLogin.h"
#include "app/GoodsGrid.h"
#include "app/SalesScreenView.h"
#include "app/uGoodName.h"
#include "app/uGoodNameFind.h"
#include "app/uGoodsFound.h"
#include "db/GoodsLookup.h"
#include "db/uDataModule.h"
#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"

#include <QLabel>
#include <QPushButton>

namespace orkal::app {

// m_noMarkedEntry is declared before m_markedEntry, so it already exists when m_markedEntry is
// pointed at it. This default entry answers every marked good with an error box.
SalesScreenAdding::SalesScreenAdding(SalesScreenView& view, sale::SaleCore& core, Environment env,
                                     QWidget* screen)
    : QObject(screen), m_view(view), m_core(core), m_env(std::move(env)), m_screen(screen),
      m_noMarkedEntry(
          std::make_unique<sale::NoMarkedGoodEntry>([](const QString& text) { platform::ShowError(text); })),
      m_markedEntry(m_noMarkedEntry.get()) {
    connect(m_view.btnCode, &QPushButton::clicked, this, &SalesScreenAdding::AddByCode);
    connect(m_view.btnBarcode, &QPushButton::clicked, this, &SalesScreenAdding::AddByBarcodeFromEntryLine);
    connect(m_view.btnFreePrice, &QPushButton::clicked, this, &SalesScreenAdding::AddFreePrice);
    connect(m_view.btnFindName, &QPushButton::clicked, this, &SalesScreenAdding::AddByName);
}

SalesScreenAdding::~SalesScreenAdding() = default;

void SalesScreenAdding::SetMarkedGoodEntry(sale::MarkedGoodEntry* entry) {
    // A null entry falls back to the refusing entry, so m_markedEntry is never null. The
    // GoodsAdding built over the old entry is dropped, and the next Ready builds one over the new
    // entry.
    m_markedEntry = entry ? entry : m_noMarkedEntry.get();
    m_adding.reset();
}

// Returns false without a connected data module, and each adding path then does nothing. The
// catalogue and the GoodsAdding are built together whenever no GoodsAdding exists, so a reset by
// SetMarkedGoodEntry replaces the catalogue as well.
bool SalesScreenAdding::Ready() {
    if (!m_env.dataModule || !m_env.dataModule->IsConnected())
        return false;
    if (!m_adding) {
        m_catalogue = std::make_unique<db::DatabaseCatalogue>(m_env.dataModule->Main());
        sale::AddingScreen& screen = *this;
        m_adding = std::make_unique<sale::GoodsAdding>(m_core.receipt, m_core.state, *m_catalogue, screen,
                                                       *m_markedEntry);
    }
    return true;
}

// The day log keeps what went into the receipt, for the administrator settling a dispute.
void SalesScreenAdding::LogAddedPosition() const {
    const sale::ReceiptModel& r = m_core.receipt;
    const int row = r.CurrentRow();
    // A row whose id cell is blank is logged under the fixed free-price caption instead of its
    // name cell.
    const QString name = r.Cell(row, sale::kColId).trimmed().isEmpty()
                             ? QStringLiteral("позиция по свободной цене")
                             : r.Cell(row, sale::kColName).trimmed();
    platform::LogEvent(QString("Чек: %1 (код %2), %3 x %4 = %5; итог %6")
                           .arg(name, r.Cell(row, sale::kColId).trimmed(),
                                r.Cell(row, sale::kColQuantity).trimmed(),
                                r.Cell(row, sale::kColPrice).trimmed(), r.Cell(row, sale::kColSum).trimmed(),
                                r.ReceiptTotal()));
}

void SalesScreenAdding::Done(const sale::AddOutcome& outcome) {
    if (outcome.added)
        LogAddedPosition();
    // The typed code is cleared for the next entry unless the outcome asks to keep it.
    if (!outcome.keepEntry)
        m_view.lblVvod->clear();
    // The screen takes the keys back, on the row the good went to.
    m_view.GoodsGrid->setFocus();
}

void SalesScreenAdding::AddByCode() {
    if (Ready())
        Done(m_adding->AddByCode(m_view.lblVvod->text()));
}

void SalesScreenAdding::AddByBarcodeFromEntryLine() {
    if (Ready())
        Done(m_adding->AddByBarcode(m_view.lblVvod->text()));
}

void SalesScreenAdding::AddScanned(const QString& barcode) {
    if (Ready())
        Done(m_adding->AddByBarcode(barcode));
}

void SalesScreenAdding::AddFreePrice() {
    if (Ready())
        Done(m_adding->AddFreePrice(m_view.lblVvod->text()));
}

// Each good picked in the name search comes here. Unlike the other paths, this one returns whether
// the good went in and does not move the focus, because the search window stays open.
bool SalesScreenAdding::AddChosenGood(const db::CatalogueRecord& good) {
    if (!Ready())
        return false;
    const bool added = m_adding->AddChosenGood(good);
    if (added) {
        LogAddedPosition();
        m_view.lblVvod->clear();
    }
    return added;
}

void SalesScreenAdding::AddByName() {
    if (!Ready())
        return;
    // The search window calls AddChosenGood for each pick and ignores its result. The focus
    // returns to the grid only after the window is closed.
    TfmGoodNameFind search(
        *m_env.dataModule, m_env.nameIndex, [this](const db::CatalogueRecord& good) { AddChosenGood(good); },
        m_screen);
    search.Execute();
    m_view.GoodsGrid->setFocus();
}

void SalesScreenAdding::NameFreePricePosition() {
    const int row = m_core.receipt.CurrentRow();
    // Does nothing unless the current row can be named as a free-price position and the database
    // is connected.
    if (!sale::CanNameFreePrice(m_core.receipt, row) || !Ready())
        return;
    std::vector<db::UnitChoice> units;
    try {
        units = db::UnitPickList(m_env.dataModule->Main());
    } catch (const std::exception& e) {
        platform::ShowError(sale::GoodsAdding::kDatabaseFailure + QString::fromStdString(e.what()));
        return;
    }
    TfmGoodName dialog(m_core.receipt, row, std::move(units), m_screen);
    platform::RunModal(dialog);
    m_view.GoodsGrid->setFocus();
}

void SalesScreenAdding::ShowError(const QString& text) {
    platform::ShowError(text);
}

void SalesScreenAdding::ShowWarning(const QString& text) {
    platform::ShowWarning(text);
}

std::optional<db::CatalogueRecord> SalesScreenAdding::ChooseGood(sale::GoodsChoiceMode mode,
                                                                 const sale::GoodsPages& pages,
                                                                 const sale::GoodsChoiceCheck& check) {
    TfmGoodsFound list(mode, pages, check, m_screen);
    // A cancelled list gives no good; an accepted list gives the good chosen in it.
    if (platform::RunModal(list) != QDialog::Accepted)
        return std::nullopt;
    return list.Chosen();
}

int SalesScreenAdding::AskVatRate() {
    // This and the next two hooks are answered by the environment. By default the VAT rate is 0,
    // there is no recipe, and restoring the marking status does nothing.
    return m_env.askVatRate();
}

std::optional<QString> SalesScreenAdding::AskRecipe() {
    return m_env.askRecipe();
}

bool SalesScreenAdding::TryCashierCard(const QString& code) {
    return admin::CardLoginOnSalesScreen(m_core.state, m_env.dataModule->Main(), code, false);
}

void SalesScreenAdding::RestoreMarkingStatus() {
    m_env.restoreMarkingStatus();
}

} // namespace orkal::app
