#pragma once

#include "emulators/vt_inecrman/ServiceLog.h"
#include "emulators/vt_inecrman/SimulatedRegister.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace orkal::driversim {

// Listens on 127.0.0.1 and serves each connection on its own thread: frames in, exchanges out,
// until the client closes, goes idle or sends something that cannot be framed. A thread per
// connection keeps a slow or silent client from holding up anyone else; the number is capped.
// Threads are kept for the next connection, since the workstation connects anew for every exchange.
class DriverServer {
public:
    DriverServer(SimulatedRegister& reg, ServiceLog& log);
    ~DriverServer();
    DriverServer(const DriverServer&) = delete;
    DriverServer& operator=(const DriverServer&) = delete;

    // Binds and starts accepting; false with *error when the port cannot be taken.
    bool Start(std::uint16_t port, std::string* error);
    std::uint16_t Port() const { return m_port; }
    // Stops accepting, ends every connection and waits for their threads.
    void Stop();

private:
    void AcceptLoop();
    void WorkerLoop();
    void Serve(int fd, const std::string& peer);
    void Forget(int fd);

    SimulatedRegister& m_register;
    ServiceLog& m_log;
    int m_listenFd = -1;
    int m_wakeFd[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_stopping{false};

    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::condition_variable m_work;
    std::set<int> m_connections;                     // accepted and not yet closed
    std::deque<std::pair<int, std::string>> m_queue; // accepted, waiting for a thread
    int m_workers = 0;
    int m_idleWorkers = 0;
};

} // namespace orkal::driversim
