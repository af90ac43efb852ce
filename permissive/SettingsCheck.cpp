/*
 * Builds the texts of the settings dialog's two connection checks as SettingsCheckReport values,
 * each from blocking requests on the given HttpClient. CheckCdnSettings first asks the directory
 * host for its host list. It then asks each listed host for its health, stops at the first
 * failure, and lists every host with its reported delay. CheckLocalModuleSettings makes one status
 * request to the local module with Basic authorisation and reports its version, its state and,
 * when it is ready, its last synchronisation. Neither function keeps state between calls, and
 * every failure returns ok false with the text for an error box.
 */
#include "permissive/SettingsCheck.h"

#include "net/ApiHostRule.h"
#include "net/HttpClient.h"
#include "net/OfflineCodeCheck.h"
#include "permissive/CdnRefresh.h"
#include "shared/JsonReaders.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace orkal::permissive {

namespace {

// Read allowance added on top of the connect timeout for the directory request and each health
// request.
constexpr int kReadTimeoutMs = 5000;
// Upper bound for the local module's connect phase; the whole request may still take the caller's
// timeoutMs.
constexpr int kModuleConnectTimeoutMs = 3000;

// Fills an empty field of the module's answer so that the line still reads; for example, an absent
// version shows "unknown".
QString OrUnknown(const QString& value) {
    return value.isEmpty() ? QStringLiteral("unknown") : value;
}

// lastSync: milliseconds since 1970-01-01 UTC, shown as UTC.
QString SyncTime(const QString& lastSync) {
    bool ok = false;
    // A lastSync that is not a whole number, such as an empty or already formatted text, is shown
    // unchanged; "0" becomes "01.01.1970  00:00:00".
    const qint64 ms = lastSync.toLongLong(&ok);
    if (!ok)
        return lastSync;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString("dd.MM.yyyy  hh:mm:ss");
}

} // namespace

SettingsCheckReport CheckCdnSettings(net::HttpClient& client, const QString& directoryHost,
                                     const QString& apiPath, const QString& token, int connectTimeoutMs) {
    // The token is never sent in the clear to another machine.
    const QString refusal = net::ApiHostRefusal(directoryHost);
    if (!refusal.isEmpty())
        return {false, refusal};
    net::HttpRequest request;
    request.headers = ApiHeaders(token, "po-orkal");
    // A zero or negative connect timeout falls back to 1500 ms. With 3000 the whole request may
    // take 3000 + 5000 = 8000 ms, and the health requests below reuse these limits and headers.
    request.connectTimeoutMs = connectTimeoutMs > 0 ? connectTimeoutMs : 1500;
    request.timeoutMs = request.connectTimeoutMs + kReadTimeoutMs;
    // Both parts are trimmed and joined with no separator added.
    request.url = directoryHost.trimmed() + apiPath.trimmed() + "/cdn/info";
    const net::HttpResponse directory = client.Send(request);
    if (!directory.Answered())
        return {false, "При запросе на получение списка доступных CDN-площадок\r\nпроизошла ошибка:\r\n" +
                           directory.error +
                           "\r\nПроверьте настройки соединения, наличие интернета\r\n"
                           "и повторите попытку."};
    if (directory.status == 401)
        return {false, "Ошибка авторизации.\r\nПроверьте настройки подключения и повторите попытку."};
    if (directory.status >= 500)
        return {false, "Похоже, проблемы на стороне сервера.\r\nПовторите попытку через некоторое время."};
    // A 2xx other than 200, a 4xx other than 401, or a body that lists no hosts all end in the
    // same "list not received" box.
    const QStringList hosts = directory.status == 200 ? DirectoryHosts(directory.body) : QStringList();
    if (hosts.isEmpty())
        return {false,
                "Список CDN-площадок НЕ получен.\r\nПроверьте настройки подключения (хост ЧЗ, url api)."};

    QString text = "Информация по CDN-площадкам.";
    int number = 0;
    for (const QString& host : hosts) {
        request.url = host + apiPath.trimmed() + "/cdn/health/check";
        // An empty entry sends no request; the default-constructed HttpResponse is checked in its
        // place.
        const net::HttpResponse health = host.isEmpty() ? net::HttpResponse{} : client.Send(request);
        // Any host answering other than 200 fails the whole check, and the hosts already measured
        // are not reported.
        if (health.status != 200)
            return {false, "При запросе состояния CDN-площадок произошла ошибка.\r\nПовторите попытку.\r\n"
                           "Возможно, проблемы на стороне сервера."};
        // The delay is shown only when avgTimeMs is a JSON number, converted to int; otherwise the
        // Delay field stays blank.
        const QJsonValue avg = QJsonDocument::fromJson(health.body).object().value("avgTimeMs");
        // Hosts are numbered from 1 in list order.
        text += "\r\n" + QString::number(++number) + ".  " + host +
                "   Delay:  " + (avg.isDouble() ? QString::number(avg.toInt()) : QString());
    }
    return {true, text};
}

SettingsCheckReport CheckLocalModuleSettings(net::HttpClient& client, const net::LocalModuleAccess& access,
                                             int timeoutMs) {
    net::HttpRequest request;
    request.headers = {
        {"User-Agent", "orkal"},
        {"Accept", "application/json"},
        {"Authorization", net::BasicAuthorization(access.login.trimmed(), access.password.trimmed())}};
    // With the default 5000 ms the connect phase gets 3000 ms; a timeoutMs of 2000 caps it at
    // 2000.
    request.connectTimeoutMs = std::min(kModuleConnectTimeoutMs, timeoutMs);
    request.timeoutMs = timeoutMs;
    request.url = access.host.trimmed() + "/api/v2/status";
    const net::HttpResponse answer = client.Send(request);
    // When nothing answered, the box shows whatever status and error text the client left in the
    // response.
    if (!answer.Answered())
        return {false, "Ошибка при выполнении запроса.\r\n"
                       "Убедитесь, что программа 'Локальный модуль' установлена и работает,\r\n"
                       "проверьте введенные данные и повторите попытку.\r\n"
                       "Код ошибки:  " +
                           QString::number(answer.status) + "\r\n" + answer.error};
    const QString body = QString::fromUtf8(answer.body);
    auto value = [&body](const char* key) { return shared::GetJsonValue(key, body).trimmed(); };
    // A non-2xx answer shows the HTTP code together with the errorCode and reason fields read from
    // the module's body.
    if (answer.status < 200 || answer.status >= 300)
        return {false, "Ошибка при выполнении запроса.\r\n\r\nHTTP-код:  " + QString::number(answer.status) +
                           "\r\nКод ошибки:  " + value("errorCode") + "\r\nОписание:  " + value("reason")};
    const QString status = value("status");
    QString text = "Версия ПО 'Локальный модуль':  " + OrUnknown(value("version")) +
                   "\r\nСтатус:    " + OrUnknown(status);
    // The sync time is added only for a READY status, compared without regard to case.
    if (status.compare("READY", Qt::CaseInsensitive) == 0)
        text += "\r\nВремя последней синхронизации(UTM):   " + SyncTime(value("lastSync"));
    return {true, text};
}

} // namespace orkal::permissive
