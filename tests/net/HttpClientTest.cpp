// The HTTP client against real local servers: plain HTTP and TLS with a private authority.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "net/HttpClient.h"

#include "net/HttpExchangeLog.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace orkal;
using net::HttpClient;
using net::HttpRequest;

namespace {

// A server on a free loopback port, answering in a thread of its own.
template <class Server> class Running {
public:
    explicit Running(std::unique_ptr<Server> server) : m_server(std::move(server)) {
        // Bound and listening here: connections wait in the backlog until the thread accepts them.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop before the thread runs its loop would be lost and the loop would never end.
        while (!m_server->is_running())
            std::this_thread::yield();
    }
    ~Running() {
        m_server->stop();
        m_thread.join();
    }
    Server& operator*() { return *m_server; }
    int Port() const { return m_port; }

private:
    std::unique_ptr<Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

// An answer held back until the test lets it go, so a client's time-out is seen without the
// test waiting a fixed time for it; a deadline frees the server thread should the test fail.
class HeldAnswer {
public:
    void WaitForRelease() {
        std::unique_lock lock(m_mutex);
        m_released.wait_for(lock, std::chrono::seconds(10), [this] { return m_release; });
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
};

void Routes(httplib::Server& server, HeldAnswer* held = nullptr) {
    server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("key=" + req.get_header_value("X-API-KEY"), "text/plain");
    });
    server.Post("/codes", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_content(req.body, "application/json");
    });
    server.Get("/held", [held](const httplib::Request&, httplib::Response& res) {
        if (held)
            held->WaitForRelease();
        res.set_content("late", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
}

TEST(HttpClient, MethodsHeadersStatusesAndFailuresOverPlainHttp) {
    HeldAnswer held;
    Running<httplib::Server> server(std::make_unique<httplib::Server>());
    Routes(*server, &held);
    const QString base = QString("http://127.0.0.1:%1").arg(server.Port());
    HttpClient client;

    HttpRequest get;
    get.url = base + "/echo";
    get.headers = {{"X-API-KEY", "token-1"}};
    auto r = client.Send(get);
    ASSERT_TRUE(r.Answered()) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "key=token-1");

    HttpRequest post;
    post.method = "POST";
    post.url = base + "/codes";
    post.headers = {{"Content-Type", "application/json"}};
    post.body = R"({"codes":["0104610053149777215d/wuU"]})";
    r = client.Send(post);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, post.body);

    HttpRequest head;
    head.method = "HEAD";
    head.url = base + "/echo";
    r = client.Send(head);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.isEmpty());

    HttpRequest missing;
    missing.url = base + "/missing";
    EXPECT_EQ(client.Send(missing).status, 404) << "a status is an answer, not a failure";

    HttpRequest slow;
    slow.url = base + "/held";
    slow.timeoutMs = 300;
    r = client.Send(slow);
    held.Release();
    EXPECT_FALSE(r.Answered());
    EXPECT_EQ(r.status, 0);

    HttpRequest refused;
    refused.url = "http://127.0.0.1:1/";
    EXPECT_FALSE(client.Send(refused).Answered());

    HttpRequest file;
    file.url = "file:///etc/passwd";
    EXPECT_FALSE(client.Send(file).Answered()) << "only http and https";
}

TEST(HttpClient, TheObserverSeesTheExchangeWithoutItsSecrets) {
    Running<httplib::Server> server(std::make_unique<httplib::Server>());
    Routes(*server);
    net::HttpExchangeLog log;
    HttpClient client;
    client.SetObserver(&log);
    HttpRequest post;
    post.method = "POST";
    post.url = QString("http://127.0.0.1:%1/codes").arg(server.Port());
    post.headers = {{"X-API-KEY", "token-1"}, {"Content-Type", "application/json"}};
    post.body = R"({"codes":["0104"]})";
    ASSERT_EQ(client.Send(post).status, 201);
    QStringList lines;
    for (const auto& entry : log.Entries())
        lines << entry;
    const QString all = lines.join('\n');
    EXPECT_EQ(all.count("Requery  "), 1) << all.toStdString();
    EXPECT_GE(all.count("Received  "), 1);
    EXPECT_TRUE(lines.contains("X-API-KEY: ***")) << all.toStdString();
    EXPECT_FALSE(all.contains("token-1"));
    // The request's own Content-Type is noise; the answer's is kept.
    const QString sent = all.left(all.indexOf("Received  "));
    EXPECT_FALSE(sent.contains("Content-Type")) << sent.toStdString();
    EXPECT_GE(lines.count(R"({"codes":["0104"]})"), 2) << "the body sent and the body echoed";

    // Detached, nothing more is kept.
    log.Clear();
    client.SetObserver(nullptr);
    ASSERT_EQ(client.Send(post).status, 201);
    EXPECT_TRUE(log.Entries().empty());
}

// A private authority and a certificate it signed for 127.0.0.1, made with the openssl program.
struct PrivateAuthority {
    orkal::testing::TempFolder tmp;
    QString ca, cert, key;
    bool Make() {
        ca = tmp.File("ca.pem");
        cert = tmp.File("server.pem");
        key = tmp.File("server.key");
        const QString caKey = tmp.File("ca.key"), csr = tmp.File("server.csr"), ext = tmp.File("ext.cnf");
        QFile extFile(ext);
        if (!extFile.open(QIODevice::WriteOnly) || extFile.write("subjectAltName=IP:127.0.0.1\n") < 0)
            return false;
        extFile.close();
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-days", "2",
             "-subj", "/CN=Orkal Test CA"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"},
            {"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out", cert, "-days",
             "2", "-extfile", ext},
        };
        for (const QStringList& args : steps) {
            QProcess openssl;
            openssl.start("openssl", args);
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                return false;
        }
        return true;
    }
};

TEST(HttpClient, TlsTrustsTheSystemStoreAndAnAddedAuthorityOnly) {
    PrivateAuthority authority;
    ASSERT_TRUE(authority.Make());
    Running<httplib::SSLServer> server(std::make_unique<httplib::SSLServer>(
        authority.cert.toLocal8Bit().constData(), authority.key.toLocal8Bit().constData()));
    Routes(*server);
    HttpRequest get;
    get.url = QString("https://127.0.0.1:%1/echo").arg(server.Port());
    get.headers = {{"X-API-KEY", "t"}};

    // Refused for its certificate, not for a port that never answered.
    const auto refusedForItsCertificate = [](const net::HttpResponse& r) {
        return !r.Answered() && r.error.contains("certificate", Qt::CaseInsensitive);
    };
    const auto untrusted = HttpClient().Send(get);
    EXPECT_TRUE(refusedForItsCertificate(untrusted))
        << "a certificate no trusted authority signed is refused: " << untrusted.error.toStdString();

    HttpClient client(net::TlsTrust{authority.ca});
    const auto trusted = client.Send(get);
    ASSERT_TRUE(trusted.Answered()) << trusted.error.toStdString();
    EXPECT_EQ(trusted.body, "key=t");

    // The name is verified too: the certificate is for 127.0.0.1, not for localhost.
    get.url = QString("https://localhost:%1/echo").arg(server.Port());
    const auto otherName = client.Send(get);
    EXPECT_TRUE(refusedForItsCertificate(otherName)) << otherName.error.toStdString();
}

} // namespace
