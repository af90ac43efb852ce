#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <memory>

namespace orkal::net {

class HttpExchangeLog;

struct HttpRequest {
    QByteArray method = "GET"; // GET, POST or HEAD
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connectTimeoutMs = 5000;
    int timeoutMs = 10000; // the whole exchange
    // Set from another thread to abandon the request; it then ends with `aborted`.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
    int status = 0; // 0 when no answer came
    QByteArray body;
    QString error;        // empty when an answer came, whatever its status
    bool aborted = false; // abandoned through the request's cancel flag
    bool Answered() const { return error.isEmpty(); }
};

// Where the client looks for the certificates it trusts: always the system's store; a shop with a
// private authority adds its certificate file.
struct TlsTrust {
    QString extraCaFile;
};

// One HTTP(S) client on one connection, kept alive between requests; used by one thread at a
// time. TLS 1.2 at least, with the server's certificate and name always verified.
class HttpClient {
public:
    explicit HttpClient(TlsTrust trust = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Every chunk sent and received goes to the log; nullptr detaches it.
    void SetObserver(HttpExchangeLog* log) { m_log = log; }
    HttpExchangeLog* Observer() const { return m_log; }
    HttpResponse Send(const HttpRequest& request);
    // Closes the kept connection; the next request opens a new one.
    void Disconnect();

private:
    struct Curl;
    std::unique_ptr<Curl> m_curl;
    TlsTrust m_trust;
    HttpExchangeLog* m_log = nullptr;
};

} // namespace orkal::net
