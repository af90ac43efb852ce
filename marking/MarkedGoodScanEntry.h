#pragma once

#include "sale/MarkCodeScan.h"
#include "sale/MarkedGoodEntry.h"
#include "sale/SaleCore.h"

#include <functional>
#include <optional>

class QWidget;

namespace orkal::marking {

// The marked goods' way into the receipt on this workstation: the scan dialog for the code, name
// and list paths, a code scanned straight into the entry line, and the unit kept until its
// position is written.
class MarkedGoodScanEntry final : public sale::MarkedGoodEntry, private sale::MarkEntryScreen {
public:
    struct Environment {
        QWidget* parent = nullptr;
        // The count input in its weight or volume mode; nothing when not entered.
        std::function<std::optional<QString>(const QString& caption)> askAmount;
        // The part-of-pack dialog; nothing when cancelled.
        std::function<std::optional<sale::PartialSale>(const db::CatalogueRecord&)> askPartOfPack;
        // The code's check in the register.
        std::function<bool(const db::CatalogueRecord&, sale::ScannedUnit&)> checkInRegister;
        // The permissive mode's online check; without one every unit goes on.
        std::function<sale::OnlineStep(const db::CatalogueRecord&, sale::ScannedUnit&, sale::ScanSource)>
            checkOnline;
        std::function<void()> restoreMarkingStatus = [] {};
    };

    MarkedGoodScanEntry(sale::SaleCore& core, Environment env);

    bool RequestMarkCode(const db::CatalogueRecord& good, const QString& gtin,
                         sale::CurrentGood& current) override;
    bool TakeScannedCode(const db::CatalogueRecord& good, const QString& source,
                         sale::CurrentGood& current) override;
    void UnitWritten(const db::CatalogueRecord& good, const sale::CurrentGood& current, int row) override;

private:
    void ShowError(const QString& text) override;
    void ShowWarning(const QString& text) override;
    bool AskToGoOn(const QString& text, bool withCancel) override;
    std::optional<QString> AskAmount(const QString& caption) override;
    std::optional<sale::PartialSale> AskPartOfPack(const db::CatalogueRecord& good) override;
    sale::OnlineStep CheckOnline(const db::CatalogueRecord& good, sale::ScannedUnit& unit,
                                 sale::ScanSource source) override;
    bool CheckInRegister(const db::CatalogueRecord& good, sale::ScannedUnit& unit) override;
    void RestoreMarkingStatus() override;

    // The accepted unit goes to the good being added.
    void Take(sale::CurrentGood& current);

    sale::SaleCore& m_core;
    Environment m_env;
    sale::MarkCodeScan m_scan;
    std::optional<sale::ScannedUnit> m_taken;
};

} // namespace orkal::marking
