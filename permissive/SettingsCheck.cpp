#include "permissive/SettingsCheck.h"

#include "net/HttpClient.h"
#include "permissive/CdnRefresh.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orkal::permissive {

namespace {

constexpr int kReadTimeoutMs = 5000;

} // namespace

SettingsCheckReport CheckCdnSettings(net::HttpClient& client, const QString& directoryHost,
                                     const QString& apiPath, const QString& token, int connectTimeoutMs) {
    net::HttpRequest request;
    request.headers = ApiHeaders(token, "po-orkal");
    request.connectTimeoutMs = connectTimeoutMs > 0 ? connectTimeoutMs : 1500;
    request.timeoutMs = request.connectTimeoutMs + kReadTimeoutMs;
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
    const QStringList hosts = directory.status == 200 ? DirectoryHosts(directory.body) : QStringList();
    if (hosts.isEmpty())
        return {false,
                "Список CDN-площадок НЕ получен.\r\nПроверьте настройки подключения (хост ЧЗ, url api)."};

    QString text = "Информация по CDN-площадкам.";
    int number = 0;
    for (const QString& host : hosts) {
        request.url = host + apiPath.trimmed() + "/cdn/health/check";
        const net::HttpResponse health = host.isEmpty() ? net::HttpResponse{} : client.Send(request);
        if (health.status != 200)
            return {false, "При запросе состояния CDN-площадок произошла ошибка.\r\nПовторите попытку.\r\n"
                           "Возможно, проблемы на стороне сервера."};
        const QJsonValue avg = QJsonDocument::fromJson(health.body).object().value("avgTimeMs");
        text += "\r\n" + QString::number(++number) + ".  " + host +
                "   Delay:  " + (avg.isDouble() ? QString::number(avg.toInt()) : QString());
    }
    return {true, text};
}

} // namespace orkal::permissive
