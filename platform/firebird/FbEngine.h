#pragma once

#include <QString>

namespace orkal::platform {

// The database engine can be reached for this address: the embedded engine is installed for a
// file path, or the server answers for "host:path".
bool FirebirdEngineAvailable(const QString& address);

} // namespace orkal::platform
