/*
 * Builds the ordered list of property changes for an access mode. An unknown mode changes nothing
 * but the three entry buttons, which every mode enables last.
 */
#include "sale/UserRights.h"

namespace orkal::sale {

std::vector<RightsChange> UserRightsChanges(int mode, bool databaseConnected, bool databaseServiceExists) {
    using C = RightsControl;
    constexpr auto kEnabled = RightsProperty::Enabled;
    constexpr auto kVisible = RightsProperty::Visible;
    std::vector<RightsChange> changes;
    switch (mode) {
    case kServiceAccount:
        // The service account keeps the cashier list and nothing else.
        for (C panel : {C::Panel2, C::Panel21, C::Panel10, C::Panel33})
            changes.push_back({panel, kEnabled, false});
        // Without a database service, the whole database menu and the price-tag item are hidden.
        // With it, only the cashier list stays usable, and only while connected.
        if (databaseServiceExists) {
            changes.push_back({C::MDataBase, kVisible, true});
            changes.push_back({C::MUsersDB, kEnabled, databaseConnected});
            changes.push_back({C::OtherDataBaseItems, kEnabled, false});
        } else {
            changes.push_back({C::MDataBase, kVisible, false});
            changes.push_back({C::MPriceTagPrint, kVisible, false});
        }
        for (C menu : {C::MReports, C::MService, C::MDocument, C::M_KKT, C::MReAuthor, C::MWorkPlaceLock})
            changes.push_back({menu, kEnabled, false});
        break;
    case kCashier:
        // Cashier and administrator set the same three controls to opposite values, so switching
        // between them undoes each other's changes.
        changes.push_back({C::MDataBase, kVisible, false});
        changes.push_back({C::MOptions, kEnabled, false});
        changes.push_back({C::MPriceTagPrint, kEnabled, false});
        break;
    case kAdministrator:
        changes.push_back({C::MDataBase, kVisible, true});
        changes.push_back({C::MOptions, kEnabled, true});
        changes.push_back({C::MPriceTagPrint, kEnabled, true});
        break;
    default:
        break;
    }
    for (C button : {C::btnBarcode, C::btnCode, C::btnFindName})
        changes.push_back({button, kEnabled, true});
    return changes;
}

} // namespace orkal::sale
