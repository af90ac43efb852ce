/*
 * Simulates the marking system's online API and its local module with one or two httplib servers.
 * Start builds and binds the servers, and Route sends every request to Handle. Handle works out
 * the endpoint from the path, checks credentials, records the request, and rejects a bad method or
 * body. It then applies the first scripted fault TakeFault hands out, or otherwise answers from
 * OutcomeFor and the options. Handler threads share three things, each under its own mutex: the
 * fault counters, the record file, and the stop flag that lets Stop cut short any fault delay in
 * Wait.
 */
#include "emulators/mark_api_sim/MarkApiServer.h"

#include "emulators/common/Base64.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <netinet/in.h>
#include <random>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orkal::markapisim {

namespace {

const char kJson[] = "application/json";

// Wall-clock milliseconds since the Unix epoch, used for reqTimestamp, record lines and the
// module's sync time when none is configured.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Handler threads run at once, so the one shared generator is drawn under the mutex; the string is
// formatted outside it.
std::string NewUuid() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    {
        std::lock_guard lock(mutex);
        hi = random();
        lo = random();
    }
    // Forcing bits 12–15 of hi to 4 makes the third group start with 4. Forcing the top two bits
    // of lo to 10 makes the fourth group start with 8, 9, a or b.
    hi = (hi & ~0xF000ull) | 0x4000ull;                 // version 4
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48); // variant 1
    // 32 hex digits plus 4 dashes, plus the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compact output. Invalid UTF-8 from client-supplied codes is replaced rather than thrown on.
std::string Dump(const Answer& answer) {
    return answer.dump(-1, ' ', false, Answer::error_handler_t::replace);
}

void Reply(httplib::Response& res, int status, const Answer& body) {
    res.status = status;
    res.set_content(Dump(body), kJson);
}

bool IsModule(Endpoint e) {
    return e == Endpoint::LmStatus || e == Endpoint::LmOutCheck;
}

// An answer in the module's error shape or the API's, by who is answering.
Answer ErrorBody(Endpoint e, int status, const std::string& text) {
    // Endpoint::Any (an unknown path) takes the API shape, even on the module's port.
    if (IsModule(e)) {
        return Answer{{"errorCode", status}, {"reason", text}};
    }
    return Answer{{"code", status}, {"description", text}};
}

// The socket a request came on, found by its two ends; -1 when it is gone.
int SocketOf(const httplib::Request& req) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    if (req.ssl != nullptr) {
        return SSL_get_fd(req.ssl);
    }
#endif
    // Without TLS, the descriptors from 3 up to the soft limit (capped at 65536) are scanned. Only
    // IPv4 sockets are compared, and only by local and remote port.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const int last = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
    for (int fd = 3; fd < last; ++fd) {
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            local.sin_family != AF_INET ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        if (ntohs(local.sin_port) == req.local_port && ntohs(peer.sin_port) == req.remote_port) {
            return fd;
        }
    }
    return -1;
}

} // namespace

// One pass counter and one use counter per fault rule, indexed like m_options.faults.
MarkApiServer::MarkApiServer(SimOptions options)
    : m_options(std::move(options)), m_startedMs(NowMs()), m_faultPassed(m_options.faults.size(), 0),
      m_faultUses(m_options.faults.size(), 0) {}

MarkApiServer::~MarkApiServer() {
    Stop();
}

std::string MarkApiServer::OwnBaseUrl() const {
    return std::string(m_options.certFile.empty() ? "http" : "https") + "://" + m_options.bindAddress + ":" +
           std::to_string(m_apiPort);
}

// error is written through without a null check on failure. Port 0 in the options means any free
// port. Binding happens before the listener threads start, so ApiPort and LmPort are real once
// this returns true.
bool MarkApiServer::Start(std::string* error) {
    const auto make = [&](bool tls) -> std::unique_ptr<httplib::Server> {
        if (tls) {
            auto server =
                std::make_unique<httplib::SSLServer>(m_options.certFile.c_str(), m_options.keyFile.c_str());
            if (!server->is_valid()) {
                *error =
                    "cannot use the certificate " + m_options.certFile + " with the key " + m_options.keyFile;
                return nullptr;
            }
            return server;
        }
        return std::make_unique<httplib::Server>();
    };
    const auto bind = [&](httplib::Server& server, int port) {
        // bind_to_any_port returns the chosen port, or a negative number on failure. bind_to_port
        // only reports success, so the requested port is reused.
        const int bound = port == 0 ? server.bind_to_any_port(m_options.bindAddress)
                                    : (server.bind_to_port(m_options.bindAddress, port) ? port : -1);
        if (bound <= 0) {
            *error = "cannot listen on " + m_options.bindAddress + ":" + std::to_string(port);
        }
        return bound;
    };

    const bool apiTls = !m_options.certFile.empty();
    auto api = make(apiTls);
    if (!api) {
        return false;
    }
    // A negative module port puts both sides on the API server. LmPort then reports the API port,
    // set just below.
    const bool shared = m_options.lmPort < 0;
    Route(*api, shared ? (kApi | kLm) : kApi);
    m_apiPort = bind(*api, m_options.port);
    if (m_apiPort <= 0) {
        return false;
    }
    m_servers.push_back(std::move(api));
    m_lmPort = m_apiPort;
    if (!shared) {
        auto lm = make(m_options.lmTls);
        if (!lm) {
            return false;
        }
        Route(*lm, kLm);
        m_lmPort = bind(*lm, m_options.lmPort);
        if (m_lmPort <= 0) {
            return false;
        }
        m_servers.push_back(std::move(lm));
    }
    // The ports listen once bound: a client may connect before the threads below accept.
    for (auto& server : m_servers) {
        httplib::Server* s = server.get();
        m_threads.emplace_back([s] { s->listen_after_bind(); });
    }
    return true;
}

// The flag is set and waiters are woken first, so a handler sleeping out a fault delay returns
// before the servers are stopped and joined. A second call, such as the destructor's after an
// explicit Stop, finds both vectors empty.
void MarkApiServer::Stop() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopChanged.notify_all();
    for (auto& server : m_servers) {
        server->stop();
    }
    for (auto& thread : m_threads) {
        thread.join();
    }
    m_threads.clear();
    m_servers.clear();
}

// Returns at once if the server is already stopping or ms is 0. The predicate guards against
// spurious wakeups.
void MarkApiServer::Wait(int ms) {
    std::unique_lock lock(m_stopMutex);
    m_stopChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopping; });
}

// Every path and all four methods reach Handle, so Handle itself decides 404 and 405.
void MarkApiServer::Route(httplib::Server& server, int sides) {
    const auto handler = [this, sides](const httplib::Request& req, httplib::Response& res) {
        Handle(sides, req, res);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.set_keep_alive_max_count(1000);
    // An answer goes out in several writes; without this the client's delayed acknowledgement
    // holds every answer on a kept-alive connection some 40 ms.
    server.set_tcp_nodelay(true);
}

// The first rule in order that matches the endpoint, host and subject fires. A host rule never
// matches module endpoints, and a code or GTIN rule never matches an empty subject. Only rules
// reached in the loop advance their counters. Example with after=2 and times=1: the first two
// matching requests only count, the third gets the fault, and later ones fall through to later
// rules.
const FaultRule* MarkApiServer::TakeFault(Endpoint endpoint, const std::string& host,
                                          const std::string& subject) {
    std::lock_guard lock(m_faultMutex);
    for (std::size_t i = 0; i < m_options.faults.size(); ++i) {
        const FaultRule& f = m_options.faults[i];
        if (f.endpoint != Endpoint::Any && f.endpoint != endpoint) {
            continue;
        }
        if (f.host && (IsModule(endpoint) || *f.host != host)) {
            continue;
        }
        if (!f.code.empty() &&
            (subject.empty() || (f.code != subject && IdentificationPart(f.code) != subject))) {
            continue;
        }
        if (!f.gtin.empty() && (subject.empty() || GtinOf(subject) != f.gtin)) {
            continue;
        }
        if (m_faultPassed[i] < f.after) {
            ++m_faultPassed[i];
            continue;
        }
        if (f.times < 0 || m_faultUses[i] < f.times) {
            ++m_faultUses[i];
            return &f;
        }
    }
    return nullptr;
}

// Exact code rules win first, matching either the full code or its identification part. Then come
// rules with an empty code and the code's GTIN, then codeDefault. The reference points into
// m_options and stays valid for the server's life.
const CodeOutcome& MarkApiServer::OutcomeFor(const std::string& code) const {
    for (const CodeRule& rule : m_options.codeRules) {
        if (!rule.code.empty() && (rule.code == code || IdentificationPart(rule.code) == code)) {
            return rule.outcome;
        }
    }
    const std::string gtin = GtinOf(code);
    if (!gtin.empty()) {
        for (const CodeRule& rule : m_options.codeRules) {
            if (rule.code.empty() && rule.gtin == gtin) {
                return rule.outcome;
            }
        }
    }
    return m_options.codeDefault;
}

// Appends one compact JSON line per request. The file is reopened on each call, and the mutex
// keeps lines from different threads whole. Key and Authorization values are masked, whatever the
// header name's case.
void MarkApiServer::Record(const char* side, const httplib::Request& req, const char* auth) {
    if (m_options.recordFile.empty()) {
        return;
    }
    Answer headers = Answer::object();
    for (const auto& [name, value] : req.headers) {
        // The library's own notes about the connection are not headers the client sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        const bool secret =
            strcasecmp(name.c_str(), "X-API-KEY") == 0 || strcasecmp(name.c_str(), "Authorization") == 0;
        headers[name] = secret ? std::string("***") : value;
    }
    Answer line{{"time", NowMs()},    {"server", side},   {"method", req.method}, {"path", req.path},
                {"headers", headers}, {"body", req.body}, {"auth", auth}};
    std::lock_guard lock(m_recordMutex);
    std::ofstream out(m_options.recordFile, std::ios::binary | std::ios::app);
    out << Dump(line) << '\n';
}

void MarkApiServer::Handle(int sides, const httplib::Request& req, httplib::Response& res) {
    // Which endpoint, and for the API which CDN host (the path prefix before the API path).
    Endpoint endpoint = Endpoint::Any;
    std::string host;
    const char* expectedMethod = "GET";
    // Module paths must match exactly, and only on a server routed with kLm.
    if ((sides & kLm) && req.path == "/api/v2/status") {
        endpoint = Endpoint::LmStatus;
    } else if ((sides & kLm) && req.path == "/api/v2/cis/outCheck") {
        endpoint = Endpoint::LmOutCheck;
        expectedMethod = "POST";
    } else if (sides & kApi) {
        static const std::pair<const char*, Endpoint> kApiEndpoints[] = {
            {"/cdn/info", Endpoint::CdnInfo},
            {"/cdn/health/check", Endpoint::HealthCheck},
            {"/codes/check", Endpoint::CodesCheck}};
        // All three tails are tried without stopping, so a later match overwrites an earlier one.
        // The host is whatever precedes apiPath plus the tail. For example, with apiPath /v1 the
        // path /h1/v1/cdn/info gives host /h1.
        for (const auto& [tail, e] : kApiEndpoints) {
            const std::string full = m_options.apiPath + tail;
            if (EndsWith(req.path, full)) {
                host = req.path.substr(0, req.path.size() - full.size());
                endpoint = e;
            }
        }
        if (endpoint == Endpoint::CodesCheck) {
            expectedMethod = "POST";
        }
        // A prefix is accepted only when it names a configured host with an empty url, meaning one
        // served here. A path with no prefix is always accepted.
        if (!host.empty()) {
            bool known = false;
            for (const CdnHost& h : m_options.hosts) {
                known = known || (h.url.empty() && h.prefix == host);
            }
            if (!known) {
                endpoint = Endpoint::Any;
            }
        }
    }
    const bool module = IsModule(endpoint);
    const char* side = module ? "lm" : "api";

    // Credentials first: an unauthorised request learns nothing else.
    bool authorised = false;
    const char* auth = "missing";
    // The whole header must equal "Basic " plus the base64 of login:password. A missing header
    // leaves auth as "missing".
    if (module) {
        if (req.has_header("Authorization")) {
            const std::string expected =
                "Basic " + emulators::EncodeBase64(m_options.lmLogin + ":" + m_options.lmPassword);
            authorised = req.get_header_value("Authorization") == expected;
            auth = authorised ? "ok" : "refused";
        }
    } else if (req.has_header("X-API-KEY")) {
        authorised = req.get_header_value("X-API-KEY") == m_options.token;
        auth = authorised ? "ok" : "refused";
    }
    // Recorded before any rejection, so 404, 405 and 401 requests appear in the file too.
    Record(side, req, auth);
    if (endpoint == Endpoint::Any) {
        Reply(res, 404, ErrorBody(endpoint, 404, "no such resource: " + req.path));
        return;
    }
    // HEAD is accepted wherever GET is expected.
    if (req.method != expectedMethod && !(req.method == "HEAD" && std::string(expectedMethod) == "GET")) {
        Reply(res, 405, ErrorBody(endpoint, 405, "method not allowed"));
        return;
    }
    if (!authorised) {
        if (module) {
            res.set_header("WWW-Authenticate", "Basic realm=\"local module\"");
        }
        Reply(res, 401, ErrorBody(endpoint, 401, module ? "unauthorized" : "invalid or missing X-API-KEY"));
        return;
    }

    // The codes the request is about.
    std::vector<std::string> codes;
    if (endpoint == Endpoint::CodesCheck || endpoint == Endpoint::LmOutCheck) {
        // Parsing without exceptions turns invalid JSON into a discarded value that is not an
        // object, so it falls to the 400 below. An empty list is also rejected, which keeps
        // codes.front() valid later.
        const Json body = Json::parse(req.body, nullptr, false);
        const char* listKey = endpoint == Endpoint::CodesCheck ? "codes" : "cis_list";
        bool wellFormed =
            body.is_object() && body.contains(listKey) && body[listKey].is_array() && !body[listKey].empty();
        if (wellFormed) {
            for (const Json& item : body[listKey]) {
                // API items must be strings. Module items must be objects whose "cis" is a string.
                const Json* code = endpoint == Endpoint::CodesCheck           ? &item
                                   : item.is_object() && item.contains("cis") ? &item["cis"]
                                                                              : nullptr;
                if (code == nullptr || !code->is_string()) {
                    wellFormed = false;
                    break;
                }
                codes.push_back(code->get<std::string>());
            }
        }
        if (!wellFormed) {
            Reply(res, 400,
                  ErrorBody(endpoint, 400, std::string("expected {\"") + listKey + "\": [...]} with codes"));
            return;
        }
    }

    // Only the first code is the fault's subject; endpoints without a body pass an empty one.
    if (const FaultRule* fault = TakeFault(endpoint, host, codes.empty() ? std::string() : codes.front())) {
        // The delay applies to every fault action, and Stop cuts it short.
        Wait(fault->delayMs);
        // Shutting the socket makes the client see a dropped connection. If the socket cannot be
        // found, an empty 500 goes out instead.
        if (fault->action == FaultAction::Close) {
            const int fd = SocketOf(req);
            if (fd >= 0) {
                shutdown(fd, SHUT_RDWR);
            }
            res.status = 500;
            return;
        }
        // A string body is sent verbatim, any other body is dumped as JSON. A null body gets an
        // error-shaped one, except for 204 and 304, which carry none. Any other action falls
        // through to the normal answer.
        if (fault->action == FaultAction::Status) {
            res.status = fault->status;
            if (!fault->body.is_null()) {
                res.set_content(fault->body.is_string() ? fault->body.get<std::string>() : fault->body.dump(),
                                kJson);
            } else if (fault->status != 204 && fault->status != 304) {
                res.set_content(Dump(ErrorBody(endpoint, fault->status, "simulated answer")), kJson);
            }
            return;
        }
    }

    switch (endpoint) {
    // Hosts without a url point back at this server under their prefix.
    case Endpoint::CdnInfo: {
        Answer hosts = Answer::array();
        for (const CdnHost& h : m_options.hosts) {
            hosts.push_back(Answer{{"host", h.url.empty() ? OwnBaseUrl() + h.prefix : h.url}});
        }
        Reply(res, 200, Answer{{"code", 0}, {"description", "ok"}, {"hosts", hosts}});
        return;
    }
    case Endpoint::HealthCheck: {
        // directoryAvgTimeMs stands when the request came without a prefix or matched no local
        // host.
        int avg = m_options.directoryAvgTimeMs;
        for (const CdnHost& h : m_options.hosts) {
            if (h.url.empty() && h.prefix == host) {
                avg = h.avgTimeMs;
            }
        }
        Reply(res, 200, Answer{{"code", 0}, {"description", "ok"}, {"avgTimeMs", avg}});
        return;
    }
    case Endpoint::CodesCheck: {
        Answer answers = Answer::array();
        for (const std::string& code : codes) {
            const CodeOutcome& o = OutcomeFor(code);
            Answer a{{"cis", code},
                     {"found", o.found},
                     {"valid", o.valid},
                     {"printView", code.substr(0, code.find('\x1d'))},
                     {"gtin", GtinOf(code)},
                     {"groupIds", o.groupIds},
                     {"verified", o.verified},
                     {"realizable", o.realizable},
                     {"utilised", o.utilised}};
            // expireDate, mrp and smp appear only when the outcome sets them.
            if (!o.expireDate.empty()) {
                a["expireDate"] = o.expireDate;
            }
            a["isBlocked"] = o.isBlocked;
            a["ogvs"] = o.ogvs;
            a["errorCode"] = o.errorCode;
            a["isTracking"] = o.isTracking;
            a["sold"] = o.sold;
            if (o.mrp) {
                a["mrp"] = *o.mrp;
            }
            if (o.smp) {
                a["smp"] = *o.smp;
            }
            a["grayZone"] = o.grayZone;
            a["packageType"] = o.packageType;
            answers.push_back(std::move(a));
        }
        Reply(res, 200,
              Answer{{"code", 0},
                     {"description", "ok"},
                     {"codes", answers},
                     {"reqId", NewUuid()},
                     {"reqTimestamp", NowMs()}});
        return;
    }
    case Endpoint::LmStatus: {
        // A configured lmLastSync of 0 means the server's start time is reported instead.
        const long long sync = m_options.lmLastSync != 0 ? m_options.lmLastSync : m_startedMs;
        Reply(res, 200,
              Answer{{"version", m_options.lmVersion},
                     {"status", m_options.lmStatus},
                     {"serviceUrl", OwnBaseUrl()},
                     {"operationMode", "active"},
                     {"name", "local module (simulated)"},
                     {"lastUpdate", sync},
                     {"lastSync", sync},
                     {"inst", m_options.lmInst},
                     {"inn", "7700000000"},
                     {"dbVersion", "1"},
                     {"requiresDownload", false}});
        return;
    }
    case Endpoint::LmOutCheck: {
        // Only the first code is answered. The body check above guarantees there is one.
        const std::string& cis = codes.front();
        Reply(res, 200,
              Answer{{"code", 0},
                     {"description", "ok"},
                     {"cis", cis},
                     {"isBlocked", OutcomeFor(cis).lmIsBlocked},
                     {"reqId", NewUuid()},
                     {"reqTimestamp", NowMs()},
                     {"inst", m_options.lmInst},
                     {"version", m_options.lmVersion}});
        return;
    }
    // Unknown paths were already answered with 404 above.
    case Endpoint::Any:
        break;
    }
}

} // namespace orkal::markapisim
