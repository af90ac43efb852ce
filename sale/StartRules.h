#pragma once

#include <QString>

namespace orkal::sale {

// The register is connected at start only for a serial port ("COM…" in any letter case, a Linux
// name "tty…", or a device path "/dev/…") while the driver service runs.
bool WantsRegisterAutoConnect(const QString& portOption, bool driverServiceRunning);

} // namespace orkal::sale
