#include "sale/StartRules.h"

namespace orkal::sale {

bool WantsRegisterAutoConnect(const QString& portOption, bool driverServiceRunning) {
    if (!driverServiceRunning)
        return false;
    // Linux names its serial ports itself (ttyUSB0) and a device may be given by its path.
    const QString port = portOption.trimmed();
    return port.left(3).compare("COM", Qt::CaseInsensitive) == 0 || port.startsWith("tty") ||
           (port.startsWith("/dev/") && port.size() > 5);
}

} // namespace orkal::sale
