#include "net/ApiHostRule.h"

#include <QUrl>

namespace orkal::net {

namespace {

constexpr const char* kNoScheme =
    "Адрес должен начинаться с https://  (например, https://cdn.example.ru).    ";
constexpr const char* kPlainHttp = "Адрес должен начинаться с https://.    \r\n"
                                   "Без шифрования (http://) допускается только адрес этого компьютера\r\n"
                                   "(127.0.0.1, localhost, [::1]).    ";
constexpr const char* kNoHost = "В адресе не указан хост.    ";

} // namespace

bool IsLoopbackUrl(const QString& url) {
    const QString host = QUrl(url.trimmed()).host();
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    if (host == "::1")
        return true;
    // 127.0.0.0/8 in dotted form: four numbers 0..255, the first 127.
    const QStringList parts = host.split('.');
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255 || part.size() > 3)
            return false;
    }
    return true;
}

QString ApiHostRefusal(const QString& url) {
    const QString text = url.trimmed();
    const qsizetype schemeEnd = text.indexOf("://");
    // When "://" is absent or at index 0, as in "://x", there is no scheme to judge.
    if (schemeEnd <= 0)
        return kNoScheme;
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return kNoHost;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == "https")
        return {};
    if (scheme == "http" && IsLoopbackUrl(text))
        return {};
    return kPlainHttp;
}

} // namespace orkal::net
