#include "platform/firebird/FbApi.h"

namespace orkal::platform::fb {

Firebird::IMaster* Master() {
    static Firebird::IMaster* master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util() {
    return Master()->getUtilInterface();
}

QString FormatStatus(Firebird::IStatus* status) {
    char buffer[2048];
    Util()->formatStatus(buffer, sizeof buffer, status);
    // The engine speaks the connection's code page in messages that quote data; plain ASCII otherwise.
    return QString::fromLocal8Bit(buffer).trimmed();
}

} // namespace orkal::platform::fb
