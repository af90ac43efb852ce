/*
 * Implements the driver exchange over POSIX TCP sockets: a 4-byte big-endian length, then the
 * body. Connect resolves the endpoint and tries each address in turn with a non-blocking connect,
 * all under one connect deadline. Exchange writes one frame and reads one frame, both under one
 * read deadline. Any failure closes the socket, so the next Exchange reconnects. The socket stays
 * non-blocking, so each send or recv that would block waits in poll through WaitFor.
 */
#include "register/DriverLink.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orkal::kkt {

namespace {

using Clock = std::chrono::steady_clock;

// No driver answer comes near this; a larger count means the stream is not ours to follow.
constexpr std::uint32_t kMaxAnswerBytes = 64u << 20;

// strerror gives text in the local 8-bit encoding, so it is decoded that way before it goes into
// the messages.
QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Turns the deadline into the millisecond argument poll needs, clamped to 0..INT_MAX. A deadline
// already passed gives 0, so poll returns at once; a negative value would make poll wait forever.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
}

// Waits for `events` on the socket until the deadline; 0 on time-out, <0 on error (errno set).
int WaitFor(int fd, short events, Clock::time_point deadline) {
    // EINTR restarts poll with the time recomputed from the same deadline, so a signal never
    // lengthens the total wait.
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = poll(&p, 1, MillisecondsLeft(deadline));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        return rc;
    }
}

// Non-blocking connect bounded by the deadline; the socket stays non-blocking. -1 with errno.
int ConnectOne(const addrinfo& address, Clock::time_point deadline) {
    // SOCK_NONBLOCK lets connect return EINPROGRESS instead of blocking past the deadline.
    // SOCK_CLOEXEC keeps the descriptor out of child processes.
    const int fd =
        socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        return -1;
    }
    int error = 0;
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
        } else {
            // The socket becomes writable when the handshake ends, whether it succeeded or not.
            // SO_ERROR then says which.
            const int rc = WaitFor(fd, POLLOUT, deadline);
            socklen_t length = sizeof error;
            if (rc == 0) {
                error = ETIMEDOUT;
            } else if (rc < 0) {
                error = errno;
            } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                error = errno;
            }
        }
    }
    // errno is set again after close, which may overwrite it, so the caller reports the connect
    // error.
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    // Each frame goes out in one write; do not hold it back waiting for an acknowledgement.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

DriverLinkError::DriverLinkError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind) {}

DriverLink::DriverLink(DriverEndpoint endpoint) : m_endpoint(std::move(endpoint)) {}

DriverLink::~DriverLink() {
    Drop();
}

bool DriverLink::IsConnected() const {
    return m_socket >= 0;
}

void DriverLink::Connect() {
    // Any earlier socket is closed first, so each Connect starts from nothing.
    Drop();
    const QString where = QStringLiteral("%1:%2").arg(m_endpoint.host).arg(m_endpoint.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const QByteArray host = m_endpoint.host.toUtf8();
    const QByteArray port = QByteArray::number(m_endpoint.port);
    const int rc = getaddrinfo(host.constData(), port.constData(), &hints, &addresses);
    if (rc != 0) {
        throw DriverLinkError(DriverLinkError::Kind::Connect,
                              QStringLiteral("Не могу соединиться с драйвером ККТ (%1): %2")
                                  .arg(where, QString::fromLocal8Bit(gai_strerror(rc))));
    }
    // One deadline covers every address. With 5000 ms and a first address that uses it all up, the
    // later ones get a zero wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_endpoint.connectTimeoutMs);
    // This is the value reported if no address was tried at all.
    int error = ECONNREFUSED;
    // "localhost" may name ::1 first while the driver listens on 127.0.0.1 only.
    for (const addrinfo* a = addresses; a != nullptr && m_socket < 0; a = a->ai_next) {
        m_socket = ConnectOne(*a, deadline);
        if (m_socket < 0) {
            // Only the last address's error reaches the message.
            error = errno;
        }
    }
    freeaddrinfo(addresses);
    if (m_socket < 0) {
        throw DriverLinkError(
            DriverLinkError::Kind::Connect,
            QStringLiteral("Не могу соединиться с драйвером ККТ (%1): %2").arg(where, SystemError(error)));
    }
}

void DriverLink::Drop() noexcept {
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

QString DriverLink::Exchange(const QString& request) {
    if (!IsConnected()) {
        Connect();
    }
    const QByteArray body = request.toUtf8();
    // The length prefix is 32 bits. A body above the int32 maximum is refused before anything is
    // sent.
    if (body.size() > std::numeric_limits<std::int32_t>::max()) {
        Drop();
        throw DriverLinkError(DriverLinkError::Kind::Send,
                              QStringLiteral("Запрос к драйверу ККТ слишком велик"));
    }
    const auto count = static_cast<std::uint32_t>(body.size());
    QByteArray frame;
    frame.reserve(body.size() + 4);
    // Big-endian count: a 300-byte body gives the bytes 00 00 01 2C before the body.
    frame.append(static_cast<char>(count >> 24));
    frame.append(static_cast<char>(count >> 16));
    frame.append(static_cast<char>(count >> 8));
    frame.append(static_cast<char>(count));
    frame.append(body);

    // A single deadline covers sending the request and reading the whole answer, header included.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_endpoint.readTimeoutMs);
    // Drop comes before the throw, so a connection left with a half-sent or half-read frame is
    // never reused.
    auto fail = [this](DriverLinkError::Kind kind, const QString& message) {
        Drop();
        throw DriverLinkError(kind, message);
    };

    qsizetype sent = 0;
    while (sent < frame.size()) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = send(m_socket, frame.constData() + sent,
                               static_cast<std::size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A full send buffer waits for writability until the shared deadline; a time-out or poll
        // error ends the exchange.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int rc = WaitFor(m_socket, POLLOUT, deadline);
            if (rc > 0) {
                continue;
            }
            fail(DriverLinkError::Kind::Send,
                 rc == 0
                     ? QStringLiteral("Драйвер ККТ не принимает запрос")
                     : QStringLiteral("Ошибка отправки запроса драйверу ККТ: %1").arg(SystemError(errno)));
        }
        fail(DriverLinkError::Kind::Send,
             QStringLiteral("Ошибка отправки запроса драйверу ККТ: %1").arg(SystemError(errno)));
    }

    // The answer: exactly the announced number of bytes after the count, nothing more.
    auto readExactly = [&](char* out, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            // recv may return fewer bytes than asked; the loop keeps reading until `size` bytes
            // have arrived.
            const ssize_t n = recv(m_socket, out + got, size - got, 0);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
                continue;
            }
            // 0 means the driver closed the connection before the announced count arrived.
            if (n == 0) {
                fail(DriverLinkError::Kind::Read,
                     QStringLiteral("Драйвер ККТ закрыл соединение, не ответив"));
            }
            if (errno == EINTR) {
                continue;
            }
            // Only "would block" goes on to poll; any other error ends the exchange.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                fail(DriverLinkError::Kind::Read,
                     QStringLiteral("Ошибка чтения ответа драйвера ККТ: %1").arg(SystemError(errno)));
            }
            const int rc = WaitFor(m_socket, POLLIN, deadline);
            if (rc == 0) {
                fail(DriverLinkError::Kind::Read,
                     QStringLiteral("Нет ответа драйвера ККТ за %1 мс").arg(m_endpoint.readTimeoutMs));
            }
            if (rc < 0) {
                fail(DriverLinkError::Kind::Read,
                     QStringLiteral("Ошибка чтения ответа драйвера ККТ: %1").arg(SystemError(errno)));
            }
        }
    };
    unsigned char header[4];
    readExactly(reinterpret_cast<char*>(header), sizeof header);
    const std::uint32_t size = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                               (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    // The count is checked before any allocation. A header of 7F FF FF FF would otherwise ask for
    // about 2 GiB.
    if (size > kMaxAnswerBytes) {
        fail(DriverLinkError::Kind::Read,
             QStringLiteral("Ответ драйвера ККТ нечитаем (объявлено %1 байт)").arg(size));
    }
    // There is no zero fill because readExactly overwrites every byte. A count of 0 reads nothing
    // and returns an empty string.
    QByteArray answer(static_cast<qsizetype>(size), Qt::Uninitialized);
    readExactly(answer.data(), size);
    return QString::fromUtf8(answer);
}

// Reconnects even when a connection is up, so nothing left on the old socket can answer this
// request.
QString DriverLink::ExchangeOnNewConnection(const QString& request) {
    Drop();
    Connect();
    return Exchange(request);
}

} // namespace orkal::kkt
