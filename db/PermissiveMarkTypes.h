#pragma once

#include "db/ConnectionSet.h"

#include <optional>
#include <vector>

namespace orkal::db {

// The mark type codes chosen for the permissive mode (table MARKTYPERRUSED), in the order the
// table gives them. Only byte codes 0..255 are kept; others are left out. No value when the
// table cannot be read (it is missing, or the connection failed): the transaction is then
// rolled back retaining its context, and the caller treats the mode as switched off.
std::optional<std::vector<int>> ReadPermissiveMarkTypes(ConnectionSet& main);

} // namespace orkal::db
