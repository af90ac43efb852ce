/*
 * Runs the permissive mode's network work on worker QThreads while the main thread keeps only
 * state and decisions. A code check starts a Request on a worker and waits on m_answered until the
 * worker ends (flag 2) or the single-shot budget timer fires (flag 1). m_apiBusy and m_apiFree
 * make each new request, HEAD or code, wait while an earlier one holds the shared client. The
 * answer's status then decides between a verdict, a retry on the same host, a switch to the next
 * free CDN host and a final error code. The host list refresh has a worker of its own, and its
 * result is written to the database on the main thread after the worker ends.
 */
#include "permissive/PermissiveService.h"

#include "net/ApiHostRule.h"
#include "net/HttpExchangeLog.h"
#include "permissive/CdnRefresh.h"
#include "shared/JsonReaders.h"

#include <QThread>
#include <atomic>

namespace orkal::permissive {

namespace {

// Connect and read budgets of one code request, so the whole request may take 3000 + 3000 = 6000
// ms.
constexpr int kRequestConnectMs = 3000;
constexpr int kRequestReadMs = 3000;
constexpr int kPrepareConnectMs = 5000;
// A list refreshed at most 360 s ago is kept: one written 300 s ago is reused, while one written
// 400 s ago is fetched again.
constexpr qint64 kFreshListSecs = 6 * 60;

QString Stamp(const char* format = "dd.MM.yyyy hh:mm:ss.zzz") {
    return QDateTime::currentDateTime().toString(QString::fromLatin1(format));
}

// "code" of a 5xx answer; -1 when it is not a number.
int ServerErrorCode(const QString& body) {
    bool ok = false;
    // The field is read as text and converted. For example, a body whose "code" is 5000 gives
    // 5000, which CheckCodeOnline treats as a busy server.
    const int code = shared::GetJsonValue("code", body).trimmed().toInt(&ok);
    return ok ? code : -1;
}

// Starts a worker; false when the system gave no thread.
bool Started(QThread* thread) {
    thread->start();
    // A thread that has already run to its end by the time of this test also counts as started.
    return thread->isRunning() || thread->isFinished();
}

} // namespace

// Shared between the worker's lambda and the finished slot, so the worker can still write into it
// after the service has let go of it.
struct PermissiveService::Request {
    QString url;
    QString token;
    QByteArray body;
    std::shared_ptr<net::HttpClient> client;
    std::shared_ptr<net::HttpExchangeLog> log;
    std::atomic<bool> cancel{false};
    CodeCheckAnswer answer; // written by the worker, read once it has ended

    void Run() {
        // A request cancelled before it is sent never touches the network. Status 1000 marks it as
        // abandoned.
        if (cancel.load()) {
            answer.status = 1000;
            return;
        }
        net::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = ApiHeaders(token);
        request.headers.append(qMakePair(QByteArray("Connection"), QByteArray("keep-alive")));
        request.body = body;
        request.connectTimeoutMs = kRequestConnectMs;
        // The total time-out covers connect and read together: 6000 ms.
        request.timeoutMs = kRequestConnectMs + kRequestReadMs;
        // Lets the main thread stop the send by setting `cancel` after a time-out.
        request.cancel = &cancel;
        const net::HttpResponse response = client->Send(request);
        if (response.aborted) {
            // An aborted exchange closes the connection before status 1000 is reported.
            client->Disconnect();
            answer.status = 1000;
            return;
        }
        // No HTTP status came back at all. Status 0 is what CheckCodeOnline maps to kNoAnswer, and
        // the client's error is kept as the body and logged.
        if (!response.Answered()) {
            answer.status = 0;
            answer.body = response.error;
            answer.detail = "HttpClientError  " + response.error;
            log->Add({QString(), Stamp("dd.MM.yyyy  hh:mm:ss.zzz") + "  Ошибка при выполнении запроса",
                      answer.detail});
            return;
        }
        answer.status = response.status;
        answer.body = QString::fromUtf8(response.body);
        answer.detail = "HTTP " + QString::number(response.status);
    }
};

struct PermissiveService::Refresh {
    QString directoryHost, apiPath, token;
    net::TlsTrust trust;
    CdnDirectory directory;

    void Run() {
        // A client of its own, built on the worker, so the refresh shares no connection with code
        // requests.
        net::HttpClient client(trust);
        directory = FetchCdnHosts(client, directoryHost, apiPath, token);
    }
};

PermissiveService::PermissiveService(Setup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_log(std::make_shared<net::HttpExchangeLog>()),
      m_codeClient(std::make_shared<net::HttpClient>(m_setup.trust)),
      m_moduleClient(std::make_unique<net::HttpClient>(m_setup.trust)) {
    // Both clients report their exchanges into the one log that WriteLog saves.
    m_codeClient->SetObserver(m_log.get());
    m_moduleClient->SetObserver(m_log.get());
    m_apiTimer.setSingleShot(true);
    m_apiTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    // The timer is the budget for the whole check. It marks a time-out only while the check still
    // waits, so an answer that arrived first stands.
    connect(&m_apiTimer, &QTimer::timeout, this, [this] {
        if (m_answerFlag == 0) {
            m_answerFlag = 1;
            m_answered.Set();
        }
    });
}

PermissiveService::~PermissiveService() {
    // Abandoned requests end at once; their data is shared, so nothing here is left dangling.
    if (m_request)
        m_request->cancel = true;
    // Each thread's signals to this object are disconnected before waiting, so no finished slot
    // runs into a service being destroyed. A thread already deleted shows as a null QPointer.
    for (QThread* thread : {m_requestThread.data(), m_refreshThread.data()}) {
        if (thread) {
            thread->disconnect(this);
            thread->wait();
            delete thread;
        }
    }
}

void PermissiveService::PrepareClient() {
    // With the mode off, or a request already running, only the log is emptied. The connection is
    // closed only when no worker is using the client.
    if (!m_options.enabled || m_apiBusy) {
        if (!m_apiBusy)
            m_codeClient->Disconnect();
        m_log->Clear();
        return;
    }
    // The HEAD request holds the API like a code request, so a check that comes meanwhile waits.
    m_apiBusy = true;
    auto client = m_codeClient;
    const QString url = m_options.host;
    QThread* thread = QThread::create([client, url] {
        // The observer is detached for the HEAD exchange, so that exchange stays out of the log.
        net::HttpExchangeLog* observer = client->Observer();
        client->SetObserver(nullptr);
        net::HttpRequest head;
        head.method = "HEAD";
        head.url = url;
        head.headers = {{"User-Agent", "po orkal"}, {"Connection", "close"}};
        head.connectTimeoutMs = kPrepareConnectMs;
        head.timeoutMs = kPrepareConnectMs;
        client->Send(head);
        client->SetObserver(observer);
        client->Disconnect();
    });
    // Ending like a code request frees the API and wakes any check waiting in WaitWhileApiBusy.
    connect(thread, &QThread::finished, this, [this] {
        m_log->Clear();
        RequestEnded();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_requestThread = thread;
    // If no thread started, the API is freed at once and the client is left closed.
    if (!Started(thread)) {
        delete thread;
        m_apiBusy = false;
        m_codeClient->Disconnect();
        m_log->Clear();
    }
}

void PermissiveService::WaitWhileApiBusy() {
    // RequestEnded runs on the main thread, so it cannot slip in between the busy test and Clear.
    // The loop re-tests m_apiBusy after each wake-up.
    while (m_apiBusy) {
        m_apiFree.Clear();
        if (!platform::WaitFor(m_apiFree) && m_apiBusy)
            return; // the program is quitting
    }
}

void PermissiveService::RefreshCdnHostsIfDue() {
    // Without a host database there is no list to read, and the current host is left as it was.
    if (!m_setup.hostReads)
        return;
    // The first free host of the stored list becomes current even if that list turns out stale and
    // a refresh starts below.
    m_currentHost = db::FirstFreeCdnHost(*m_setup.hostReads);
    WaitWhileApiBusy();
    QDateTime last;
    // A refresh 300 s ago with a free host returns here. A refresh 400 s ago, one never made, or a
    // fresh list whose every host is still blocked goes on to a new refresh. A refresh time ahead
    // of the clock gives a negative age and counts as fresh.
    if (db::ReadLastCdnRefresh(*m_setup.hostReads, &last) && last.isValid() &&
        last.secsTo(QDateTime::currentDateTime()) <= kFreshListSecs) {
        db::UnblockStaleCdnHosts(*m_setup.hostReads);
        m_currentHost = db::FirstFreeCdnHost(*m_setup.hostReads);
        if (!m_currentHost.isEmpty())
            return;
    }
    // Only one refresh runs at a time.
    if (m_refreshThread)
        return;
    // The options are copied now, so later changes do not reach a refresh already running.
    auto refresh = std::make_shared<Refresh>();
    refresh->directoryHost = m_options.host;
    refresh->apiPath = m_options.url;
    refresh->token = m_options.token;
    refresh->trust = m_setup.trust;
    m_refresh = refresh;
    QThread* thread = QThread::create([refresh] { refresh->Run(); });
    m_refreshThread = thread;
    connect(thread, &QThread::finished, this, &PermissiveService::RefreshEnded);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (!Started(thread)) {
        delete thread;
        // A refresh that could not start is reported through the same signal, with code -1.
        m_lastRefresh = {-1, "Не запустился поток обновления списка CDN-площадок."};
        emit cdnRefreshEnded(m_lastRefresh.code, m_lastRefresh.text);
    }
}

void PermissiveService::RefreshEnded() {
    // Taking the shared data out first means that any later call finds nothing and returns.
    const std::shared_ptr<Refresh> refresh = std::exchange(m_refresh, nullptr);
    m_refreshThread = nullptr;
    if (!refresh)
        return;
    db::CdnRefreshResult outcome = refresh->directory.result;
    // Only a successful directory read is written. The write's own result then replaces it, so a
    // failed write is what gets reported.
    if (outcome.code == 0 && m_setup.hostWrites) {
        outcome =
            db::WriteCdnHosts(*m_setup.hostWrites, QDateTime::currentDateTime(), refresh->directory.hosts);
        if (outcome.code == 0 && m_setup.hostReads)
            m_currentHost = db::FirstFreeCdnHost(*m_setup.hostReads);
    }
    m_lastRefresh = outcome;
    emit cdnRefreshEnded(outcome.code, outcome.text);
}

QString PermissiveService::NextCdnHost(const QString& blocked) {
    // With no host database there is never a host, so every check that has a token ends with
    // kNoFreeHost.
    if (!m_setup.hostReads)
        return m_currentHost = QString();
    // The block is applied after stale blocks are lifted, which keeps `blocked` out of the host
    // chosen next.
    db::UnblockStaleCdnHosts(*m_setup.hostReads);
    if (!blocked.isEmpty())
        db::BlockCdnHost(*m_setup.hostReads, blocked);
    m_currentHost = db::FirstFreeCdnHost(*m_setup.hostReads);
    return m_currentHost;
}

bool PermissiveService::StartRequest(const QString& escapedCode) {
    auto request = std::make_shared<Request>();
    // The URL is built from m_currentHost, so a host must be current before this call.
    request->url = m_currentHost + m_options.url + "/codes/check";
    request->token = m_options.token;
    // The code is placed into the JSON text exactly as given.
    request->body = "{\"codes\":[\"" + escapedCode.toUtf8() + "\"]}";
    request->client = m_codeClient;
    request->log = m_log;
    QThread* thread = QThread::create([request] { request->Run(); });
    // This slot runs on the main thread once the worker has ended, so the answer is copied after
    // the worker's last write.
    connect(thread, &QThread::finished, this, [this, request] {
        m_answer = request->answer;
        RequestEnded();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_request = request;
    m_requestThread = thread;
    // A request that never started is dropped, and CheckCodeOnline turns the false into kNoWorker.
    if (!Started(thread)) {
        delete thread;
        m_request.reset();
        return false;
    }
    return true;
}

void PermissiveService::RequestEnded() {
    m_requestThread = nullptr;
    m_apiBusy = false;
    m_apiFree.Set();
    // An answer counts only while the check still waits. After a time-out, a late answer is
    // ignored, although the API is still freed.
    if (m_answerFlag == 0) {
        m_answerFlag = 2;
        m_answered.Set();
    }
}

OnlineCheck PermissiveService::CheckCodeOnline(const QString& escapedCode, const net::CheckedUnit& unit) {
    OnlineCheck out;
    // A blank or whitespace-only token ends the check before any request is made or the log is
    // cleared.
    if (m_options.token.trimmed().isEmpty()) {
        out.result = result::kNoToken;
        return out;
    }
    m_log->Clear();
    // Hosts blocked long enough ago are free again: a till whose every host was blocked once is not
    // locked out until it restarts.
    if (m_currentHost.isEmpty())
        NextCdnHost({});
    int attempt = 1;
    bool again429 = false, again5xx = false, again5000 = false;
    auto finish = [&](int code) {
        m_apiTimer.stop();
        out.result = code;
        return out;
    };
    // 429 and server errors other than 5000: once more on the same host, then on the next one.
    auto retryOrSwitch = [&](bool& again) -> bool {
        // On a first 429, the flag is set and the same host is retried. On a second, that host is
        // blocked, the next one is taken and the flag is cleared. If no host is left, the caller
        // ends with kNoFreeHost.
        if (!again) {
            again = true;
            return true;
        }
        m_log->Add({QString(), Stamp() + "  Переключение на другую CDN-площадку"});
        if (NextCdnHost(m_currentHost).isEmpty())
            return false;
        again = false;
        return true;
    };
    for (;;) {
        // A host kept from an older list that would get the token in the clear is passed over.
        while (!m_currentHost.isEmpty() && !net::ApiHostRefusal(m_currentHost).isEmpty())
            NextCdnHost(m_currentHost);
        if (m_currentHost.isEmpty())
            return finish(result::kNoFreeHost);
        // A request abandoned after an earlier time-out may still hold the client, so this waits
        // for its worker to end.
        WaitWhileApiBusy();
        m_apiBusy = true;
        m_answer = {};
        out.verdict = {};
        // Reset before the request starts, so only this request's end or the budget timer can set
        // the flag.
        m_answerFlag = 0;
        m_answered.Clear();
        if (!StartRequest(escapedCode)) {
            m_apiBusy = false;
            out.verdict.verdict = result::kNoWorker;
            return finish(result::kNoWorker);
        }
        // Started with the first request only, so the budget covers every retry and host switch. A
        // negative time-out is taken as 0.
        if (attempt == 1)
            m_apiTimer.start(std::max(0, m_options.timeoutMs));
        while (m_answerFlag == 0) {
            if (!platform::WaitFor(m_answered) && m_answerFlag == 0)
                m_answerFlag = 1; // quitting: as good as no answer
        }
        // On a time-out the worker is told to cancel. m_apiBusy stays set until that worker ends,
        // so the next request waits for it.
        if (m_answerFlag == 1) {
            m_log->Add({QString(), Stamp() + "  Истекло время ожидания ответа от ГИС МТ"});
            if (m_request)
                m_request->cancel = true;
            out.result = result::kTimedOut;
            return out;
        }
        ++attempt;
        out.answer = m_answer;
        const int status = m_answer.status;
        // Only a 200 answer is read for a verdict, which DecideVerdict settles with the unit's
        // mark type, pack units and price.
        if (status == 200) {
            m_apiTimer.stop();
            out.verdict = net::ReadCodeCheckAnswer(m_answer.body, QDateTime::currentDateTimeUtc());
            net::DecideVerdict(out.verdict, unit);
            out.result = out.verdict.verdict;
            return out;
        }
        if (status == 203)
            return finish(result::kEmergency);
        if (status == 400) {
            m_log->Add({QString(), Stamp() + "  Ошибка в запросе "});
            return finish(result::kBadRequest);
        }
        if (status == 401) {
            m_log->Add({QString(), Stamp() + "  Ошибка авторизации"});
            return finish(result::kUnauthorised);
        }
        if (status == 429) {
            if (!retryOrSwitch(again429))
                return finish(result::kNoFreeHost);
            continue;
        }
        // Other client errors end at once, with no retry.
        if (status >= 402 && status <= 499)
            return finish(result::kRequestError);
        if (status >= 500 && status <= 599) {
            // A busy-server code gets one more try on the same host, with no switch; a second busy
            // answer ends with kServerBusy. This flag is separate from the switch flags.
            if (ServerErrorCode(m_answer.body) == 5000) {
                if (again5000)
                    return finish(result::kServerBusy);
                again5000 = true;
                continue;
            }
            if (!retryOrSwitch(again5xx))
                return finish(result::kNoFreeHost);
            continue;
        }
        // Anything else ends as no answer: status 0, status 1000, a redirect, or a 2xx other than
        // 200 and 203.
        return finish(result::kNoAnswer);
    }
}

net::OfflineCheckResult PermissiveService::CheckCodeOffline(const QString& formattedCode,
                                                            const net::OfflinePanel& panel) {
    // The module's requests run beside the event loop; the panel is painted in the main thread.
    net::OfflinePanel mainThreadPanel = [this, panel](const QString& text, net::PanelColour colour) {
        // The blocking queued call waits until the panel is painted, which keeps the by-reference
        // capture of text and colour valid.
        QMetaObject::invokeMethod(
            this, [&] { panel(text, colour); }, Qt::BlockingQueuedConnection);
    };
    net::OfflineCheckResult outcome;
    // The module uses its own client but the shared log, so WriteLog also saves the module's
    // exchanges.
    net::OfflineCodeCheck check(*m_moduleClient, *m_log, mainThreadPanel);
    const net::LocalModuleAccess access{m_options.lmHost.trimmed(), m_options.lmLogin.trimmed(),
                                        m_options.lmPassword.trimmed()};
    platform::RunBesideEventLoop([&] { outcome = check.Check(formattedCode, access); });
    return outcome;
}

bool PermissiveService::WriteLog() {
    return m_log->WriteDayFile(m_setup.logFolder);
}

} // namespace orkal::permissive
