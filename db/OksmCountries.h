#pragma once

#include <span>

namespace orkal::db {

struct CountryRow {
    const char* code; // three digits
    const char* name; // short name, upper case
};

// The classifier's 253 countries, in code order.
std::span<const CountryRow> OksmCountries();

} // namespace orkal::db
