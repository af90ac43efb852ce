#pragma once

#include "db/ConnectionSet.h"

namespace orkal::db {

// The "contains" name search cannot use an index, so it scans. Upper-casing every name during
// that scan costs more than the scan itself; GOODS_NAME_KEY keeps each good's name upper-cased
// once, in a narrow table that a trigger on GOODS keeps in step with every writer (this program,
// other tills, imports). A search scans the key and fetches the goods it matches by primary key:
//
//   ... FROM GOODS_NAME_KEY LEFT JOIN GOODS ON GOODS.GOOD_ID = GOODS_NAME_KEY.GOOD_ID ...
//   WHERE GOOD_ISGOOD = 1 AND GOODS_NAME_KEY.NAME_KEY LIKE ? ESCAPE '¤'
//
// finds exactly the rows of UPPER(GOOD_NAME) LIKE ? ESCAPE '¤'. The outer join is what keeps the
// key as the scanned side: with an inner join the optimiser scans the wide GOODS instead. Every
// key row has its good, and the GOODS condition drops any other row.
inline constexpr const char* kNameKeyTable = "GOODS_NAME_KEY";
inline constexpr const char* kNameKeyTrigger = "GOODS_NAME_KEY_SYNC";
inline constexpr const char* kNameKeyJoin =
    "GOODS_NAME_KEY LEFT JOIN GOODS ON GOODS.GOOD_ID = GOODS_NAME_KEY.GOOD_ID";
inline constexpr const char* kNameKeyContains = "GOODS_NAME_KEY.NAME_KEY LIKE ? ESCAPE '¤'";

// Creates the table, fills it from GOODS and creates the trigger, when the table is missing.
// All or nothing: a failure leaves no table, so the next upgrade tries again. True when created.
bool EnsureNameSearchKey(ConnectionSet& main);

} // namespace orkal::db
