#pragma once

#include <QString>

namespace orkal::net {
class HttpClient;
}

namespace orkal::permissive {

// What the settings dialog's check of the marking API shows: an information box when the hosts
// were listed and measured, else an error box.
struct SettingsCheckReport {
    bool ok = false;
    QString text;
};

// Asks the directory typed in the settings for its hosts and each host for its health; the stored
// host list is left alone. Blocking: the dialog runs it beside the event loop.
SettingsCheckReport CheckCdnSettings(net::HttpClient& client, const QString& directoryHost,
                                     const QString& apiPath, const QString& token, int connectTimeoutMs);

} // namespace orkal::permissive
