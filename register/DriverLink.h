#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace orkal::kkt {

// Where the register driver service listens and how long the workstation waits for it.
struct DriverEndpoint {
    QString host = "127.0.0.1";
    std::uint16_t port = 50009;
    int connectTimeoutMs = 5000; // a local service either accepts at once or is not there
    int readTimeoutMs = 35000;   // for each answer; the register may be printing
};

// A failure of the connection itself: no listener, a dropped connection, no answer in time, a
// frame that cannot be read. Driver errors ("result" not 0) are answers, not exceptions.
class DriverLinkError : public std::runtime_error {
public:
    // Answer: a whole frame came but its body has no integer "result" (where one is required).
    enum class Kind { Connect, Send, Read, Answer };
    DriverLinkError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// One TCP client to the driver, used by one thread at a time: the main thread has its own and
// every worker makes its own, so frames of different owners can never interleave. An exchange is
// one frame each way: a 4-byte big-endian byte count and a UTF-8 JSON body.
class DriverLink {
public:
    explicit DriverLink(DriverEndpoint endpoint = {});
    ~DriverLink();
    DriverLink(const DriverLink&) = delete;
    DriverLink& operator=(const DriverLink&) = delete;

    const DriverEndpoint& Endpoint() const { return m_endpoint; }
    bool IsConnected() const;
    void Connect(); // throws DriverLinkError(Connect)
    void Drop() noexcept;
    // Sends the request on the connection that is up (connecting first when none is) and returns
    // the answer body. Throws DriverLinkError; the connection is dropped after a failure.
    QString Exchange(const QString& request);
    // Drop, connect, exchange: what most operations do.
    QString ExchangeOnNewConnection(const QString& request);

private:
    DriverEndpoint m_endpoint;
    int m_socket = -1;
};

} // namespace orkal::kkt
