#pragma once

#include <vector>

namespace orkal::sale {

// Access modes of the sales screen.
enum UserRightsMode { kServiceAccount = 1, kCashier = 2, kAdministrator = 3 };
inline constexpr const char* kServiceAccountName = "ZEPTO";

// The menu items and panels an access mode switches, named as on the sales screen.
enum class RightsControl {
    Panel2,
    Panel21,
    Panel10,
    Panel33,
    MDataBase,
    MUsersDB,
    OtherDataBaseItems, // every item of MDataBase but MUsersDB
    MPriceTagPrint,
    MOptions,
    MReports,
    MService,
    MDocument,
    M_KKT,
    MReAuthor,
    MWorkPlaceLock,
    btnBarcode,
    btnCode,
    btnFindName,
};

enum class RightsProperty { Enabled, Visible };

struct RightsChange {
    RightsControl control;
    RightsProperty property;
    bool on;
    bool operator==(const RightsChange&) const = default;
};

// What applying the access mode changes, in order; controls not listed keep their state.
std::vector<RightsChange> UserRightsChanges(int mode, bool databaseConnected, bool databaseServiceExists);

} // namespace orkal::sale
