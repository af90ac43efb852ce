/*
 * Connects the sale's marked-good entry to this workstation's dialogs and callbacks. A code comes
 * either from the serial-number dialog or straight from the entry line. Both paths go through the
 * shared MarkCodeScan, which calls back into the private screen methods below for messages,
 * amounts, part of pack and the online and register checks. An accepted unit is copied into the
 * current good and held in m_taken until UnitWritten turns it into a marked-unit row; each new
 * request first drops any unit still held.
 */
#include "marking/MarkedGoodScanEntry.h"

#include "marking/uQuerySerialNumber.h"
#include "platform/MessageBoxes.h"

namespace orkal::marking {

MarkedGoodScanEntry::MarkedGoodScanEntry(sale::SaleCore& core, Environment env)
    : m_core(core), m_env(std::move(env)), m_scan(core.receipt, core.markedUnits, core.state, *this) {}

bool MarkedGoodScanEntry::RequestMarkCode(const db::CatalogueRecord& good, const QString& gtin,
                                          sale::CurrentGood& current) {
    m_taken.reset();
    TfmQuerySerialNumber dialog(m_scan, good, gtin, m_env.parent);
    // The dialog ends with 1 only when a scan was accepted; any other result, cancel included,
    // leaves m_taken empty.
    if (platform::RunModal(dialog) != 1)
        return false;
    Take(current);
    return true;
}

bool MarkedGoodScanEntry::TakeScannedCode(const db::CatalogueRecord& good, const QString& source,
                                          sale::CurrentGood& current) {
    m_taken.reset();
    const std::optional<bool> taken = m_scan.FromEntryLine(good, source);
    if (!taken) // not a code of the good's mark type: ask for one
        return RequestMarkCode(good, good.barcode, current);
    // false means the code was taken as the good's but refused, so nothing is passed to the
    // current good.
    if (!*taken)
        return false;
    Take(current);
    return true;
}

void MarkedGoodScanEntry::Take(sale::CurrentGood& current) {
    const sale::ScannedUnit& unit = m_scan.Unit();
    current.scannedCode = unit.gtin;
    current.partialSale = unit.partialSale;
    current.markedUnitPrice = unit.unitPrice;
    current.enteredAmount = unit.weightFromCode;
    m_taken = unit;
}

void MarkedGoodScanEntry::UnitWritten(const db::CatalogueRecord& good, const sale::CurrentGood& current,
                                      int row) {
    (void)row;
    if (!m_taken)
        return;
    sale::MarkedUnitRow unit = sale::MarkedUnitRowOf(good, *m_taken, current.unit);
    if (good.markType == 28)
        unit.prescription = current.industryRequisite;
    m_core.markedUnits.Append(std::move(unit));
    // Consumed once: a second call for the same unit finds m_taken empty and appends nothing.
    m_taken.reset();
}

void MarkedGoodScanEntry::ShowError(const QString& text) {
    platform::ShowError(text);
}

void MarkedGoodScanEntry::ShowWarning(const QString& text) {
    platform::ShowWarning(text);
}

bool MarkedGoodScanEntry::AskToGoOn(const QString& text, bool withCancel) {
    return withCancel ? platform::AskYesNoCancel(text, platform::MessageButton::Cancel)
                      : platform::AskYesNo(text);
}

std::optional<QString> MarkedGoodScanEntry::AskAmount(const QString& caption) {
    // Without a callback, every such question counts as not answered.
    return m_env.askAmount ? m_env.askAmount(caption) : std::nullopt;
}

std::optional<sale::PartialSale> MarkedGoodScanEntry::AskPartOfPack(const db::CatalogueRecord& good) {
    return m_env.askPartOfPack ? m_env.askPartOfPack(good) : std::nullopt;
}

sale::OnlineStep MarkedGoodScanEntry::CheckOnline(const db::CatalogueRecord& good, sale::ScannedUnit& unit,
                                                  sale::ScanSource source) {
    return m_env.checkOnline ? m_env.checkOnline(good, unit, source) : sale::OnlineStep::GoOn;
}

bool MarkedGoodScanEntry::CheckInRegister(const db::CatalogueRecord& good, sale::ScannedUnit& unit) {
    // With no callback set, the register check counts as failed.
    return m_env.checkInRegister && m_env.checkInRegister(good, unit);
}

void MarkedGoodScanEntry::RestoreMarkingStatus() {
    m_env.restoreMarkingStatus();
}

} // namespace orkal::marking
