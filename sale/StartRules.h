#pragma once

#include <QString>

namespace orkal::sale {

// The register is connected at start only for a serial port ("COM…", any letter case) while
// the driver service runs.
bool WantsRegisterAutoConnect(const QString& portOption, bool driverServiceRunning);

} // namespace orkal::sale
