#pragma once

#include <QString>

namespace orkal::platform {

// The program's data folder: $ORKAL_DATA_DIR, or the user's application data folder.
QString DataFolder();
// The folder of the running program (where vt_inecrman lives beside orkal).
QString ProgramFolder();

} // namespace orkal::platform
