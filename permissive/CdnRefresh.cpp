/*
 * Asks a directory host for its list of CDN hosts and checks the health of each, returning the
 * hosts with their reported and measured times, or the first failure. FetchCdnHosts refuses a
 * directory host that ApiHostRefusal rejects. It then fetches /cdn/info, filters the list through
 * DirectoryHosts and calls each host's /cdn/health/check in order. Any answer other than 200 stops
 * the walk and empties the list, so a directory holds either every host or none.
 */
#include "permissive/CdnRefresh.h"

#include "net/ApiHostRule.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orkal::permissive {

namespace {

// Limit on each request's whole exchange; connecting has its own limit, set by the caller.
constexpr int kRefreshTimeoutMs = 10000;

// No answer gives -1 with the client's error; an answer gives its status and body, so a 503 with
// body "busy" becomes {503, "HTTP 503  busy"}.
db::CdnRefreshResult Failed(const net::HttpResponse& response) {
    if (!response.Answered())
        return {-1, response.error};
    return {response.status,
            "HTTP " + QString::number(response.status) + "  " + QString::fromUtf8(response.body)};
}

} // namespace

// The token travels as X-API-KEY, a header whose value HttpExchangeLog masks.
QList<QPair<QByteArray, QByteArray>> ApiHeaders(const QString& token, const QByteArray& userAgent) {
    return {{"X-API-KEY", token.toUtf8()},
            {"Content-Type", "application/json"},
            {"Accept", "*/*"},
            {"User-Agent", userAgent}};
}

QStringList DirectoryHosts(const QByteArray& body) {
    QStringList hosts;
    // A body that is not an object with a "hosts" array gives an empty list, because Qt's JSON
    // accessors return empty values on a type mismatch.
    const QJsonValue list = QJsonDocument::fromJson(body).object().value("hosts");
    for (const QJsonValue& item : list.toArray()) {
        const QString host = item.toObject().value("host").toString().trimmed();
        // A host that would get the token in the clear is never asked; an empty one stays, so
        // the health checks report it.
        if (host.isEmpty() || net::ApiHostRefusal(host).isEmpty())
            hosts << host;
    }
    return hosts;
}

CdnDirectory FetchCdnHosts(net::HttpClient& client, const QString& directoryHost, const QString& apiPath,
                           const QString& token, int connectTimeoutMs) {
    CdnDirectory directory;
    const QString refusal = net::ApiHostRefusal(directoryHost);
    if (!refusal.isEmpty()) {
        directory.result = {-1, refusal};
        return directory;
    }
    net::HttpRequest request;
    request.headers = ApiHeaders(token);
    request.connectTimeoutMs = connectTimeoutMs;
    request.timeoutMs = kRefreshTimeoutMs;
    request.url = directoryHost + apiPath + "/cdn/info";
    const net::HttpResponse answer = client.Send(request);
    // Anything but 200 fails, other 2xx codes included.
    if (answer.status != 200) {
        directory.result = Failed(answer);
        return directory;
    }
    const QStringList hosts = DirectoryHosts(answer.body);
    // Also true after filtering, so a list holding only refused hosts reports the same empty-list
    // error.
    if (hosts.isEmpty()) {
        directory.result = {-1, "Список CDN-площадок пуст.\r\nВозможно, проблемы на стороне Оператора ИСМ."};
        return directory;
    }
    for (const QString& host : hosts) {
        request.url = host + apiPath + "/cdn/health/check";
        QElapsedTimer timer;
        timer.start();
        const net::HttpResponse health =
            host.isEmpty() ? net::HttpResponse{0, {}, "Нет адреса CDN-площадки"} : client.Send(request);
        // The client-side time of the whole call, connecting included, kept next to the host's own
        // avgTimeMs.
        const int elapsed = int(timer.elapsed());
        if (health.status != 200) {
            directory.hosts.clear();
            directory.result = Failed(health);
            return directory;
        }
        const QJsonValue avg = QJsonDocument::fromJson(health.body).object().value("avgTimeMs");
        // -1 marks an avgTimeMs that is missing or not a number.
        directory.hosts.push_back({host, avg.isDouble() ? avg.toInt() : -1, elapsed});
    }
    directory.result = {0, "OK"};
    return directory;
}

} // namespace orkal::permissive
