#pragma once

#include "db/CdnHosts.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace orkal::net {
class HttpClient;
}

namespace orkal::permissive {

// The headers every request to the marking API carries.
QList<QPair<QByteArray, QByteArray>> ApiHeaders(const QString& token,
                                                const QByteArray& userAgent = "po orkal");

// What the directory and the hosts' health checks gave: the hosts in the directory's order with
// their measured times, or why the refresh ended without a list.
struct CdnDirectory {
    db::CdnRefreshResult result; // code 0 when `hosts` holds the new list
    std::vector<db::CdnAreaInfo> hosts;
};

// Asks the directory for the hosts, then each host for its health, timing it. Blocking: the
// refresh runs it on a worker thread.
CdnDirectory FetchCdnHosts(net::HttpClient& client, const QString& directoryHost, const QString& apiPath,
                           const QString& token, int connectTimeoutMs = 5000);

// The "host" of each element of the directory's "hosts" array, read by a JSON parser; nothing
// when the answer has no such array.
QStringList DirectoryHosts(const QByteArray& body);

} // namespace orkal::permissive
