#pragma once

#include "db/CdnHosts.h"
#include "net/CodeCheckAnswer.h"
#include "net/HttpClient.h"
#include "net/OfflineCodeCheck.h"
#include "platform/EventWait.h"
#include "sale/SalesScreenState.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

namespace orkal::db {
class ConnectionSet;
}

namespace orkal::permissive {

// What the marking API answered to one code request.
struct CodeCheckAnswer {
    int status = 0; // 1000 when the request was abandoned, 0 when no answer came
    QString body;
    QString detail; // the status line, or the failure's kind and message
};

// Results of CheckCodeOnline besides a verdict 0..10 of a 200 answer.
namespace result {
constexpr int kNoToken = -100;
constexpr int kNoFreeHost = -90;
constexpr int kTimedOut = -50;
constexpr int kNoWorker = -20;
constexpr int kRequestError = -10;
constexpr int kNoAnswer = 60;
constexpr int kEmergency = 203;
constexpr int kBadRequest = 400;
constexpr int kUnauthorised = 401;
constexpr int kServerBusy = 5000;
} // namespace result

struct OnlineCheck {
    int result = 0;
    net::CodeCheckResult verdict; // filled from a 200 answer
    CodeCheckAnswer answer;       // the last answer
};

// The permissive mode's link to the marking system, owned by the sales screen and used in the main
// thread: the CDN host list and the current host, the online check of one code (one request at a
// time, each on a worker thread, the whole check within the time budget), the local module
// fallback and the exchange log of failed checks. The main thread never blocks on a worker: it
// waits on flags while the event loop turns.
class PermissiveService : public QObject {
    Q_OBJECT
public:
    struct Setup {
        db::ConnectionSet* hostReads = nullptr;  // the host list read on the main thread
        db::ConnectionSet* hostWrites = nullptr; // the refresh's writes
        net::TlsTrust trust;
        QString logFolder; // the day files go to <logFolder>/Logs
    };

    explicit PermissiveService(Setup setup, QObject* parent = nullptr);
    ~PermissiveService() override;

    void SetOptions(const sale::TAPIOptions& options) { m_options = options; }
    const sale::TAPIOptions& Options() const { return m_options; }
    const QString& CurrentHost() const { return m_currentHost; }
    net::HttpExchangeLog& Log() { return *m_log; }

    // The code client's start: with the mode on, one HEAD request to the directory host on a worker,
    // with the log detached and any failure ignored; then the connection is closed and the log
    // emptied. The API counts as busy meanwhile.
    void PrepareClient();

    // Takes the first free host; refreshes the list on a worker when it is older than 6 minutes,
    // was never made, or no host is free; otherwise frees stale blocks and keeps the list.
    void RefreshCdnHostsIfDue();
    bool RefreshRunning() const { return m_refreshThread != nullptr; }
    const db::CdnRefreshResult& LastRefresh() const { return m_lastRefresh; }

    // Blocks `blocked` (when not empty) after freeing stale blocks; the next free host becomes
    // current (empty when none is left).
    QString NextCdnHost(const QString& blocked);

    // The online check of one unit: a verdict 0..10 from a 200 answer, or one of `result`.
    OnlineCheck CheckCodeOnline(const QString& escapedCode, const net::CheckedUnit& unit);

    // The local module fallback, through a client of its own so an abandoned online request can
    // never share a connection with it.
    net::OfflineCheckResult CheckCodeOffline(const QString& formattedCode, const net::OfflinePanel& panel);

    // Appends the failed exchange to the day file; false when it cannot be written.
    bool WriteLog();

    // Whether a code request is on the way.
    bool ApiBusy() const { return m_apiBusy; }

signals:
    void cdnRefreshEnded(int code, const QString& text);

private:
    struct Request;
    void WaitWhileApiBusy();
    bool StartRequest(const QString& escapedCode);
    void RequestEnded();
    void RefreshEnded();

    Setup m_setup;
    sale::TAPIOptions m_options;
    QString m_currentHost;
    std::shared_ptr<net::HttpExchangeLog> m_log;
    std::shared_ptr<net::HttpClient> m_codeClient;
    std::unique_ptr<net::HttpClient> m_moduleClient;

    bool m_apiBusy = false;
    platform::WaitFlag m_apiFree;
    int m_answerFlag = 0; // 0 waiting, 1 time-out, 2 answer
    platform::WaitFlag m_answered;
    QTimer m_apiTimer;
    std::shared_ptr<Request> m_request;
    QPointer<QThread> m_requestThread;
    CodeCheckAnswer m_answer;

    struct Refresh;
    std::shared_ptr<Refresh> m_refresh;
    QPointer<QThread> m_refreshThread;
    db::CdnRefreshResult m_lastRefresh{1, {}};
};

} // namespace orkal::permissive
