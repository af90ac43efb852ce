#pragma once

#include "db/CompanyStore.h"

#include <QString>

namespace orkal::admin {

inline constexpr const char* kCompanyCaption = "Организация";
inline constexpr const char* kCompanyWriteFailed = "Сбой БД при записи информации     ";
inline constexpr const char* kCompanyInnRefused = "ИНН организации должен состоять из 10 или 12 цифр.     ";
inline constexpr const char* kCompanyOgrnRefused = "ОГРН организации должен состоять из 13 или 15 цифр.     ";

// Every field with its leading and trailing blanks removed: what is stored.
db::CompanyInfo TrimmedCompanyInfo(const db::CompanyInfo& typed);

// Why the (trimmed) details cannot be stored, or empty when they can: a taxpayer number that is
// not 10 or 12 digits, a registration number that is not 13 or 15 digits, a text longer than its
// column or with characters the database cannot hold. Empty numbers are allowed.
QString CheckCompanyInfo(const db::CompanyInfo& info);

} // namespace orkal::admin
