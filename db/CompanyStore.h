#pragma once

#include "db/ConnectionSet.h"

#include <QString>

namespace orkal::db {

// The shop's own details: the one row of COMPANY_INFO.
struct CompanyInfo {
    QString name, fullName, inn, bossPost, bossFio, salesPointInfo;
    QString ogrn;  // COMPANY_OGRN
    QString phone; // COMPANY_TEL: printed in the goods cheque's header
    bool operator==(const CompanyInfo&) const = default;
};

// Widths of the COMPANY_INFO columns.
namespace company {
inline constexpr int kNameWidth = 250;
inline constexpr int kFullNameWidth = 250;
inline constexpr int kInnWidth = 12;
inline constexpr int kBossPostWidth = 100;
inline constexpr int kBossFioWidth = 100;
inline constexpr int kSalesPointWidth = 250;
inline constexpr int kOgrnWidth = 15;
inline constexpr int kPhoneWidth = 100;
} // namespace company

// Empty texts when the table has no row. Throws platform::DbError after rolling back (retaining).
CompanyInfo ReadCompanyInfo(ConnectionSet& main);

// Replaces the row through COMPANY_EDIT_PROC and sets the registration number and the phone in the
// same transaction; commits retaining. Stores the texts as given. Rolls back (retaining) and
// throws platform::DbError on failure.
void WriteCompanyInfo(ConnectionSet& main, const CompanyInfo& info);

} // namespace orkal::db
