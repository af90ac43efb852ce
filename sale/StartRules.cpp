#include "sale/StartRules.h"

namespace orkal::sale {

bool WantsRegisterAutoConnect(const QString& portOption, bool driverServiceRunning) {
    return driverServiceRunning && portOption.left(3).compare("COM", Qt::CaseInsensitive) == 0;
}

} // namespace orkal::sale
