#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <vector>

namespace orkal::db {

// A row of COUNTRIES.
struct CountryRecord {
    int id = 0; // COUNTRY_ID_RECORD
    QString code, name;
};

// Each call throws platform::DbError after closing its statement and rolling back (retaining);
// writes commit (retaining) on success.

std::vector<CountryRecord> ReadCountryList(ConnectionSet& set); // by name, Cyrillic order
// Adds a country and returns its COUNTRY_ID_RECORD.
int AddCountry(ConnectionSet& set, const QString& code, const QString& name);
void ChangeCountry(ConnectionSet& set, int id, const QString& code, const QString& name);
void DeleteCountry(ConnectionSet& set, int id);

} // namespace orkal::db
