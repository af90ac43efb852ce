#pragma once

#include "db/ConnectionSet.h"
#include "db/OksmCountries.h"

namespace orkal::db {

// Reference rows of a new database: the countries, and the goods-cheque settings row (empty
// header lines, numbering from 1). No weight-barcode prefix is preset: shops also print their
// own piece-goods labels in the in-store range 20-29, and a wrong prefix would read those as
// weights. One transaction, committed; throws DbError after rolling back.
void FillReferenceData(ConnectionSet& main);

} // namespace orkal::db
