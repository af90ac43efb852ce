#pragma once

#include <QString>

namespace orkal::net {
class HttpClient;
struct LocalModuleAccess;
} // namespace orkal::net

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

// The settings dialog's check of the local marking module: its status with the typed host, login
// and password. An information box with the module's version, state and last synchronisation when
// it answered, else an error box. Blocking, within timeoutMs: the dialog runs it beside the event loop.
SettingsCheckReport CheckLocalModuleSettings(net::HttpClient& client, const net::LocalModuleAccess& access,
                                             int timeoutMs = 5000);

} // namespace orkal::permissive
