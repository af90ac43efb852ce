#pragma once

#include "db/GoodsCatalogue.h"
#include "marking/MarkTypeSet.h"
#include "permissive/OnlineOutcome.h"
#include "sale/MarkCodeScan.h"

#include <functional>

namespace orkal::permissive {

// What the check shows the cashier: the sales screen's status panel and the boxes of the door.
struct CheckScreen {
    std::function<void(const PanelLook&)> showPanel = [](const PanelLook&) {};
    std::function<void()> restorePanel = [] {};
    std::function<void(const QString& caption, const QString& text)> showError = [](const QString&,
                                                                                    const QString&) {};
    std::function<void(const QString& text)> showWarning = [](const QString&) {};
};

// The permissive mode's check of one unit, from the online request to the local module when no
// answer came: the unit goes on only when the sale is allowed, and then carries its requisite.
sale::OnlineStep RunOnlineCheck(PermissiveService& service, CheckPath path, const db::CatalogueRecord& good,
                                sale::ScannedUnit& unit, const marking::MarkTypeSet& offlineTypes,
                                const CheckScreen& screen);

} // namespace orkal::permissive
