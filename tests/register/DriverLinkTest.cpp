// The link itself: framing on the wire, time-outs and failures of the connection.
#include "register/LinkFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orkal::testing {
namespace {

using kkt::DriverLink;
using kkt::DriverLinkError;

// A listener on a free loopback port that takes one connection, keeps the bytes of one request
// frame, answers with the given bytes as they are and sends nothing more.
class RawServer {
public:
    // The address is zeroed, so its port is zero and bind lets the system choose a free loopback
    // port. getsockname then reads back the port it chose. If any of the three calls fails, the
    // constructor throws before the serving thread exists.
    explicit RawServer(std::string reply) : m_reply(std::move(reply)) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listen, 1) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
            throw std::runtime_error("cannot listen");
        }
        m_port = ntohs(addr.sin_port);
        // The thread starts last, once m_port is known. From then on it alone touches m_received
        // until it is joined; the lambda captures this, so the object must outlive the thread.
        m_thread = std::thread([this] { Serve(); });
    }
    // The thread is joined before the listener is closed, so Serve never polls a descriptor that
    // is already closed. Each of its waits ends after at most five seconds, so the join always
    // returns.
    ~RawServer() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        close(m_listen);
    }
    std::uint16_t Port() const { return m_port; }
    // The request frame as it came; waits for the server to finish.
    std::string Received() {
        // Joining makes everything the thread wrote to m_received visible here. A second call
        // finds the thread no longer joinable and just returns the same bytes.
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_received;
    }

private:
    // Fills m_received until it holds want bytes in total, counting from the start of the frame,
    // not want more bytes. Each recv asks only for the bytes still missing, so bytes past the
    // frame stay unread in the socket. It returns false after five seconds of silence, on an
    // error, or when the peer closes.
    bool ReadSome(int fd, std::size_t want) {
        char buf[4096];
        while (m_received.size() < want) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) {
                return false;
            }
            const ssize_t n = recv(fd, buf, std::min(sizeof buf, want - m_received.size()), 0);
            if (n <= 0) {
                return false;
            }
            m_received.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Waits up to five seconds for one connection and reads the four-byte count, then the body it
    // announces. It sends the reply only if the whole frame arrived; otherwise it just shuts the
    // connection for writing.
    void Serve() {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            return;
        }
        const int fd = accept(m_listen, nullptr, nullptr);
        if (ReadSome(fd, 4)) {
            const auto* h = reinterpret_cast<const unsigned char*>(m_received.data());
            // Big-endian count: the bytes 00 00 01 2C give 256 + 44 = 300, so the second read
            // waits for 304 bytes in all.
            const std::size_t n =
                (std::size_t{h[0]} << 24) | (std::size_t{h[1]} << 16) | (std::size_t{h[2]} << 8) | h[3];
            if (ReadSome(fd, 4 + n)) {
                send(fd, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            }
        }
        shutdown(fd, SHUT_WR); // nothing more comes: a reply cut short stays cut short
        // Until the client hangs up, so that nothing it reads is cut short by our close.
        pollfd c{fd, POLLIN, 0};
        // Waits for the client to hang up or for five seconds, so the client can read the whole
        // reply before the socket is closed.
        poll(&c, 1, 5000);
        close(fd);
    }

    std::string m_reply;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::string m_received;
};

// Sets only the port and a five-second read timeout; every other field keeps its default.
kkt::DriverEndpoint RawEndpoint(std::uint16_t port) {
    kkt::DriverEndpoint e;
    e.port = port;
    e.readTimeoutMs = 5000;
    return e;
}

// The request holds Cyrillic letters, so its UTF-8 byte count differs from its QString length, and
// the header must count bytes. The reply carries "left unread" after its frame, and Exchange must
// return only the announced body.
TEST(DriverFrame, CountsBytesOfUtf8MostSignificantFirstAndReadsExactlyTheAnnouncedBody) {
    const QString request =
        QString::fromUtf8(R"({"command":"OpenShift","cashierInfo":{"cashierName":"Зайцева Н.В."}})");
    const std::string answer = R"({"result":0,"description":"Смена открыта"})";
    RawServer server(DriverFrame(answer) + "left unread");
    DriverLink link(RawEndpoint(server.Port()));

    EXPECT_EQ(link.Exchange(request), QString::fromStdString(answer));

    // Dropping the link ends the server's wait for the hang-up, so Received can join without
    // waiting out the five seconds.
    link.Drop();
    const std::string frame = server.Received();
    const QByteArray utf8 = request.toUtf8();
    ASSERT_NE(utf8.size(), request.size()) << "the request must hold letters of more than one byte";
    ASSERT_EQ(frame.size(), 4u + static_cast<std::size_t>(utf8.size()));
    const auto n = static_cast<std::uint32_t>(utf8.size());
    // The expected header is built most significant byte first. A body of 300 bytes would give the
    // four bytes 00 00 01 2C.
    EXPECT_EQ(frame.substr(0, 4), std::string({char(n >> 24), char(n >> 16), char(n >> 8), char(n)}));
    EXPECT_EQ(frame.substr(4), utf8.toStdString());
}

// The second reply announces 0x100 = 256 bytes but sends only 12, then the server shuts its side.
// The third sends only two of the four count bytes. Each reply must raise a Read failure and leave
// the link disconnected.
TEST(DriverFrame, AnswersThatCannotBeFollowedAreReadFailures) {
    const std::string replies[] = {
        std::string("\xff\xff\xff\xff", 4) + "{}",             // a count no driver answer comes near
        std::string("\x00\x00\x01\x00", 4) + "{\"result\":0}", // shorter than announced, then closed
        std::string("\x00\x00", 2),                            // the count itself cut short
    };
    for (const std::string& reply : replies) {
        RawServer server(reply);
        DriverLink link(RawEndpoint(server.Port()));
        try {
            link.Exchange("{}");
            // ADD_FAILURE rather than FAIL, so the loop goes on and the server of this round is
            // still joined below.
            ADD_FAILURE() << "no failure for a reply of " << reply.size() << " bytes";
        } catch (const DriverLinkError& e) {
            EXPECT_EQ(e.kind(), DriverLinkError::Kind::Read) << e.what();
        }
        EXPECT_FALSE(link.IsConnected()) << "a failed exchange drops the connection";
        // Joins this round's server before the next round starts its own.
        server.Received();
    }
}

class DriverLinkTest : public LinkTest {};

// The link connects lazily: it is not connected before the first Exchange, and it stays connected
// afterwards. ExchangeOnNewConnection reaches the driver too, so the driver records three
// commands.
TEST_F(DriverLinkTest, KeepsItsConnectionForTheNextExchangeUntilDropped) {
    DriverLink link(Endpoint());
    EXPECT_FALSE(link.IsConnected());
    const QString info = QString::fromUtf8(R"({"command":"GetDriverInfo"})");
    EXPECT_TRUE(link.Exchange(info).contains("driverVer"));
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(link.Exchange(info).contains("driverVer"));
    EXPECT_TRUE(link.ExchangeOnNewConnection(info).contains("driverVer"));
    link.Drop();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(Commands(), (std::vector<std::string>{"GetDriverInfo", "GetDriverInfo", "GetDriverInfo"}));
}

// In "answers too late" the 200 ms read timeout is shorter than the 1500 ms delay, so the read
// fails. In "answers in time" the 100 ms delay is well under 3000 ms. Text that is not JSON still
// comes back as the answer: the link itself raises no error for it.
TEST_F(DriverLinkTest, FailuresOfTheDriver) {
    struct Case {
        const char* name;
        json fault;
        int readTimeoutMs;
        std::optional<DriverLinkError::Kind> failure; // none: an answer comes back
        const char* answer;
    };
    const Case cases[] = {
        {"closes without answering",
         {{"command", "GetDriverInfo"}, {"action", "close"}},
         5000,
         DriverLinkError::Kind::Read,
         ""},
        {"answers too late",
         {{"command", "GetDriverInfo"}, {"action", "delay"}, {"delayMs", 1500}},
         200,
         DriverLinkError::Kind::Read,
         ""},
        {"answers in time",
         {{"command", "GetDriverInfo"}, {"action", "delay"}, {"delayMs", 100}},
         3000,
         std::nullopt,
         "driverVer"},
        {"answers with text that is not JSON",
         {{"command", "GetDriverInfo"}, {"action", "notJson"}},
         5000,
         std::nullopt,
         "ККТ: внутренняя ошибка <not json>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round restarts the simulator with a single fault that applies to GetDriverInfo.
        StartWith(json::array({c.fault}));
        DriverLink link(Endpoint(c.readTimeoutMs));
        try {
            const QString answer = link.Exchange(QString::fromUtf8(R"({"command":"GetDriverInfo"})"));
            EXPECT_FALSE(c.failure.has_value());
            EXPECT_TRUE(answer.contains(QString::fromUtf8(c.answer))) << answer.toStdString();
            EXPECT_TRUE(link.IsConnected());
        } catch (const DriverLinkError& e) {
            // An ASSERT inside the loop stops the whole test at the first unexpected failure.
            ASSERT_TRUE(c.failure.has_value()) << e.what();
            EXPECT_EQ(e.kind(), *c.failure) << e.what();
            EXPECT_FALSE(link.IsConnected());
        }
    }
}

TEST_F(DriverLinkTest, NoDriverListeningIsAConnectFailure) {
    // The endpoint is taken before the simulator stops, so its port is still known. The failure
    // text must name that port.
    const kkt::DriverEndpoint endpoint = Endpoint();
    sim.Stop();
    DriverLink link(endpoint);
    try {
        link.Exchange(QString::fromUtf8(R"({"command":"GetDriverInfo"})"));
        FAIL() << "exchanged with a driver that is not running";
    } catch (const DriverLinkError& e) {
        EXPECT_EQ(e.kind(), DriverLinkError::Kind::Connect);
        EXPECT_NE(std::string(e.what()).find(std::to_string(endpoint.port)), std::string::npos) << e.what();
    }
    EXPECT_FALSE(link.IsConnected());
}

} // namespace
} // namespace orkal::testing
