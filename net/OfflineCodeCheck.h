#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace orkal::net {

class HttpClient;
class HttpExchangeLog;

// Where the marking system's local module listens and the user it knows.
struct LocalModuleAccess {
    QString host; // scheme, host and port: "http://127.0.0.1:5995"
    QString login;
    QString password;
};

// The "Authorization" header value the local module takes: "Basic " + Base64 of login:password.
QByteArray BasicAuthorization(const QString& login, const QString& password);

// The sales screen's status panel during the offline check.
enum class PanelColour { Blue, Green, Red };
using OfflinePanel = std::function<void(const QString& text, PanelColour colour)>;

struct OfflineCheckResult {
    bool allowed = false;
    int exchange = 0;  // 0 sale allowed, 1 blocked, 2 unreadable answer, 3 no answer, 4 module not ready,
                       // 6 settings missing, 7 refused by the module; -1 the code cannot be checked
    int code = 0;      // the HTTP status of a failed request
    QString text;      // what the cashier is shown when the sale is not allowed
    QString requisite; // "UUID=…&Time=…&Inst=…&Ver=…" of an allowed sale
};

// The code's check against the local module when the online check gave no result: its status
// first, then the code's identification part. Every request goes through `client`, so the
// exchange log sees it; failures add their own notes to `log`.
class OfflineCodeCheck {
public:
    OfflineCodeCheck(HttpClient& client, HttpExchangeLog& log, OfflinePanel panel);

    OfflineCheckResult Check(const QString& formattedCode, const LocalModuleAccess& access);

    // The part of a code the module is asked about: a tobacco pack's first 21 characters, else
    // everything before the first group separator.
    static QString IdentificationCode(const QString& formattedCode);

private:
    int Exchange(const QString& identCode, const LocalModuleAccess& access, OfflineCheckResult& result);

    HttpClient& m_client;
    HttpExchangeLog& m_log;
    OfflinePanel m_panel;
};

} // namespace orkal::net
