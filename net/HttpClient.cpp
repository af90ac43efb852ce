/*
 * Sends HTTP(S) requests through one libcurl easy handle owned by the client, so connections
 * cached in that handle are reused between calls. Send resets the handle's options each time. It
 * then sets the URL, timeouts, TLS checks, method, headers and callbacks from the request, runs
 * the transfer and fills an HttpResponse. The callbacks collect the body, feed an attached
 * HttpExchangeLog and poll the request's cancel flag. Disconnect swaps in a fresh handle, and
 * curl's global setup runs once per process on first construction.
 */
#include "net/HttpClient.h"

#include "net/HttpExchangeLog.h"

#include <curl/curl.h>
#include <mutex>

namespace orkal::net {

namespace {

// The system's certificate folder, searched besides an extra authority's file.
constexpr const char* kSystemCertificates = "/etc/ssl/certs";

// curl_global_init must run before any handle is made and is not thread-safe; call_once makes
// every constructor share a single call.
void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Write callback: appends each piece to the QByteArray given as WRITEDATA; returning size*count
// tells curl all bytes were taken, and any other value would end the transfer with an error.
std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Debug callback: outgoing headers and data go to Sent and incoming ones to Received, while TLS
// data and curl's own text are dropped.
int Observe(CURL*, curl_infotype type, char* data, std::size_t size, void* target) {
    auto* log = static_cast<HttpExchangeLog*>(target);
    const QByteArray chunk(data, qsizetype(size));
    switch (type) {
    case CURLINFO_HEADER_OUT:
    case CURLINFO_DATA_OUT:
        log->Sent(chunk);
        break;
    case CURLINFO_HEADER_IN:
    case CURLINFO_DATA_IN:
        log->Received(chunk);
        break;
    default:
        break;
    }
    return 0;
}

// Progress callback: a nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which Send
// reports as aborted.
int CheckCancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

} // namespace

// Owns the handle and frees it on destruction, so replacing m_curl in Disconnect cleans up the old
// handle.
struct HttpClient::Curl {
    CURL* handle = nullptr;
    ~Curl() {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

HttpClient::HttpClient(TlsTrust trust) : m_curl(std::make_unique<Curl>()), m_trust(std::move(trust)) {
    InitialiseOnce();
    // curl_easy_init can return null; Send then answers with an error instead of using the handle.
    m_curl->handle = curl_easy_init();
}

HttpClient::~HttpClient() = default;

void HttpClient::Disconnect() {
    // The new holder is built first, and the old one is destroyed on assignment, which closes its
    // connections.
    m_curl = std::make_unique<Curl>();
    m_curl->handle = curl_easy_init();
}

HttpResponse HttpClient::Send(const HttpRequest& request) {
    HttpResponse response;
    CURL* curl = m_curl->handle;
    if (!curl) {
        response.error = "HTTP-клиент не создан";
        return response;
    }
    // Clears every option left by the previous request (method, body, callbacks, verbose mode),
    // while live connections and the DNS cache survive.
    curl_easy_reset(curl); // the connection stays in the handle's cache
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps curl from using signals for timeouts, which matters when requests run on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray extraCa = m_trust.extraCaFile.toLocal8Bit();
    // With an extra authority file, the system folder is also set as CAPATH, so certificates from
    // both places are trusted; without one, curl's defaults apply.
    if (!extraCa.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, extraCa.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCertificates);
    }
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // curl does not copy POSTFIELDS; request.body is read during perform, which is within this
        // call, so the caller's request must not change meanwhile.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    } else if (request.method != "GET") {
        response.error = "Неподдерживаемый метод HTTP: " + QString::fromLatin1(request.method);
        return response;
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    // curl only reads the header list during the transfer, so it is freed right after perform.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    // A flag already set returns before any transfer; otherwise the progress callback polls it
    // while the transfer runs.
    if (request.cancel) {
        if (request.cancel->load()) {
            response.aborted = true;
            response.error = "Запрос отменен";
            return response;
        }
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request.cancel);
        // The progress callback is only called when NOPROGRESS is off.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // RequestStarting lets the log open a new entry; VERBOSE is needed for curl to call the debug
    // function at all.
    if (m_log) {
        m_log->RequestStarting();
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Observe);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, m_log);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        // On failure the partial body is dropped and status stays 0, so Answered() is false and
        // callers see only the error text.
        response.aborted = code == CURLE_ABORTED_BY_CALLBACK;
        response.error = QString::fromUtf8(curl_easy_strerror(code));
        response.body.clear();
        return response;
    }
    long status = 0;
    // Any HTTP status, 4xx and 5xx included, counts as an answer; judging it is left to the
    // caller.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    return response;
}

} // namespace orkal::net
