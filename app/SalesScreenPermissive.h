#pragma once

#include "db/GoodsCatalogue.h"
#include "sale/MarkCodeScan.h"
#include "sale/SaleCore.h"

#include <QObject>
#include <functional>

class QLabel;

namespace orkal::db {
class TDataModule1;
}
namespace orkal::permissive {
class PermissiveService;
struct PanelLook;
} // namespace orkal::permissive

namespace orkal::app {

// The permissive mode on the sales screen: its link to the marking system made ready at the first
// show, the online check of each unit of a chosen mark type with its boxes, and the status panel
// while a unit is checked.
class SalesScreenPermissive : public QObject, private sale::SalesScreenStateListener {
    Q_OBJECT
public:
    SalesScreenPermissive(sale::SaleCore& core, QLabel* statusPanel, std::function<void()> restorePanel,
                          QObject* parent);
    ~SalesScreenPermissive() override;

    // First show, once the options are read: the code client's preparation and, with the mode on,
    // the host list refreshed in the background when it is due. Without a database nothing is checked.
    void Start(db::TDataModule1* dataModule);

    sale::OnlineStep Check(const db::CatalogueRecord& good, sale::ScannedUnit& unit, sale::ScanSource source);

    permissive::PermissiveService* Service() const { return m_service; }

private:
    // Settings saved while the program runs: the link takes the new options, and a mode switched
    // on gets its host list as at the start.
    void SalesScreenStateChanged(sale::StateField field) override;
    void ShowPanel(const permissive::PanelLook& look);

    sale::SaleCore& m_core;
    QLabel* m_statusPanel;
    std::function<void()> m_restorePanel;
    permissive::PermissiveService* m_service = nullptr; // a child
};

} // namespace orkal::app
