#pragma once

#include "db/ConnectionSet.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace orkal::db {

// One CDN host of the marking API as the refresh measured it.
struct CdnAreaInfo {
    QString host;
    int reportedMs = -1; // the host's own average answer time; -1 when it gave none
    int measuredMs = 0;  // how long its health check took here
};

// How a refresh of the host list ended: 0 "OK", -1/-2 a failure here, else the HTTP status.
struct CdnRefreshResult {
    int code = 0;
    QString text;
};

// When the host list was last refreshed: false on a database failure; `when` is invalid when the
// list was never refreshed.
bool ReadLastCdnRefresh(ConnectionSet& set, QDateTime* when);

// Frees hosts blocked more than 15 minutes ago, and blocked ones without a time. A failure is
// rolled back and ignored: the hosts stay as they were.
void UnblockStaleCdnHosts(ConnectionSet& set);

// Blocks the host from now on (until a later unblock finds it stale). Failures are ignored.
void BlockCdnHost(ConnectionSet& set, const QString& host);

// The free host with the shortest measured time; empty when none is free or on a failure.
QString FirstFreeCdnHost(ConnectionSet& set);

// Replaces the host list by `hosts`, refreshed at `now`, in one transaction.
CdnRefreshResult WriteCdnHosts(ConnectionSet& set, const QDateTime& now,
                               const std::vector<CdnAreaInfo>& hosts);

} // namespace orkal::db
