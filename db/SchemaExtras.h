#pragma once

#include "db/ConnectionSet.h"

#include <QStringList>

namespace orkal::db {

// What the program adds beyond the upgrade table, for new and older databases alike: the
// indexes the catalogue lookups and stock procedures rely on for speed, the upper-cased name
// copy the "contains" search scans, and a few text columns widened where the values now written
// are longer (password hashes, long serial numbers, long country names). Each item is probed
// first and runs in its own transaction; one that fails is rolled back and skipped. Returns the
// items that ran.
QStringList EnsureSchemaExtras(ConnectionSet& main);

// Names of the indexes above, for the plan checks.
namespace index {
inline constexpr const char* kBarcodeTrimmed = "IDX_GOODS_BARCODE_TRIMMED";
inline constexpr const char* kNameUpper = "IDX_GOODS_NAME_UPPER";
inline constexpr const char* kGroupEntries = "IDX_GOODS_GROUP_ENTRIES";
// Dropped where an earlier version made it (listed as "-NAME" among the items that ran).
inline constexpr const char* kBarcodeExactRetired = "IDX_GOODS_BARCODE_CODE";
} // namespace index

} // namespace orkal::db
