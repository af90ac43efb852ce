#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <vector>

namespace orkal::db {

// VAT rate number of a good (GOOD_NALOG); 6 when empty, not a number, or no such good.
// Runs on the given (main) set; database errors reach the caller.
int GoodVatNumber(ConnectionSet& main, int goodId);

inline constexpr int kNoSuchEntry = -2;
inline constexpr int kEntryIsGroup = -1;
// The group that holds a good; kNoSuchEntry or kEntryIsGroup otherwise.
int GoodParentGroup(ConnectionSet& main, int goodId);

struct UnitChoice {
    int number;
    QString text;
    bool operator==(const UnitChoice&) const = default;
};
// The units pick lists offer: the shop's chosen units in their order, or the whole unit table
// when the shop chose none. Database errors reach the caller.
std::vector<UnitChoice> UnitPickList(ConnectionSet& main);

} // namespace orkal::db
