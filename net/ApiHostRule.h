#pragma once

#include <QString>

namespace orkal::net {

// The marking system's token travels in the clear over plain HTTP, so its hosts are reached over
// HTTPS only; plain HTTP stays allowed for this machine itself (the simulators, a local proxy).

// Whether the URL names a loopback host: 127.0.0.0/8, "localhost" or [::1].
bool IsLoopbackUrl(const QString& url);

// Why the URL may not carry the marking system's token, or empty when it may: an https:// URL with
// a host, or an http:// one whose host is loopback.
QString ApiHostRefusal(const QString& url);

} // namespace orkal::net
