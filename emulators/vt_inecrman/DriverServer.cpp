/*
 * Runs the loopback TCP front end of the simulated register. Start binds and spawns the accept
 * thread. AcceptLoop puts each accepted socket in m_connections and m_queue, and starts a worker
 * when queued sockets outnumber idle workers. WorkerLoop takes sockets from the queue and runs
 * Serve, which reads frames, passes each body to the register's Handle and writes the answer back.
 * Shared bookkeeping is guarded by m_mutex; m_work wakes workers and m_allDone tells Stop when
 * workers or connections are gone.
 */
#include "emulators/vt_inecrman/DriverServer.h"

#include "emulators/vt_inecrman/DriverError.h"
#include "emulators/vt_inecrman/Frame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orkal::driversim {

namespace {

std::string PeerName(const sockaddr_in& addr) {
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(addr.sin_port));
}

// Sleeps in slices of at most 20 ms, so a stopping server does not wait out a long delay.
void SleepUnlessStopping(int ms, const std::atomic<bool>& stopping) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
    }
}

} // namespace

DriverServer::DriverServer(SimulatedRegister& reg, ServiceLog& log) : m_register(reg), m_log(log) {}

DriverServer::~DriverServer() {
    Stop();
}

bool DriverServer::Start(std::uint16_t port, std::string* error) {
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    // SO_REUSEADDR lets a restarted server bind the port again while old connections linger in
    // TIME_WAIT.
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Loopback only, so clients on other hosts cannot connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 128) != 0) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    // Reads back the bound port, which the kernel chose when port was 0; Port() returns it.
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // The write end of this pipe lets Stop wake AcceptLoop out of its poll without waiting for a
    // connection.
    if (pipe2(m_wakeFd, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void DriverServer::Stop() {
    // exchange makes Stop run its body once; the destructor's call after an explicit Stop returns
    // here.
    if (m_stopping.exchange(true)) {
        return;
    }
    if (m_wakeFd[1] >= 0) {
        const char c = 0;
        // One byte makes the read end readable; its value is never read.
        [[maybe_unused]] const ssize_t n = write(m_wakeFd[1], &c, 1);
    }
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    std::unique_lock lock(m_mutex);
    for (int fd : m_connections) {
        // shutdown rather than close: the fd stays owned by its worker, whose ReadFrame or
        // WriteAll then returns and whose Serve closes it through Forget.
        shutdown(fd, SHUT_RDWR);
    }
    m_work.notify_all();
    // Waits, with the lock released, until every worker has left WorkerLoop. A worker that was
    // serving calls Forget before it leaves.
    m_allDone.wait(lock, [this] { return m_workers == 0; });
    // Sockets still queued were never taken by a worker, so they are closed here.
    for (const auto& [fd, peer] : m_queue) {
        m_connections.erase(fd);
        close(fd);
    }
    m_queue.clear();
    // Returns once every accepted socket has been closed, either by Forget or by the loop above.
    m_allDone.wait(lock, [this] { return m_connections.empty(); });
    lock.unlock();
    // The listening socket and pipe are closed only after the accept thread has been joined, so
    // its poll never sees a closed number.
    for (int& fd : {std::ref(m_listenFd), std::ref(m_wakeFd[0]), std::ref(m_wakeFd[1])}) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

void DriverServer::AcceptLoop() {
    const SimulatorOptions& o = m_register.Options();
    while (!m_stopping) {
        // Blocks with no timeout; only a connection or the wake pipe ends the wait.
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_log.Line(std::string("accept loop: poll failed: ") + std::strerror(errno));
            return;
        }
        // A wake byte or the stop flag ends the loop even when a connection is also pending.
        if (fds[1].revents != 0 || m_stopping) {
            return;
        }
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // When descriptors run out, the connection stays in the backlog, and a 50 ms pause
            // keeps poll from spinning on it. Other accept errors are retried at once.
            if (errno == EMFILE || errno == ENFILE) {
                m_log.Line("accept: out of file descriptors, waiting");
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            continue;
        }
        const int one = 1;
        // Small answers go out at once instead of being held back by Nagle's algorithm.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string name = PeerName(peer);
        std::lock_guard lock(m_mutex);
        // Counts accepted sockets, whether queued or being served, against the cap. With
        // maxConnections 16, the seventeenth is closed unanswered.
        if (static_cast<int>(m_connections.size()) >= o.maxConnections) {
            m_log.Line(name + ": refused, " + std::to_string(o.maxConnections) + " connections already open");
            close(fd);
            continue;
        }
        m_connections.insert(fd);
        m_queue.emplace_back(fd, name);
        // Starts a thread only when queued sockets outnumber idle workers. With 2 idle and the
        // queue now at 3, one thread starts; with 3 idle, none does.
        if (m_idleWorkers < static_cast<int>(m_queue.size())) {
            try {
                std::thread([this] { WorkerLoop(); }).detach();
                ++m_workers;
            } catch (const std::system_error& e) {
                // The connection waits for a thread that frees up.
                m_log.Line(name + ": cannot start a connection thread: " + e.what());
            }
        }
        m_work.notify_one();
    }
}

void DriverServer::WorkerLoop() {
    // With more than 8 threads, a thread that waits 10 s without work ends; up to 8 stay waiting
    // for the next connection.
    constexpr int kIdleKept = 8; // threads above this many end after a while without work
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Counted idle while waiting, so AcceptLoop can tell whether a queued socket needs a new
        // thread.
        ++m_idleWorkers;
        const bool woken = m_work.wait_for(lock, std::chrono::seconds(10),
                                           [this] { return m_stopping || !m_queue.empty(); });
        --m_idleWorkers;
        if (m_stopping) {
            break;
        }
        // The wait timed out with nothing queued.
        if (!woken) {
            if (m_workers > kIdleKept) {
                break;
            }
            continue;
        }
        auto [fd, peer] = std::move(m_queue.front());
        m_queue.pop_front();
        // The lock is released while serving, so other workers and the accept thread can proceed.
        lock.unlock();
        Serve(fd, peer);
        lock.lock();
    }
    // Wakes Stop, which waits for m_workers to reach 0.
    --m_workers;
    m_allDone.notify_all();
}

void DriverServer::Forget(int fd) {
    // Closed under the lock: the number may be reused by the next accept at once.
    std::lock_guard lock(m_mutex);
    m_connections.erase(fd);
    close(fd);
    m_allDone.notify_all();
}

void DriverServer::Serve(int fd, const std::string& peer) {
    const SimulatorOptions& o = m_register.Options();
    const FrameReadLimits limits{o.maxBody, o.idleTimeoutMs, o.frameTimeoutMs};
    while (!m_stopping) {
        FrameRead frame = ReadFrame(fd, limits, &m_stopping);
        // A closed or idle connection ends quietly, without an answer.
        if (frame.status == FrameStatus::Closed || frame.status == FrameStatus::Idle) {
            break;
        }
        if (frame.status == FrameStatus::TooLarge) {
            m_log.Line(peer + ": frame of " + std::to_string(frame.announced) +
                       " bytes is over the limit of " + std::to_string(o.maxBody) + "; connection closed");
            // The body was not read, so the stream cannot be followed: answer and hang up.
            WriteAll(fd, EncodeFrame(ErrorAnswer(kBadRequest, "Запрос слишком большой").dump()));
            break;
        }
        if (frame.status == FrameStatus::Truncated) {
            m_log.Line(peer + ": truncated frame (" + std::to_string(frame.body.size()) + " of " +
                       std::to_string(frame.announced) + " bytes); connection closed");
            break;
        }
        if (frame.status == FrameStatus::Failed) {
            break;
        }
        if (o.recordRequests) {
            // As received, so that a client's key order and escaping can be checked; one write per
            // line keeps lines of concurrent connections whole.
            const std::string line =
                Json(frame.body).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
            try {
                // A failed record write is only logged; the request is still handled.
                AppendToFile(m_register.Store().RequestsPath(), line, false);
            } catch (const std::exception& e) {
                m_log.Line(peer + ": request not recorded: " + e.what());
            }
        }
        Exchange ex;
        try {
            ex = m_register.Handle(frame.body);
        } catch (const std::exception& e) {
            // Nothing a client sends should get here; if it does, that client is refused, not everyone.
            m_log.Line(peer + ": internal error: " + e.what());
            ex.answer = ErrorAnswer(kBadRequest, "Внутренняя ошибка драйвера").dump();
        }
        if (!ex.problem.empty()) {
            m_log.Line(peer + ": " + ex.problem);
        }
        // The delay the register asks for is served before the answer and is cut short if the
        // server stops.
        if (ex.delayMs > 0) {
            SleepUnlessStopping(ex.delayMs, m_stopping);
        }
        // When ex.send is false, the connection is closed without an answer; a failed write also
        // ends it.
        if (!ex.send || !WriteAll(fd, EncodeFrame(ex.answer))) {
            break;
        }
    }
    // Every exit from the loop, stopping included, closes the socket here.
    Forget(fd);
}

} // namespace orkal::driversim
