#pragma once

#include "emulators/mark_api_sim/MarkApiOptions.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace orkal::markapisim {

// The online API (CDN directory, health check, code check) and the local module, on one or two
// loopback ports, answering by the scripted outcomes and faults of the options.
class MarkApiServer {
public:
    explicit MarkApiServer(SimOptions options);
    ~MarkApiServer();
    MarkApiServer(const MarkApiServer&) = delete;
    MarkApiServer& operator=(const MarkApiServer&) = delete;

    // Binds the ports and starts answering; false with the reason when a port cannot be had.
    bool Start(std::string* error);
    void Stop();

    int ApiPort() const { return m_apiPort; }
    int LmPort() const { return m_lmPort; }

private:
    enum Side { kApi = 1, kLm = 2 };
    struct Served;

    void Route(httplib::Server& server, int sides);
    void Handle(int sides, const httplib::Request& req, httplib::Response& res);
    const FaultRule* TakeFault(Endpoint endpoint, const std::string& host, const std::string& subject);
    const CodeOutcome& OutcomeFor(const std::string& code) const;
    // Waits, unless the server stops first.
    void Wait(int ms);
    void Record(const char* side, const httplib::Request& req, const char* auth);
    std::string OwnBaseUrl() const;

    SimOptions m_options;
    long long m_startedMs = 0;
    int m_apiPort = 0;
    int m_lmPort = 0;
    std::vector<std::unique_ptr<httplib::Server>> m_servers;
    std::vector<std::thread> m_threads;

    std::mutex m_faultMutex;
    std::vector<int> m_faultPassed;
    std::vector<int> m_faultUses;

    std::mutex m_recordMutex;

    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stopping = false;
};

} // namespace orkal::markapisim
