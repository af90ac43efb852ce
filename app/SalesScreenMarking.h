#pragma once

#include "marking/MarkedGoodScanEntry.h"
#include "register/MarkCodeCheck.h"
#include "register/MarkedSessionHooks.h"
#include "sale/SaleCore.h"

#include <QObject>
#include <functional>
#include <memory>

namespace orkal::app {

// Binds marked goods to the sales screen: the scan dialogs and their questions, the weight and the
// part of a pack, the code's check in the register with its progress window, taking units out by
// their codes, and the receipt's hooks that end the register session holding the receipt's codes.
class SalesScreenMarking : public QObject {
    Q_OBJECT
public:
    struct Environment {
        kkt::RegisterCore* registerCore = nullptr; // none: no code can be checked
        std::function<kkt::request::DriverLogOption()> logOption = [] {
            return kkt::request::DriverLogOption{};
        };
        std::function<void()> restoreMarkingStatus = [] {};
        std::function<void()> blockSettling = [] {};
        // The permissive mode's check of a unit; without one every unit goes on.
        std::function<sale::OnlineStep(const db::CatalogueRecord&, sale::ScannedUnit&, sale::ScanSource)>
            checkOnline;
    };

    SalesScreenMarking(sale::SaleCore& core, Environment env, QWidget* screen);
    ~SalesScreenMarking() override;

    sale::MarkedGoodEntry& Entry() { return *m_entry; }

private:
    class CheckScreen;

    bool CheckInRegister(const db::CatalogueRecord& good, sale::ScannedUnit& unit);
    void ChangeMarkedQuantity(int markType, const QString& goodName, const QString& goodId, int unitRows);

    sale::SaleCore& m_core;
    Environment m_env;
    QWidget* m_screen;
    std::unique_ptr<CheckScreen> m_checkScreen;
    std::unique_ptr<marking::MarkedGoodScanEntry> m_entry;
    std::unique_ptr<kkt::MarkedSessionHooks> m_hooks;
};

} // namespace orkal::app
