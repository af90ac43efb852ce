#pragma once

#include "db/ConnectionSet.h"

namespace orkal::db {

// VAT rate number of a good (GOOD_NALOG); 6 when empty, not a number, or no such good.
// Runs on the given (main) set; database errors reach the caller.
int GoodVatNumber(ConnectionSet& main, int goodId);

inline constexpr int kNoSuchEntry = -2;
inline constexpr int kEntryIsGroup = -1;
// The group that holds a good; kNoSuchEntry or kEntryIsGroup otherwise.
int GoodParentGroup(ConnectionSet& main, int goodId);

} // namespace orkal::db
